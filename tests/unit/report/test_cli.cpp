/*
 * Runs the built command-line tool against one synthetic day file and compares its output with the
 * library calls it should match: report::csv for the report command, and statexport::exportCsv and
 * exportPng for export. initTestCase writes the day file once. Each test then calls run() with its
 * own arguments and checks the exit code, standard error and written files. Exit code 0 is
 * success, 2 is refused usage and 1 is a file that cannot be read. run() passes the tool a
 * separate home directory, so settings saved on the machine cannot change the results.
 */
#include <QtTest>

#include "report/dayreport.h"
#include "report/summarycsv.h"
#include "viewer/statexport.h"
#include "summaryfixture.h"
#include "support/clirun.h"

// "incubator-cli report --file PATH [--csv OUT] [--pdf OUT]", run as the
// built tool.
class TestReportCli : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void writesTheCsvAndThePdfOfADayFile();
    void withoutOutputFilesTheCsvGoesToStandardOutput();
    void theDayExportWritesTheDialectAsked_data();
    void theDayExportWritesTheDialectAsked();
    void aPartOfTheDayExportsJustItsRows_data();
    void aPartOfTheDayExportsJustItsRows();
    void aPartOfTheDayIsDrawnAsTheWindowDrawsIt();
    void aToleranceGivenOnTheCommandLineIsUsedButNotSaved();
    void badUsageIsRefused_data();
    void badUsageIsRefused();
    void anUnreadableFileFailsWithItsReason();

private:
    // Puts the offline port and the command word ahead of the test's arguments; the command is
    // report unless another is given.
    CliRun run(const QStringList &args, const QString &command = QStringLiteral("report")) const;

    // Outputs reuse fixed names in this directory across tests, hence the QFile::remove calls
    // before checks that depend on a file being absent.
    QTemporaryDir m_dir;
    QTemporaryDir m_home;
    // Set by initTestCase; every test reads this one day file.
    QString m_day;
};

CliRun TestReportCli::run(const QStringList &args, const QString &command) const
{
    // Settings of its own, so that tolerances saved on this machine do not count.
    return runCliArguments(QStringList{"--port", "offline", command} + args, {}, {}, m_home.path());
}

void TestReportCli::initTestCase()
{
    QVERIFY(m_dir.isValid() && m_home.isValid());
    // Cabinet 2 drifts 0.4 °C above its set point for half an hour
    // (180 slots) from 06:00; cabinet 9 keeps steady.
    DayFileBuilder f;
    // 180 slots make half an hour, so each slot is 10 s and 8640 slots make a day; slot 2160 is
    // 21600 s, which is 06:00, and slot 2340 is 06:30.
    for (int slot = 0; slot < 8640; slot += 1) {
        TestBlock warm = steady(2);
        if (slot >= 2160 && slot < 2340)
            warm.tSum = 37.9f;
        f.record(timeOfSlot(slot), {warm, steady(9)});
    }
    m_day = m_dir.filePath(QStringLiteral("09-03-05.INC"));
    QVERIFY(f.save(m_day));
}

void TestReportCli::writesTheCsvAndThePdfOfADayFile()
{
    const QString csv = m_dir.filePath(QStringLiteral("out.csv"));
    const QString pdf = m_dir.filePath(QStringLiteral("out.pdf"));
    // Both outputs are asked for in one run.
    const CliRun r = run({"--file", m_day, "--csv", csv, "--pdf", pdf});
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.err.trimmed(), QString());

    QFile c(csv);
    QVERIFY(c.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = c.readAll().trimmed().split('\n');
    // The header, then one row for each cabinet recorded: 2 and 9.
    QCOMPARE(lines.size(), 3);
    // The column is found by name, so column order does not matter; > 0 also rules out a missing
    // column (-1).
    const int above = int(lines[0].split(',').indexOf("t_above_minutes"));
    QVERIFY(above > 0);
    // Cabinet 2's row: 180 slots × 10 s gives 30.0 minutes above; cabinet 9 stayed steady.
    QCOMPARE(lines[1].split(',').value(above), "30.0");
    QCOMPARE(lines[2].split(',').value(above), "0.0");

    QFile p(pdf);
    QVERIFY(p.open(QIODevice::ReadOnly));
    // Only the PDF signature is checked, not the contents.
    QVERIFY(p.read(5) == "%PDF-");
}

void TestReportCli::withoutOutputFilesTheCsvGoesToStandardOutput()
{
    report::DayReport expected;
    // The same file loaded in-process gives the expected bytes; standard output must match them
    // exactly.
    QVERIFY(report::loadReport(m_day, {}, &expected, nullptr));
    const CliRun r = run({"--file", m_day});
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.outBytes, report::csv(expected));
    // The plain dialect is what the tool writes unless Excel's is asked for.
    const CliRun plain = run({"--file", m_day, "--csv-dialect", "plain"});
    QCOMPARE(plain.outBytes, report::csv(expected));
    const CliRun excel = run({"--file", m_day, "--csv-dialect", "excel"});
    QCOMPARE(excel.exitCode, 0);
    QCOMPARE(excel.outBytes, report::csv(expected, csv::Dialect::Excel));
}

void TestReportCli::theDayExportWritesTheDialectAsked_data()
{
    QTest::addColumn<QStringList>("dialectOption");
    QTest::addColumn<int>("dialect");
    QTest::newRow("plain unless asked") << QStringList{} << int(csv::Dialect::Plain);
    QTest::newRow("excel") << QStringList{"--csv-dialect", "excel"} << int(csv::Dialect::Excel);
}

// "export" writes the same file as the day export of the window.
void TestReportCli::theDayExportWritesTheDialectAsked()
{
    QFETCH(QStringList, dialectOption);
    QFETCH(int, dialect);
    const QString out = m_dir.filePath(QStringLiteral("day.csv"));
    const QString expected = m_dir.filePath(QStringLiteral("expected.csv"));
    // An empty option list leaves the tool at its default dialect, which the first row expects to
    // be plain.
    const CliRun r = run(QStringList{"--file", m_day, "--cabinet", "2", "--csv", out} + dialectOption, "export");
    QCOMPARE(r.exitCode, 0);
    // The reference file is written by the library with the same cabinet and dialect, and the two
    // files are compared byte for byte.
    QVERIFY(statexport::exportCsv(m_day, 2, expected, nullptr, csv::Dialect(dialect)));
    QFile written(out), wanted(expected);
    QVERIFY(written.open(QIODevice::ReadOnly) && wanted.open(QIODevice::ReadOnly));
    QCOMPARE(written.readAll(), wanted.readAll());
}

void TestReportCli::aPartOfTheDayExportsJustItsRows_data()
{
    // The fixture's cabinet 2 has a row in every slot of the day; first and
    // end are the slots expected (end excluded), or a refusal's reason.
    QTest::addColumn<QStringList>("range");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("end");
    QTest::addColumn<QString>("reason");
    // Worked slots: 06:00 is 6 × 360 = 2160 and 06:30 is 2340; 23:00 is 8280; 00:01 is 6; 24:00 is
    // accepted as the day's end, 8640.
    QTest::newRow("half an hour") << QStringList{"--from", "06:00", "--to", "06:30"} << 2160 << 2340 << QString();
    QTest::newRow("from a time to the end") << QStringList{"--from", "23:00"} << 8280 << 8640 << QString();
    QTest::newRow("up to a time") << QStringList{"--to", "00:01"} << 0 << 6 << QString();
    QTest::newRow("the last minute") << QStringList{"--from", "23:59", "--to", "24:00"} << 8634 << 8640 << QString();
    // Equal times are refused in the same way as a reversed range.
    QTest::newRow("an empty range") << QStringList{"--from", "06:00", "--to", "06:00"} << 0 << 0
                                    << "--from must come before --to";
    QTest::newRow("a reversed range") << QStringList{"--from", "07:00", "--to", "06:00"} << 0 << 0
                                      << "--from must come before --to";
    // Each bad time is refused as usage: a one-digit hour, minute 60, past 24:00, a dot separator,
    // a word.
    for (const char *bad : {"6:00", "06:60", "24:01", "25:00", "06.00", "noon"})
        QTest::addRow("a bad time %s", bad) << QStringList{"--to", bad} << 0 << 0 << "--to needs a time HH:MM";
}

void TestReportCli::aPartOfTheDayExportsJustItsRows()
{
    QFETCH(QStringList, range);
    QFETCH(int, first);
    QFETCH(int, end);
    QFETCH(QString, reason);
    const QString whole = m_dir.filePath(QStringLiteral("whole.csv"));
    const QString part = m_dir.filePath(QStringLiteral("part.csv"));
    // Removed first, so an earlier row's file cannot satisfy the check that a refused run writes
    // nothing.
    QFile::remove(part);
    const QStringList common{"--file", m_day, "--cabinet", "2", "--csv"};
    const CliRun r = run(common + QStringList{part} + range, "export");
    if (!reason.isEmpty()) {
        QCOMPARE(r.exitCode, 2);
        QVERIFY2(r.err.contains(reason), qPrintable(r.err));
        QVERIFY(!QFile::exists(part));
        return;
    }
    QCOMPARE(r.exitCode, 0);
    // The whole day's export is the reference the part is cut from.
    QCOMPARE(run(common + QStringList{whole}, "export").exitCode, 0);

    auto lines = [](const QString &path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll().trimmed().split('\n') : QList<QByteArray>();
    };
    const QList<QByteArray> all = lines(whole), got = lines(part);
    QCOMPARE(all.size(), 1 + 8640);   // a row a slot, under the header
    // The header, then the whole export's rows of the range and no others.
    QCOMPARE(got, QList<QByteArray>{all.first()} + all.mid(1 + first, end - first));
}

// The picture of a part of the day is the one the window saves for that
// visible range, not the whole day squeezed.
void TestReportCli::aPartOfTheDayIsDrawnAsTheWindowDrawsIt()
{
    const QString part = m_dir.filePath(QStringLiteral("part.png"));
    const QString whole = m_dir.filePath(QStringLiteral("whole.png"));
    const QString expected = m_dir.filePath(QStringLiteral("expected.png"));
    const QStringList common{"--file", m_day, "--cabinet", "2", "--width", "800", "--height", "600", "--png"};
    CliRun r = run(common + QStringList{part, "--from", "06:00", "--to", "06:30"}, "export");
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(run(common + QStringList{whole}, "export").exitCode, 0);
    QString message;
    // The range is given in slots: 06:00 to 06:30 is 2160 to 2340.
    QVERIFY2(statexport::exportPng(m_day, 2, expected, QSize(800, 600), &message, {.range = {2160, 2340}}),
             qPrintable(message));
    const QImage got(part);
    QCOMPARE(got.size(), QSize(800, 600));
    QCOMPARE(got, QImage(expected));
    // The part must differ from the whole day, so the range really changed the picture.
    QVERIFY(got != QImage(whole));

    // A picture and a CSV in one run share the range.
    const QString csv = m_dir.filePath(QStringLiteral("both.csv"));
    QFile::remove(part);
    // Only --from is given, so the range runs to the day's end: slots 8634 to 8640, which gives 6
    // CSV rows.
    r = run(common + QStringList{part, "--csv", csv, "--from", "23:59"}, "export");
    QCOMPARE(r.exitCode, 0);
    QVERIFY2(statexport::exportPng(m_day, 2, expected, QSize(800, 600), &message, {.range = {8634, 8640}}),
             qPrintable(message));
    QCOMPARE(QImage(part), QImage(expected));
    QFile c(csv);
    QVERIFY(c.open(QIODevice::ReadOnly));
    QCOMPARE(c.readAll().trimmed().split('\n').size(), 1 + 6);
}

// The field of the first cabinet's line in CSV text.
static QByteArray firstRowField(const QByteArray &csv, const QByteArray &name)
{
    const QList<QByteArray> lines = csv.split('\n');
    return lines.value(1).split(',').value(int(lines.value(0).split(',').indexOf(name)));
}

void TestReportCli::aToleranceGivenOnTheCommandLineIsUsedButNotSaved()
{
    // A 0.5 °C tolerance covers the 0.4 °C drift, so no minutes count as above.
    const CliRun wide = run({"--file", m_day, "--temperature-tolerance", "0.5"});
    QCOMPARE(wide.exitCode, 0);
    QCOMPARE(firstRowField(wide.outBytes, "t_above_minutes"), "0.0");
    // Without the option, the next run is back to 30.0 minutes, so the wider tolerance was not
    // saved; the first excursion is at slot 2160, 06:00:00.
    const CliRun again = run({"--file", m_day});
    QCOMPARE(firstRowField(again.outBytes, "t_above_minutes"), "30.0");
    QCOMPARE(firstRowField(again.outBytes, "first_out_of_tolerance"), "06:00:00");
}

void TestReportCli::badUsageIsRefused_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("reason");
    QTest::newRow("no file") << QStringList{"--csv", "x.csv"} << "report needs --file PATH";
    // --png is refused here because this run uses the report command.
    QTest::newRow("an unknown option") << QStringList{"--file", "a", "--png", "b"} << "Unknown option 'png'";
    // The file named "a" need not exist: each row is refused as usage with exit 2, not reported as
    // a file error with exit 1.
    QTest::newRow("an option without its value") << QStringList{"--file"} << "Missing value after '--file'";
    QTest::newRow("a tolerance that is not a number")
        << QStringList{"--file", "a", "--temperature-tolerance", "abc"} << "--temperature-tolerance must be";
    QTest::newRow("an unknown CSV dialect")
        << QStringList{"--file", "a", "--csv-dialect", "libreoffice"} << "--csv-dialect must be plain or excel";
    QTest::newRow("a humidity tolerance out of range")
        << QStringList{"--file", "a", "--humidity-tolerance", "0"} << "--humidity-tolerance must be";
}

void TestReportCli::badUsageIsRefused()
{
    QFETCH(QStringList, args);
    QFETCH(QString, reason);
    const CliRun r = run(args);
    QCOMPARE(r.exitCode, 2);
    QVERIFY2(r.err.contains(reason), qPrintable(r.err));
}

void TestReportCli::anUnreadableFileFailsWithItsReason()
{
    const QString csv = m_dir.filePath(QStringLiteral("never.csv"));
    // No file by this name exists in the directory; the run fails with 1, gives the reason and
    // creates no CSV.
    CliRun r = run({"--file", m_dir.filePath(QStringLiteral("09-03-07.INC")), "--csv", csv});
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.contains(QStringLiteral("Ошибка при открытии файла!")), qPrintable(r.err));
    QVERIFY(!QFile::exists(csv));

    // A file that is not a day file also fails with 1, and its name appears in the message.
    r = run({"--file", m_dir.filePath(QStringLiteral("notes.txt"))});
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.contains(QStringLiteral("notes.txt")), qPrintable(r.err));
}

QTEST_MAIN(TestReportCli)   // the pictures need fonts
#include "test_cli.moc"
