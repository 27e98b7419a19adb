#include "journalstore.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {

bool failed(QString *error, const QString &what, const QString &detail)
{
    if (error)
        *error = journalError(what, detail);
    return false;
}

std::optional<qint64> optionalMs(const QVariant &v)
{
    if (v.isNull())
        return std::nullopt;
    return v.toLongLong();
}

// Prepares a read, binds its values in order and runs it; false, with the
// reason in *error, when the journal cannot be read.
bool runRead(QSqlQuery &q, const QString &sql, const QVariantList &values, QString *error)
{
    bool ok = q.prepare(sql);
    if (ok) {
        for (const QVariant &v : values)
            q.addBindValue(v);
        ok = q.exec();
    }
    return ok || failed(error, QStringLiteral("журнал не читается"), q.lastError().text());
}

const QString alarmKinds = QStringLiteral("(%1, %2)").arg(int(EpisodeKind::Alarm)).arg(int(EpisodeKind::Silence));

}  // namespace

bool JournalStore::open(const QString &url, QString *error)
{
    JournalLocation location;
    return JournalLocation::parse(url, &location, error) && open(location, error);
}

bool JournalStore::open(const JournalLocation &location, QString *error)
{
    return db_.open(location, error);
}

bool JournalStore::write(const QString &site, const QList<JournalEvent> &events, QString *error)
{
    if (events.isEmpty())
        return true;
    QSqlDatabase &db = db_.db();
    if (!db.transaction())
        return failed(error, QStringLiteral("запись в журнал не началась"), db.lastError().text());
    QSqlQuery change(db), start(db), end(db);
    bool ok = change.prepare(QStringLiteral("INSERT INTO state_changes (site, at_ms, cabinet, old_state, new_state) "
                                            "VALUES (?, ?, ?, ?, ?)"))
              && start.prepare(QStringLiteral("INSERT INTO episodes (site, kind, cabinet, state, started_ms) "
                                              "VALUES (?, ?, ?, ?, ?)"))
              && end.prepare(QStringLiteral("UPDATE episodes SET ended_ms = ? WHERE site = ? AND kind = ? AND "
                                            "cabinet = ? AND ended_ms IS NULL"));
    QString detail;
    for (const JournalEvent &e : events) {
        if (!ok)
            break;
        QSqlQuery *q = nullptr;
        switch (e.type) {
        case JournalEvent::Type::Change:
            q = &change;
            q->addBindValue(site);
            q->addBindValue(e.atMs);
            q->addBindValue(e.cabinet);
            q->addBindValue(e.oldState);
            q->addBindValue(e.newState);
            break;
        case JournalEvent::Type::EpisodeStarted:
            q = &start;
            q->addBindValue(site);
            q->addBindValue(int(e.kind));
            q->addBindValue(e.cabinet);
            q->addBindValue(e.newState);
            q->addBindValue(e.atMs);
            break;
        case JournalEvent::Type::EpisodeEnded:
            q = &end;
            q->addBindValue(e.atMs);
            q->addBindValue(site);
            q->addBindValue(int(e.kind));
            q->addBindValue(e.cabinet);
            break;
        }
        ok = q->exec();
        if (!ok)
            detail = q->lastError().text();
    }
    if (ok && db.commit())
        return true;
    if (detail.isEmpty())
        detail = db.lastError().text();
    db.rollback();
    return failed(error, QStringLiteral("не удалось записать в журнал %1").arg(db_.location().display()), detail);
}

std::optional<QList<EpisodeRecord>> JournalStore::episodes(const EpisodeFilter &filter, QString *error)
{
    QString sql = QStringLiteral("SELECT id, site, kind, cabinet, state, started_ms, ended_ms, ack_by, ack_ms "
                                 "FROM episodes WHERE 1 = 1");
    QVariantList values;
    if (!filter.site.isEmpty()) {
        sql += QStringLiteral(" AND site = ?");
        values << filter.site;
    }
    if (filter.cabinet) {
        sql += QStringLiteral(" AND cabinet = ?");
        values << *filter.cabinet;
    }
    if (filter.kind) {
        sql += QStringLiteral(" AND kind = ?");
        values << int(*filter.kind);
    }
    if (filter.toMs) {
        sql += QStringLiteral(" AND started_ms < ?");
        values << *filter.toMs;
    }
    if (filter.fromMs) {
        sql += QStringLiteral(" AND (ended_ms IS NULL OR ended_ms >= ?)");
        values << *filter.fromMs;
    }
    sql += QStringLiteral(" ORDER BY started_ms DESC, id DESC");
    if (filter.limit) {
        sql += QStringLiteral(" LIMIT ?");
        values << qMax(0, *filter.limit);
    }
    QSqlQuery q(db_.db());
    q.setForwardOnly(true);
    if (!runRead(q, sql, values, error))
        return std::nullopt;
    QList<EpisodeRecord> rows;
    while (q.next()) {
        EpisodeRecord r;
        r.id = q.value(0).toLongLong();
        r.site = q.value(1).toString();
        r.kind = EpisodeKind(q.value(2).toInt());
        r.cabinet = q.value(3).toInt();
        r.state = q.value(4).toInt();
        r.startedMs = q.value(5).toLongLong();
        r.endedMs = optionalMs(q.value(6));
        r.ackBy = q.value(7).toString();
        r.ackMs = optionalMs(q.value(8));
        rows << r;
    }
    return rows;
}

std::optional<QList<ChangeRecord>> JournalStore::changes(const QString &site, QString *error)
{
    QSqlQuery q(db_.db());
    q.setForwardOnly(true);
    if (!runRead(q,
                 QStringLiteral("SELECT site, at_ms, cabinet, old_state, new_state FROM state_changes "
                                "WHERE site = ? ORDER BY at_ms, id"),
                 {site}, error))
        return std::nullopt;
    QList<ChangeRecord> rows;
    while (q.next())
        rows << ChangeRecord{q.value(0).toString(), q.value(1).toLongLong(), q.value(2).toInt(), q.value(3).toInt(),
                             q.value(4).toInt()};
    return rows;
}

std::optional<QList<OpenEpisode>> JournalStore::openEpisodes(const QString &site, QString *error)
{
    QSqlQuery q(db_.db());
    if (!runRead(q, QStringLiteral("SELECT kind, cabinet FROM episodes WHERE site = ? AND ended_ms IS NULL"), {site},
                 error))
        return std::nullopt;
    QList<OpenEpisode> open;
    while (q.next())
        open << OpenEpisode{EpisodeKind(q.value(0).toInt()), q.value(1).toInt()};
    return open;
}

std::optional<int> JournalStore::unacknowledged(const QString &site, QString *error)
{
    QSqlQuery q(db_.db());
    QString sql = QStringLiteral("SELECT COUNT(*) FROM episodes WHERE ack_ms IS NULL AND kind IN ") + alarmKinds;
    QVariantList values;
    if (!site.isEmpty()) {
        sql += QStringLiteral(" AND site = ?");
        values << site;
    }
    if (!runRead(q, sql, values, error))
        return std::nullopt;
    if (!q.next()) {
        failed(error, QStringLiteral("журнал не читается"), q.lastError().text());
        return std::nullopt;
    }
    return q.value(0).toInt();
}

bool JournalStore::acknowledge(qint64 episodeId, const QString &who, qint64 atMs, QString *error)
{
    QSqlQuery q(db_.db());
    if (!q.prepare(QStringLiteral("UPDATE episodes SET ack_by = ?, ack_ms = ? WHERE id = ? AND ack_ms IS NULL")))
        return failed(error, QStringLiteral("квитирование не записано"), q.lastError().text());
    q.addBindValue(who);
    q.addBindValue(atMs);
    q.addBindValue(episodeId);
    if (!q.exec())
        return failed(error, QStringLiteral("квитирование не записано"), q.lastError().text());
    if (q.numRowsAffected() != 1)
        return failed(error, QStringLiteral("авария уже квитирована или её нет в журнале"), {});
    return true;
}
