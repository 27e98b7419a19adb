#include "episodecsv.h"

#include <QStringList>

namespace episodetext {

QString time(qint64 ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms).toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString duration(qint64 ms)
{
    const qint64 s = qMax<qint64>(0, ms) / 1000;
    return QStringLiteral("%1:%2:%3")
        .arg(s / 3600)
        .arg(s / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(s % 60, 2, 10, QLatin1Char('0'));
}

QString end(const EpisodeRecord &e)
{
    return e.endedMs ? time(*e.endedMs) : QStringLiteral("идёт");
}

QString durationOf(const EpisodeRecord &e, qint64 nowMs)
{
    return duration(e.endedMs.value_or(nowMs) - e.startedMs);
}

QString cabinet(int number)
{
    return number == collectorNumber ? QStringLiteral("сборщик") : QString::number(number);
}

namespace {

QByteArray field(const QString &text)
{
    QByteArray bytes = text.toUtf8();
    if (bytes.contains(',') || bytes.contains('"') || bytes.contains('\n') || bytes.contains('\r'))
        bytes = '"' + bytes.replace("\"", "\"\"") + '"';
    return bytes;
}

}  // namespace

QByteArray csv(const QList<EpisodeRecord> &episodes, qint64 nowMs)
{
    QByteArray out = "site,cabinet,kind,state,start,end,duration,acknowledged_by,acknowledged_at\n";
    for (const EpisodeRecord &e : episodes) {
        const QStringList fields{e.site,
                                 QString::number(e.cabinet),
                                 episodeKey(e.kind),
                                 stateText(e.cabinet, e.state),
                                 time(e.startedMs),
                                 e.endedMs ? time(*e.endedMs) : QString(),
                                 durationOf(e, nowMs),
                                 e.ackBy,
                                 e.ackMs ? time(*e.ackMs) : QString()};
        QByteArrayList line;
        for (const QString &f : fields)
            line << field(f);
        out += line.join(',') + '\n';
    }
    return out;
}

std::optional<qint64> parseTime(const QString &text, bool endOfDay)
{
    const QString t = text.trimmed();
    const QDate date = QDate::fromString(t, Qt::ISODate);
    if (date.isValid()) {
        const QDate day = endOfDay ? date.addDays(1) : date;
        return day.startOfDay().toMSecsSinceEpoch();
    }
    for (const QString &format : {QStringLiteral("yyyy-MM-dd HH:mm:ss"), QStringLiteral("yyyy-MM-dd HH:mm")}) {
        const QDateTime dt = QDateTime::fromString(t, format);
        if (dt.isValid())
            return dt.toMSecsSinceEpoch();
    }
    const QDateTime iso = QDateTime::fromString(t, Qt::ISODate);
    if (iso.isValid())
        return iso.toMSecsSinceEpoch();
    return std::nullopt;
}

}  // namespace episodetext
