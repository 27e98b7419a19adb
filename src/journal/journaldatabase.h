#pragma once
#include <QSqlDatabase>
#include <QString>

// Where the journal lives. Empty: "journal.sqlite" in the working folder;
// "postgresql://user:password@host:port/name" (or "postgres://"): a
// PostgreSQL server; "sqlite:PATH" or a plain path: an SQLite file.
struct JournalLocation
{
    enum class Kind { Sqlite, Postgres };
    Kind kind = Kind::Sqlite;
    QString path;          // SQLite
    QString host, user, password, name;
    int port = 5432;

    static constexpr char defaultFile[] = "journal.sqlite";
    // False (with the reason) for a URL of another scheme or without a database name.
    static bool parse(const QString &url, JournalLocation *location, QString *error);
    // For messages: the URL without its password.
    QString display() const;
};

// One connection to the journal, for one thread: opened, its schema created
// or brought up to date, closed and removed with the object. Every piece of
// SQL the journal runs is the same for both kinds of database; only the
// type of the generated key column differs.
class JournalDatabase
{
public:
    static constexpr int schemaVersion = 1;

    JournalDatabase() = default;
    ~JournalDatabase();
    JournalDatabase(const JournalDatabase &) = delete;
    JournalDatabase &operator=(const JournalDatabase &) = delete;

    bool open(const JournalLocation &location, QString *error);
    bool isOpen() const { return db_.isOpen(); }
    QSqlDatabase &db() { return db_; }
    const JournalLocation &location() const { return location_; }
    // The version the database says it has (0: no journal yet).
    int storedVersion();

private:
    bool migrate(QString *error);

    QSqlDatabase db_;
    QString connection_;
    JournalLocation location_;
};

// "what failed: the driver's text", for every message about the journal.
QString journalError(const QString &what, const QString &detail);
