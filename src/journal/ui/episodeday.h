#pragma once
#include <QDateTime>
#include <QString>

class TViewer;

// The cached day file of a date ("" when the cache has none): the name as
// the cache list shows it.
QString cachedDayFile(const QString &cacheFolder, const QDate &date);

// Shows the viewer on a cabinet's day at a moment, when that day's file is
// in the cache; false with the reason otherwise.
bool showEpisodeDay(TViewer &viewer, const QString &cacheFolder, int cabinet, const QDateTime &at, QString *error);
