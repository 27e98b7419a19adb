/*
 * Finds a date's statistics file in the viewer's cache folder and opens it in the viewer at the
 * cabinet and moment of an alarm episode.
 */
#include "episodeday.h"

#include "viewer/cachefolder.h"
#include "viewer/statname.h"
#include "viewer/tviewer.h"

QString cachedDayFile(const QString &cacheFolder, const QDate &date)
{
    CacheFolder cache(cacheFolder);
    cache.refresh();
    // The cache list is read afresh on each call, and the first stat file whose name carries the
    // date wins.
    for (int i = 0; i < cache.count(); ++i) {
        const QString name = cache.caption(i);
        QDate fileDate;
        if (statname::isStatFileName(name) && statname::dateOf(name, &fileDate, nullptr) && fileDate == date)
            return name;
    }
    return {};
}

bool showEpisodeDay(TViewer &viewer, const QString &cacheFolder, int cabinet, const QDateTime &at, QString *error)
{
    const QDateTime local = at.toLocalTime();
    const QString name = cachedDayFile(cacheFolder, local.date());
    if (name.isEmpty()) {
        if (error)
            *error = QStringLiteral("Файла статистики за %1 нет в кэше: скопируйте его с устройства сбора статистики")
                         .arg(local.date().toString(QStringLiteral("dd.MM.yyyy")));
        return false;
    }
    viewer.show();
    viewer.raise();
    // A cabinet outside 1..63 opens the file with 0, and the positioning below is skipped.
    viewer.openFile(name, cabinet >= 1 && cabinet <= 63 ? cabinet : 0);
    // Ten-second slots from midnight.
    if (cabinet >= 1 && cabinet <= 63)
        viewer.showCabinetAt(cabinet, local.time().msecsSinceStartOfDay() / 10000);
    return true;
}
