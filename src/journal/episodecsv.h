#pragma once
#include "journalstore.h"

#include <QByteArray>
#include <QDateTime>

// Episodes as text: the duration, the times, and the CSV file that the
// journal window and incubator-cli both write.
namespace episodetext {

QString time(qint64 ms);                       // local "yyyy-MM-dd HH:mm:ss"
QString duration(qint64 ms);                   // "h:mm:ss"
// The end as shown: its time, or "идёт" while it goes on.
QString end(const EpisodeRecord &e);
QString durationOf(const EpisodeRecord &e, qint64 nowMs);
QString cabinet(int number);                   // "сборщик" for the collector

// Header and one line per episode, UTF-8, comma-separated, quoted where needed.
QByteArray csv(const QList<EpisodeRecord> &episodes, qint64 nowMs);

// A date or a date and time as a person types it ("2026-12-13",
// "2026-12-13 08:30", ISO forms), read as local time; `endOfDay` turns a
// bare date into the start of the next day.
std::optional<qint64> parseTime(const QString &text, bool endOfDay);

}  // namespace episodetext
