// incubator-cli watch and journal against collector-sim living through its
// demonstration day 60 times faster than real time, on the database the test
// was started for.
#include "support/journaldb.h"
#include "support/simprocess.h"

#include <QDateTime>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The fields of one line that watch printed: time, cabinet, old state, new state.
QStringList fields(const QString &line) { return line.split(u'\t'); }

bool hasChange(const QStringList &lines, const QString &cabinet, const QString &from, const QString &to)
{
    for (const QString &l : lines) {
        const QStringList f = fields(l);
        if (f.size() == 4 && f[1] == cabinet && f[2] == from && f[3] == to)
            return true;
    }
    return false;
}

}  // namespace

class TestJournalCli : public QObject
{
    Q_OBJECT
    TestJournalDatabase databases;
    QTemporaryDir work;

    QProcess *cli(const QStringList &arguments)
    {
        auto *p = new QProcess(this);
        p->setWorkingDirectory(work.path());
        p->start(QStringLiteral(INCUBATOR_CLI_PATH), arguments);
        return p;
    }

private Q_SLOTS:
    void watchRecordsTheDayAndJournalListsIt()
    {
        QString error;
        const QString url = databases.fresh(&error);
        QVERIFY2(!url.isEmpty(), qPrintable(error));
        SimProcess sim({QStringLiteral("--day"), QStringLiteral("60"), QStringLiteral("--report-ms"),
                        QStringLiteral("100"), QStringLiteral("--instant")});
        const QString port = sim.path();
        QVERIFY(!port.isEmpty());

        const qint64 startedMs = QDateTime::currentMSecsSinceEpoch();
        QProcess *watch = cli({QStringLiteral("--port"), port, QStringLiteral("watch"), QStringLiteral("--database"),
                               url, QStringLiteral("--site"), QStringLiteral("test-site")});
        QStringList lines;
        // Cabinet 21 getting well again is the last change of the day's first 15 minutes.
        const QString well21 = QStringLiteral("Контролируется (5)");
        const QString alarm21 = QStringLiteral("Контролируется - авария (6)");
        const bool sawDay = QTest::qWaitFor(
            [&] {
                while (watch->canReadLine())
                    lines << QString::fromUtf8(watch->readLine()).trimmed();
                return hasChange(lines, QStringLiteral("21"), alarm21, well21) || watch->state() == QProcess::NotRunning;
            },
            60000);
        watch->terminate();   // SIGTERM: a clean end with the journal written out
        QVERIFY(watch->waitForFinished(20000));
        lines += QString::fromUtf8(watch->readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
        const QString err = QString::fromUtf8(watch->readAllStandardError());
        QVERIFY2(sawDay, qPrintable(lines.join(u'\n') + err));
        QCOMPARE(watch->exitStatus(), QProcess::NormalExit);
        QVERIFY2(watch->exitCode() == 0, qPrintable(err));

        // The first cycle names every cabinet; then the day's changes, in order of time.
        struct Change
        {
            const char *cabinet, *from, *to;
        };
        const QList<Change> expected{
            {"1", "Шкаф отсутствует (0)", "Контролируется (5)"},
            {"3", "Контролируется (5)", "Контролируется - авария (6)"},
            {"3", "Контролируется - авария (6)", "Контролируется (5)"},
            {"5", "Контролируется - авария (6)", "Контролируется (5)"},
            {"12", "Подключен (1)", "Шкаф отсутствует (0)"},
            {"12", "Шкаф отсутствует (0)", "Подключен (1)"},
            {"21", "Контролируется (5)", "Контролируется - авария (6)"},
        };
        for (const Change &c : expected)
            QVERIFY2(hasChange(lines, QLatin1String(c.cabinet), QString::fromUtf8(c.from), QString::fromUtf8(c.to)),
                     qPrintable(QStringLiteral("%1: %2 -> %3 missing from\n%4")
                                    .arg(QLatin1String(c.cabinet), QString::fromUtf8(c.from), QString::fromUtf8(c.to),
                                         lines.join(u'\n'))));
        for (const QString &l : lines) {
            const QStringList f = fields(l);
            QCOMPARE(f.size(), 4);
            const QDateTime at = QDateTime::fromString(f[0], QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            QVERIFY2(at.isValid() && at.toMSecsSinceEpoch() >= startedMs / 1000 * 1000, qPrintable(l));
        }

        // What watch wrote, listed: the alarms of cabinets 3 and 21 ended, the absence of 12.
        QProcess *journal = cli({QStringLiteral("journal"), QStringLiteral("--database"), url,
                                 QStringLiteral("--cabinet"), QStringLiteral("3")});
        QVERIFY(journal->waitForFinished(60000));
        QCOMPARE(journal->exitCode(), 0);
        const QStringList rows = QString::fromUtf8(journal->readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
        QVERIFY2(!rows.isEmpty(), "no episode for cabinet 3");
        for (const QString &row : rows) {
            const QStringList f = row.split(u'\t');
            QCOMPARE(f.size(), 8);
            QCOMPARE(f[3], QStringLiteral("3"));
            QCOMPARE(f[4], QStringLiteral("Авария"));
            QVERIFY2(f[1] != QStringLiteral("идёт"), qPrintable(row));
            QCOMPARE(f[7], QStringLiteral("test-site"));
        }

        const QString csvPath = work.filePath(QStringLiteral("episodes.csv"));
        QProcess *csv = cli({QStringLiteral("journal"), QStringLiteral("--database"), url, QStringLiteral("--csv"),
                             csvPath, QStringLiteral("--from"), QDate::currentDate().addDays(-1).toString(Qt::ISODate)});
        QVERIFY(csv->waitForFinished(60000));
        QVERIFY2(csv->exitCode() == 0, csv->readAllStandardError().constData());
        QFile file(csvPath);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QList<QByteArray> csvLines = file.readAll().split('\n');
        QCOMPARE(csvLines.first(), QByteArray("site,cabinet,kind,state,start,end,duration,acknowledged_by,acknowledged_at"));
        auto csvHas = [&](const QByteArray &cabinetAndKind) {
            for (const QByteArray &l : csvLines)
                if (l.startsWith("test-site," + cabinetAndKind + ','))
                    return true;
            return false;
        };
        QVERIFY(csvHas("3,alarm"));
        QVERIFY(csvHas("21,alarm"));
        QVERIFY(csvHas("12,absence"));
    }

    void watchEndsByItselfAfterItsTime()
    {
        QString error;
        const QString url = databases.fresh(&error);
        QVERIFY2(!url.isEmpty(), qPrintable(error));
        SimProcess sim({QStringLiteral("--report-ms"), QStringLiteral("100"), QStringLiteral("--instant")});
        const QString port = sim.path();
        QVERIFY(!port.isEmpty());
        QProcess *watch = cli({QStringLiteral("--port"), port, QStringLiteral("watch"), QStringLiteral("--database"),
                               url, QStringLiteral("--for"), QStringLiteral("2")});
        QVERIFY(watch->waitForFinished(60000));
        QVERIFY2(watch->exitCode() == 0, watch->readAllStandardError().constData());
        // The demonstration's cabinets as the first cycle showed them.
        QVERIFY(QString::fromUtf8(watch->readAllStandardOutput()).contains(QStringLiteral("\t5\tШкаф отсутствует (0)\t")));
    }

    void badOptionsAreRefused_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("watch --for not a number") << QStringList{"watch", "--for", "soon"};
        QTest::newRow("journal --cabinet outside the bus") << QStringList{"journal", "--cabinet", "64"};
        QTest::newRow("journal --from not a date") << QStringList{"journal", "--from", "yesterday"};
        QTest::newRow("journal on a database of an unknown kind") << QStringList{"journal", "--database", "mysql://h/db"};
    }
    void badOptionsAreRefused()
    {
        QFETCH(QStringList, arguments);
        QProcess *p = cli(arguments);
        QVERIFY(p->waitForFinished(60000));
        QVERIFY(p->exitCode() != 0);
        // One line with the reason (Qt may have warned about the environment before it).
        const QString err = QString::fromUtf8(p->readAllStandardError());
        const QStringList errLines = err.split(u'\n', Qt::SkipEmptyParts);
        QVERIFY2(!errLines.isEmpty() && errLines.last().startsWith(QStringLiteral("incubator-cli: ")), qPrintable(err));
    }
};

QTEST_GUILESS_MAIN(TestJournalCli)
#include "test_journal_cli.moc"
