/*
 * Runs the command-line batch-report on three generated day files and checks its CSV against the
 * daily report of each of the same days. It also checks the CSV and PDF file outputs and the
 * refusals for bad arguments. initTestCase fills one cache that every test shares. run prepends
 * the offline port and the subcommand, so each test gives only the batch's own options. parseCsv
 * turns output into one map per row keyed by header name, and both the batch CSV and the daily CSV
 * are read through it.
 */
#include <QtTest>

#include "report/dayreport.h"
#include "report/summarycsv.h"
#include "report/summarytable.h"
#include "statgen.h"
#include "support/clirun.h"

#include <cmath>

// "incubator-cli batch-report", run as the built tool on generated days: its
// figures must be the daily summaries' of the same days.
namespace {

using Table = QList<QHash<QString, QString>>;

// Plain comma-separated lines with a header (no quoting in these files).
Table parseCsv(const QByteArray &bytes)
{
    // Empty lines are dropped, so a trailing newline adds no row.
    const QStringList lines = QString::fromUtf8(bytes).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    Table rows;
    if (lines.isEmpty())
        return rows;
    const QStringList header = lines.first().split(QLatin1Char(','));
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QStringList fields = lines.at(i).split(QLatin1Char(','));
        QHash<QString, QString> row;
        // A row shorter than the header simply lacks the later keys, and value() then returns an
        // empty string for them.
        for (qsizetype c = 0; c < header.size() && c < fields.size(); ++c)
            row.insert(header.at(c), fields.at(c));
        rows.append(row);
    }
    return rows;
}

}  // namespace

class TestBatchReport : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void theReportsFiguresAreTheDailySummariesOfItsDays();
    void writesCsvAndPdfFiles();
    void badUsageIsRefused_data();
    void badUsageIsRefused();

private:
    CliRun run(const QStringList &args) const;
    QTemporaryDir m_dir;
    QString m_cache;
    // The dates are 27 February, 1 March and 2 March 2026. February 2026 has no 29th, so the
    // missing 28th is the only gap between them.
    const QList<QDate> m_written{QDate(2026, 2, 27), QDate(2026, 3, 1), QDate(2026, 3, 2)};
};

CliRun TestBatchReport::run(const QStringList &args) const
{
    // Settings of its own: the default tolerances, whatever this machine saved.
    return runCliArguments(QStringList{"--port", "offline", "batch-report"} + args, m_dir.path(), {}, m_dir.path());
}

void TestBatchReport::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_cache = m_dir.filePath(QStringLiteral("cache"));
    QVERIFY(QDir().mkpath(m_cache));
    // 28 February is missing.
    for (const QDate &date : m_written) {
        // Each day is generated for cabinets 2, 3 and 5, seeded with its day of the month, so the
        // files are identical on every run.
        statgen::Options o;
        o.date = date;
        o.cabinets = {2, 3, 5};
        o.seed = uint32_t(date.day());
        QFile f(QDir(m_cache).filePath(statgen::dayFileName(date)));
        QVERIFY(f.open(QIODevice::WriteOnly));
        QVERIFY(f.write(statgen::generateDay(o)) > 0);
    }
}

void TestBatchReport::theReportsFiguresAreTheDailySummariesOfItsDays()
{
    // The dates are given in two forms, ISO and day.month.year. Four rows follow, for 27 February
    // to 2 March. The 28th has status "нет файла" and empty figures. The last row is incubation
    // day 4, counting 27 February as day 1.
    const CliRun r = run({"--cabinet", "3", "--from", "2026-02-27", "--to", "02.03.2026"});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    const Table batch = parseCsv(r.outBytes);
    QCOMPARE(batch.size(), 4);
    QCOMPARE(batch.at(1).value("date"), QStringLiteral("2026-02-28"));
    QCOMPARE(batch.at(1).value("status"), QStringLiteral("нет файла"));
    QCOMPARE(batch.at(1).value("t_above_minutes"), QString());
    QCOMPARE(batch.at(3).value("day_of_incubation"), QStringLiteral("4"));

    // Columns named as in the daily summary's CSV carry the same text.
    const QStringList same{"t_above_minutes", "t_below_minutes", "h_above_minutes", "h_below_minutes",
                           "h_mean_deviation", "door_openings", "heater_percent", "cooler_percent",
                           "humidifier_percent"};
    int alarmDays = 0;
    for (const QHash<QString, QString> &row : batch) {
        const QDate date = QDate::fromString(row.value("date"), Qt::ISODate);
        if (!m_written.contains(date))
            continue;
        report::DayReport daily;
        QString message;
        QVERIFY(report::loadReport(QDir(m_cache).filePath(statgen::dayFileName(date)), report::Tolerances(), &daily,
                                   &message));
        const report::CabinetSummary *c = daily.find(3);
        QVERIFY(c);
        // The daily CSV row is picked by the cabinet's index in daily.cabinets, which relies on
        // the CSV listing cabinets in that order. The check on the cabinet column confirms the
        // pick.
        const QHash<QString, QString> dailyRow = parseCsv(report::csv(daily)).at(daily.cabinets.indexOf(*c));
        QCOMPARE(dailyRow.value("cabinet"), QStringLiteral("3"));
        for (const QString &column : same)
            QVERIFY2(row.value(column) == dailyRow.value(column),
                     qPrintable(QStringLiteral("%1 on %2: %3 vs %4")
                                    .arg(column, row.value("date"), row.value(column), dailyRow.value(column))));
        // The mean deviation is compared as a number against the summary's own value, within
        // 0.005, rather than as text.
        QVERIFY(std::abs(row.value("t_mean_deviation").toDouble()
                         - c->temperature.meanDeviation(c->dataSlots)) <= 0.005);
        // The batch's alarm_episodes must equal the sum of every alarm_*_episodes column in the
        // daily row. alarm_minutes must be the same text that minutesText gives for the summary's
        // total alarm slots.
        int episodes = 0;
        for (auto it = dailyRow.begin(); it != dailyRow.end(); ++it)
            if (it.key().startsWith("alarm_") && it.key().endsWith("_episodes"))
                episodes += it.value().toInt();
        QCOMPARE(row.value("alarm_episodes").toInt(), episodes);
        QCOMPARE(row.value("alarm_minutes"), report::minutesText(c->alarmSlotsTotal()));
        alarmDays += episodes > 0;
    }
    // The generated days were meant to hold alarms; without any the check
    // above would prove little.
    QVERIFY(alarmDays > 0);
}

void TestBatchReport::writesCsvAndPdfFiles()
{
    // With --csv and --pdf the outputs go to files. The CSV must hold the four day rows, and the
    // PDF must start with the "%PDF-" signature.
    const QString csv = m_dir.filePath(QStringLiteral("batch.csv"));
    const QString pdf = m_dir.filePath(QStringLiteral("batch.pdf"));
    const CliRun r = run({"--cabinet", "5", "--from", "2026-02-27", "--to", "2026-03-02", "--csv", csv, "--pdf", pdf});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    QFile c(csv);
    QVERIFY(c.open(QIODevice::ReadOnly));
    QCOMPARE(parseCsv(c.readAll()).size(), 4);
    QFile p(pdf);
    QVERIFY(p.open(QIODevice::ReadOnly));
    QVERIFY(p.read(5) == "%PDF-");
}

// Each bad invocation must exit with code 2, print nothing on standard output, and name the
// offending option or rule in its error text. Cabinet 64 is out of range and 30 February is not a
// date. A backwards range is refused, and so is a span from 2020 to 2026. Dates and --placement
// exclude each other. A placement date also needs a task file, and m_dir holds none.
void TestBatchReport::badUsageIsRefused_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("reason");
    QTest::newRow("no cabinet") << QStringList{"--from", "2026-03-01", "--to", "2026-03-02"} << "--cabinet";
    QTest::newRow("cabinet 64") << QStringList{"--cabinet", "64", "--from", "2026-03-01", "--to", "2026-03-02"}
                                << "--cabinet";
    QTest::newRow("no days") << QStringList{"--cabinet", "3"} << "--from";
    QTest::newRow("dates and a placement")
        << QStringList{"--cabinet", "3", "--from", "2026-03-01", "--to", "2026-03-02", "--placement", "2026-03-01"}
        << "--placement";
    QTest::newRow("not a date") << QStringList{"--cabinet", "3", "--from", "2026-02-30", "--to", "2026-03-02"}
                                << "YYYY-MM-DD";
    QTest::newRow("backwards") << QStringList{"--cabinet", "3", "--from", "2026-03-02", "--to", "2026-03-01"}
                               << "later";
    QTest::newRow("years") << QStringList{"--cabinet", "3", "--from", "2020-01-01", "--to", "2026-03-01"}
                           << "at most";
    QTest::newRow("no placement in an empty task") << QStringList{"--cabinet", "3", "--placement", "2026-03-01"}
                                                   << "no placement";
}

void TestBatchReport::badUsageIsRefused()
{
    QFETCH(QStringList, args);
    QFETCH(QString, reason);
    const CliRun r = run(args);
    QCOMPARE(r.exitCode, 2);
    QVERIFY2(r.err.contains(reason), qPrintable(r.err));
    QVERIFY(r.out.isEmpty());
}

QTEST_GUILESS_MAIN(TestBatchReport)
#include "test_batchreport.moc"
