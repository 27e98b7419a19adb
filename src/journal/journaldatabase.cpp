#include "journaldatabase.h"

#include <QAtomicInteger>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QUrl>

namespace {

QAtomicInteger<quint64> connectionCounter;

// Each step brings the schema from the version before it to its own.
struct Migration
{
    int version;
    QStringList statements;   // "%ID" stands for the generated key column
};

const QList<Migration> &migrations()
{
    static const QList<Migration> steps{
        {1,
         {QStringLiteral("CREATE TABLE journal_schema (version INTEGER NOT NULL)"),
          QStringLiteral("INSERT INTO journal_schema (version) VALUES (0)"),
          QStringLiteral("CREATE TABLE state_changes (id %ID, site VARCHAR(200) NOT NULL, at_ms BIGINT NOT NULL, "
                         "cabinet INTEGER NOT NULL, old_state INTEGER NOT NULL, new_state INTEGER NOT NULL)"),
          QStringLiteral("CREATE INDEX state_changes_at ON state_changes (at_ms)"),
          QStringLiteral("CREATE TABLE episodes (id %ID, site VARCHAR(200) NOT NULL, kind INTEGER NOT NULL, "
                         "cabinet INTEGER NOT NULL, state INTEGER NOT NULL, started_ms BIGINT NOT NULL, "
                         "ended_ms BIGINT, ack_by VARCHAR(200), ack_ms BIGINT)"),
          QStringLiteral("CREATE INDEX episodes_started ON episodes (started_ms)"),
          QStringLiteral("CREATE INDEX episodes_open ON episodes (site, kind, cabinet, ended_ms)")}},
    };
    return steps;
}

}  // namespace

QString journalError(const QString &what, const QString &detail)
{
    const QString d = detail.trimmed();
    return d.isEmpty() ? what : what + QStringLiteral(": ") + d;
}

bool JournalLocation::parse(const QString &url, JournalLocation *location, QString *error)
{
    JournalLocation l;
    const QString text = url.trimmed();
    if (text.isEmpty()) {
        l.path = QLatin1String(defaultFile);
    } else if (text.startsWith(QLatin1String("postgresql://")) || text.startsWith(QLatin1String("postgres://"))) {
        const QUrl u(text);
        l.kind = Kind::Postgres;
        l.host = u.host();
        l.user = u.userName();
        l.password = u.password();
        l.port = u.port(5432);
        l.name = u.path().mid(1);
        if (!u.isValid() || l.host.isEmpty() || l.name.isEmpty() || l.name.contains(u'/')) {
            if (error)
                *error = QStringLiteral("неверный адрес базы данных %1: нужен postgresql://пользователь@узел:порт/база")
                             .arg(text);
            return false;
        }
    } else if (text.startsWith(QLatin1String("sqlite:"))) {
        l.path = text.mid(7);
    } else if (text.contains(QLatin1String("://"))) {
        if (error)
            *error = QStringLiteral("неизвестный вид базы данных: %1").arg(text);
        return false;
    } else {
        l.path = text;
    }
    if (l.kind == Kind::Sqlite && l.path.isEmpty()) {
        if (error)
            *error = QStringLiteral("не указан файл базы данных");
        return false;
    }
    *location = l;
    return true;
}

QString JournalLocation::display() const
{
    if (kind == Kind::Sqlite)
        return path;
    QString who = user.isEmpty() ? QString() : user + u'@';
    return QStringLiteral("postgresql://%1%2:%3/%4").arg(who, host).arg(port).arg(name);
}

JournalDatabase::~JournalDatabase()
{
    if (connection_.isEmpty())
        return;
    db_.close();
    db_ = QSqlDatabase();
    QSqlDatabase::removeDatabase(connection_);
}

bool JournalDatabase::open(const JournalLocation &location, QString *error)
{
    location_ = location;
    if (connection_.isEmpty()) {
        connection_ = QStringLiteral("journal-%1").arg(++connectionCounter);
        const bool pg = location.kind == JournalLocation::Kind::Postgres;
        db_ = QSqlDatabase::addDatabase(pg ? QStringLiteral("QPSQL") : QStringLiteral("QSQLITE"), connection_);
    }
    if (!db_.isValid()) {
        if (error)
            *error = journalError(QStringLiteral("нет драйвера базы данных для %1").arg(location.display()),
                                  db_.lastError().text());
        return false;
    }
    if (location.kind == JournalLocation::Kind::Postgres) {
        db_.setHostName(location.host);
        db_.setPort(location.port);
        db_.setUserName(location.user);
        db_.setPassword(location.password);
        db_.setDatabaseName(location.name);
        db_.setConnectOptions(QStringLiteral("connect_timeout=5"));
    } else {
        db_.setDatabaseName(location.path);
        // Another connection (the window's, another program's) may be writing: wait for it.
        db_.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    }
    if (!db_.open()) {
        if (error)
            *error = journalError(QStringLiteral("не удалось открыть журнал %1").arg(location.display()),
                                  db_.lastError().text());
        return false;
    }
    if (location.kind == JournalLocation::Kind::Sqlite) {
        // Readers then never hold up the writer, nor it them.
        QSqlQuery(db_).exec(QStringLiteral("PRAGMA journal_mode=WAL"));
    }
    if (!migrate(error)) {
        db_.close();
        return false;
    }
    return true;
}

int JournalDatabase::storedVersion()
{
    if (!db_.tables().contains(QStringLiteral("journal_schema")))
        return 0;
    QSqlQuery q(db_);
    if (!q.exec(QStringLiteral("SELECT MAX(version) FROM journal_schema")) || !q.next())
        return -1;
    return q.value(0).toInt();
}

bool JournalDatabase::migrate(QString *error)
{
    auto failed = [&](const QString &what, const QString &detail) {
        if (error)
            *error = journalError(what, detail);
        return false;
    };
    const int version = storedVersion();
    if (version < 0)
        return failed(QStringLiteral("журнал %1 не читается").arg(location_.display()), db_.lastError().text());
    if (version > schemaVersion)
        return failed(QStringLiteral("журнал %1 записан более новой версией программы (схема %2, эта программа "
                                     "знает до %3)")
                          .arg(location_.display())
                          .arg(version)
                          .arg(schemaVersion),
                      {});
    const QString idColumn = location_.kind == JournalLocation::Kind::Postgres
                                 ? QStringLiteral("BIGSERIAL PRIMARY KEY")
                                 : QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
    for (const Migration &m : migrations()) {
        if (m.version <= version)
            continue;
        if (!db_.transaction())
            return failed(QStringLiteral("не удалось обновить журнал"), db_.lastError().text());
        QSqlQuery q(db_);
        for (QString statement : m.statements) {
            statement.replace(QLatin1String("%ID"), idColumn);
            if (!q.exec(statement)) {
                const QString detail = q.lastError().text();
                db_.rollback();
                // Another PC sharing the journal may have just done the same step.
                if (storedVersion() >= m.version)
                    break;
                return failed(QStringLiteral("не удалось обновить журнал до схемы %1").arg(m.version), detail);
            }
        }
        if (!db_.isOpen() || storedVersion() >= m.version)
            continue;
        if (!q.exec(QStringLiteral("UPDATE journal_schema SET version = %1").arg(m.version)) || !db_.commit()) {
            const QString detail = q.lastError().text() + db_.lastError().text();
            db_.rollback();
            return failed(QStringLiteral("не удалось обновить журнал до схемы %1").arg(m.version), detail);
        }
    }
    return true;
}
