#pragma once
// A fresh, empty journal database for one test case, of the kind the test
// was started for: an SQLite file in a temporary folder, or, when the
// environment names the file where tests/support/postgres-server wrote the
// URL of the server it started (INCUBATOR_TEST_POSTGRES_FILE), a new
// database on that server. A server that was asked for and cannot be reached
// fails the test; it is never skipped.
#include <QAtomicInteger>
#include <QCoreApplication>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUrl>
#include <memory>

class TestJournalDatabase
{
public:
    static bool postgres() { return qEnvironmentVariableIsSet("INCUBATOR_TEST_POSTGRES_FILE"); }
    static QString kindName() { return postgres() ? QStringLiteral("PostgreSQL") : QStringLiteral("SQLite"); }

    // The URL of a database nobody has used yet; empty with `error` set when there is none.
    QString fresh(QString *error)
    {
        static QAtomicInteger<int> counter;
        const int n = ++counter;
        if (!postgres()) {
            if (!dir_)
                dir_ = std::make_unique<QTemporaryDir>();
            return QStringLiteral("sqlite:%1/journal-%2.sqlite").arg(dir_->path()).arg(n);
        }
        QFile file(qEnvironmentVariable("INCUBATOR_TEST_POSTGRES_FILE"));
        if (!file.open(QIODevice::ReadOnly)) {
            *error = QStringLiteral("no PostgreSQL server for the test: %1 %2").arg(file.fileName(), file.errorString());
            return {};
        }
        QUrl server(QString::fromUtf8(file.readAll()).trimmed());
        const QString name = QStringLiteral("journal_test_%1_%2").arg(QCoreApplication::applicationPid()).arg(n);
        {
            QSqlDatabase admin = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("test-admin"));
            admin.setHostName(server.host());
            admin.setPort(server.port(5432));
            admin.setUserName(server.userName());
            admin.setDatabaseName(server.path().mid(1));
            bool ok = admin.open();
            QString detail = admin.lastError().text();
            if (ok) {
                QSqlQuery q(admin);
                ok = q.exec(QStringLiteral("CREATE DATABASE %1").arg(name));
                detail = q.lastError().text();
            }
            admin.close();
            if (!ok)
                *error = QStringLiteral("PostgreSQL server %1 not usable: %2").arg(server.toString(), detail);
        }
        QSqlDatabase::removeDatabase(QStringLiteral("test-admin"));
        if (!error->isEmpty())
            return {};
        server.setPath(u'/' + name);
        return server.toString();
    }

private:
    std::unique_ptr<QTemporaryDir> dir_;
};
