// flash-cabinets and flash-collector as a technician runs them: against
// collector-sim on a pseudo-terminal, whose collector reads in polls and
// answers at the line rate, with boot kernels in its cabinets. Each case
// checks the exit code, the log lines on stdout, the summary table, what the
// kernels hold afterwards and the record file left under logs/.
#include <QtTest>

#include "integration/firmware_sim/firmwaresim.h"
#include "integration/firmware_sim/kernelreportfile.h"
#include "link/cp1251.h"
#include "sim/kernels/kernelreport.h"
#include "support/clirun.h"
#include "support/simprocess.h"
#include "support/smallfilesystem.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

namespace {

// The closing line the tool prints on a good flash; rows list it among the lines expected on
// stdout, and later cases look for it in stdout and the record.
const QString success = QStringLiteral("Flash память успешно записана.");

// What a cabinet's kernels hold after a whole update, and after none.
QByteArray cabinetWritten(int address)
{
    // Expected kernel-report line for a cabinet that took both images whole and was started once.
    // Images are read from the current folder, which init makes the work folder.
    return "cabinet " + QByteArray::number(address) + " main=" + blocksDigest(imageBlocks("fwimg.main"))
           + " indicator=" + blocksDigest(imageBlocks("fwimg.ind")) + " starts=1";
}
// Expected line for a cabinet that got nothing: both digests are of an empty block list and starts
// is 0.
QByteArray cabinetUntouched(int address)
{
    return "cabinet " + QByteArray::number(address) + " main=" + blocksDigest({}) + " indicator=" + blocksDigest({})
           + " starts=0";
}

// The record files the tool left, each read whole, oldest first.
QStringList records(const QString &work)
{
    // Sorting by name gives oldest first, as the record names begin with a timestamp. A file that
    // will not open still counts, as an empty text.
    QDir logs(QDir(work).filePath("logs"));
    QStringList texts;
    for (const QString &name : logs.entryList({"*.log"}, QDir::Files, QDir::Name)) {
        QFile f(logs.filePath(name));
        texts << (f.open(QIODevice::ReadOnly) ? cp1251::decode(f.readAll()) : QString());
    }
    return texts;
}

// Occurrences of what in text, narrowed to int for QCOMPARE against plain counts.
int count(const QString &text, const QString &what)
{
    return int(text.count(what));
}

// The summary table's rows: address -> result.
QMap<QString, QString> table(const QString &out)
{
    // Rows start after a line whose first tab cell is exactly "Адрес". Only lines of exactly three
    // cells count, mapped from the first cell to the second. For example,
    // "5\tзаписано\tlogs/x.log" gives rows["5"] = "записано". The plain "Адрес: 5" line splits
    // into one cell, so it never opens the table.
    QMap<QString, QString> rows;
    bool inTable = false;
    for (const QString &line : out.split(u'\n')) {
        const QStringList cells = line.split(u'\t');
        if (cells.value(0) == QStringLiteral("Адрес")) {
            inTable = true;
            continue;
        }
        if (inTable && cells.size() == 3)
            rows.insert(cells[0], cells[1]);
    }
    return rows;
}

}  // namespace

// Each case runs collector-sim as a separate process on a pseudo-terminal and runs the CLI against
// its device path, in a fresh work folder made by init.
class TestFlashCli : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void aDryRunShowsWhatWouldBeSentAndSendsNothing();
    void cabinetUpdates_data();
    void cabinetUpdates();
    void aWholeUpdateLeavesARecordOfEveryBlock();
    void aCollectorUpdateWritesEveryBlockAndItsRecord();
    void aRecordTheDiskRefusesIsReportedAndTheUpdateGoesOn();
    void aPersonAtTheTerminalIsAsked_data();
    void aPersonAtTheTerminalIsAsked();

private:
    // Owned by the fixture: created in init, deleted in cleanup, so each case starts with no logs
    // folder and fresh images.
    QTemporaryDir *work_ = nullptr;
};

// The current folder becomes the work folder, so the relative image names work both for writeFile
// here and for the CLI, which also runs in this folder.
void TestFlashCli::init()
{
    work_ = new QTemporaryDir;
    QDir::setCurrent(work_->path());
    QVERIFY(writeFile("fwimg.main", imageFileOf(mainProgram())));
    QVERIFY(writeFile("fwimg.ind", imageFileOf(indicatorProgram())));
    QVERIFY(writeFile("fwimg.col", imageFileOf(collectorProgram())));
}

void TestFlashCli::cleanup()
{
    // Leave the folder before it is deleted, so the process never sits in a removed directory.
    QDir::setCurrent(QDir::tempPath());
    delete work_;
    work_ = nullptr;
}

// A dry run prints each image's size, block count, checksum and pages, then the address, and exits
// 0. It leaves cabinet 5 untouched and makes no logs folder.
void TestFlashCli::aDryRunShowsWhatWouldBeSentAndSendsNothing()
{
    const QString report = work_->filePath("kernels.txt");
    CliRun run;
    {
        // The sim lives in this scope; stop() comes before the kernel report is read, so the
        // report is final.
        SimProcess sim({"--report-ms", "200", "--cabinets", "5", "--kernel-report", report});
        const QString path = sim.path();
        QVERIFY2(path.startsWith("/dev/"), qPrintable(path));
        run = runCli(path, {"flash-cabinets", "--main", "fwimg.main", "--ind", "fwimg.ind", "--address", "5",
                            "--dry-run"},
                     work_->path());
        sim.stop();
    }
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.out.contains(QRegularExpression(
                 "Программа основного блока: fwimg.main, байт: 4668, блоков: 3, контрольная сумма 0x[0-9A-F]{4}\n"
                 "  страницы: 0x000000 0x001000 0x008400\n")),
             qPrintable(run.out));
    QVERIFY2(run.out.contains(QRegularExpression("Программа индикатора: fwimg.ind, байт: 3124, блоков: 2, "
                                                 "контрольная сумма 0x[0-9A-F]{4}\n  страницы: 0x000000 0x000400\n")),
             qPrintable(run.out));
    QVERIFY2(run.out.endsWith("Адрес: 5\n"), qPrintable(run.out));
    // The report is read after the sim has stopped; an untouched cabinet shows that nothing was
    // sent.
    QCOMPARE(kernelReport(report).value("cabinet 5"), cabinetUntouched(5));
    QVERIFY(!QDir(work_->filePath("logs")).exists());

    // The collector's image, and a damaged one refused before anything else.
    const CliRun collector = runCli("/dev/incubator-no-such-device", {"flash-collector", "fwimg.col", "--dry-run"},
                                    work_->path());
    QCOMPARE(collector.exitCode, 0);
    QVERIFY2(collector.out.startsWith("Программа сборщика: fwimg.col, байт: 4668, блоков: 3"), qPrintable(collector.out));
    QByteArray damaged = imageFileOf(indicatorProgram());
    // Flipping one bit of byte 100 must make the image fail its check and exit 1 before any port
    // is used.
    damaged[100] = char(damaged[100] ^ 1);
    QVERIFY(writeFile("fwimg.ind", damaged));
    const CliRun refused = runCli("/dev/incubator-no-such-device",
                                  {"flash-cabinets", "--main", "fwimg.main", "--ind", "fwimg.ind", "--dry-run"},
                                  work_->path());
    QCOMPARE(refused.exitCode, 1);
    QVERIFY2(refused.out.contains("Программа индикатора: fwimg.ind - Файл поврежден"), qPrintable(refused.out));
}

// One row per cabinet scenario. Exit codes seen here: 0 written, 1 refused or failed, 3 written
// but not confirmed by the collector's reports.
void TestFlashCli::cabinetUpdates_data()
{
    QTest::addColumn<QStringList>("simArguments");
    QTest::addColumn<QStringList>("cliArguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("results");           // the table, address=result
    QTest::addColumn<QList<int>>("written");            // cabinets holding both programs, started once
    QTest::addColumn<QList<int>>("untouched");          // cabinets that got nothing
    QTest::addColumn<QStringList>("outLines");          // lines stdout must hold

    // Eight --cabinet-error options for cabinet 7, numbered 0 to 7; with them the row expects
    // cabinet 7 to end as "ошибка" while 2 and 5 are still written.
    const QStringList refuseEightTimes = [] {
        QStringList a;
        for (int i = 0; i < 8; ++i)
            a << "--cabinet-error" << QStringLiteral("7:%1").arg(i);
        return a;
    }();

    QTest::newRow("a whole update of a listening cabinet")
        << QStringList{"--cabinets", "5"} << QStringList{"--address", "5", "--yes"} << 0 << QStringList{"5=записано"}
        << QList<int>{5} << QList<int>{} << QStringList{success};
    QTest::newRow("a block refused once is written again")
        << QStringList{"--cabinets", "5", "--cabinet-error", "5:3"} << QStringList{"--address", "5", "--yes"} << 0
        << QStringList{"5=записано"} << QList<int>{5} << QList<int>{}
        << QStringList{"Запись программы основного блока..", "Ошибка записи блока 0x0001/5A.", success};
    QTest::newRow("a silent bus is no success")
        << QStringList{"--cabinets", "none"} << QStringList{"--yes"} << 3
        << QStringList{"63=не подтверждено: шкаф не был на связи"} << QList<int>{} << QList<int>{}
        << QStringList{"  не был на связи: запись ничем не подтверждена."};
    // Without --yes an unreported cabinet 9 is refused with exit 1: no table rows, no record, and
    // both kernels untouched.
    QTest::newRow("a cabinet not reported is refused without --yes")
        << QStringList{"--cabinets", "5", "--cabinet-error", "9:99"} << QStringList{"--address", "9"} << 1
        << QStringList{} << QList<int>{} << QList<int>{5, 9} << QStringList{};
    QTest::newRow("a cabinet not reported is written with --yes but not confirmed")
        << QStringList{"--cabinets", "5", "--cabinet-error", "9:99"} << QStringList{"--address", "9", "--yes"} << 3
        << QStringList{"9=не подтверждено: шкаф не был на связи"} << QList<int>{9} << QList<int>{5}
        << QStringList{};
    QTest::newRow("a listening cabinet is not written without --yes either")
        << QStringList{"--cabinets", "5"} << QStringList{"--address", "5"} << 1 << QStringList{} << QList<int>{}
        << QList<int>{5} << QStringList{};
    // An unplugged cable interrupts cabinet 5, so the row expects neither program started and exit
    // 1.
    QTest::newRow("an unplugged cable interrupts the update")
        << QStringList{"--cabinets", "5", "--unplug-at", "5:3"} << QStringList{"--address", "5", "--yes"} << 1
        << QStringList{"5=прервано, программы не запущены"} << QList<int>{} << QList<int>{}
        << QStringList{"Запись прервана: программа записана не полностью и не запущена."};
    QTest::newRow("three cabinets in turn, one failing")
        << (QStringList{"--cabinets", "2,5,7"} + refuseEightTimes) << QStringList{"--address", "2,7,5", "--yes"} << 1
        << QStringList{"2=записано", "7=ошибка", "5=записано"} << QList<int>{2, 5} << QList<int>{} << QStringList{};
}

// Runs flash-cabinets against the sim with a kernel report and checks the exit code, stdout lines,
// table, records and each named cabinet's kernels.
void TestFlashCli::cabinetUpdates()
{
    QFETCH(QStringList, simArguments);
    QFETCH(QStringList, cliArguments);
    QFETCH(int, exitCode);
    QFETCH(QStringList, results);
    QFETCH(QList<int>, written);
    QFETCH(QList<int>, untouched);
    QFETCH(QStringList, outLines);

    const QString report = work_->filePath("kernels.txt");
    CliRun run;
    {
        SimProcess sim(QStringList{"--report-ms", "200", "--kernel-report", report} + simArguments);
        const QString path = sim.path();
        QVERIFY2(path.startsWith("/dev/"), qPrintable(path));
        run = runCli(path, QStringList{"flash-cabinets", "--main", "fwimg.main", "--ind", "fwimg.ind"} + cliArguments,
                     work_->path());
        sim.stop();
    }
    // Both streams joined, only to show in failure messages.
    const QString said = run.out + "\n--- stderr:\n" + run.err;
    QCOMPARE(run.exitCode, exitCode);
    // Progress is for a terminal, which stderr is not here.
    QVERIFY2(!run.err.contains("блоков "), qPrintable(said));
    // Each expected line must be a whole line of stdout, not a part of one.
    for (const QString &line : outLines)
        QVERIFY2(run.out.split(u'\n').contains(line), qPrintable(line + "\n--- in:\n" + said));
    // A failing run may print the success line only when the row expects table rows, as when one
    // of three cabinets fails.
    if (exitCode != 0)
        QVERIFY2(!run.out.contains(success) || !results.isEmpty(), qPrintable(said));

    // Each expected "address=result" is rebuilt from the parsed row, so a wrong or absent result
    // shows beside the expected one. The size check then rules out extra rows. QMap sorts its
    // keys, so only the expected list fixes the order shown.
    QStringList shown;
    const QMap<QString, QString> rows = table(run.out);
    for (const QString &expected : results)
        shown << expected.section(u'=', 0, 0) + u'=' + rows.value(expected.section(u'=', 0, 0));
    QVERIFY2(shown == results, qPrintable(shown.join(u'|') + "\n--- in:\n" + said));
    QCOMPARE(rows.size(), results.size());
    // Every update has a record, and nothing refused has one.
    QCOMPARE(records(work_->path()).size(), results.size());

    const auto kernels = kernelReport(report);
    for (int address : written)
        QCOMPARE(kernels.value("cabinet " + QByteArray::number(address)), cabinetWritten(address));
    for (int address : untouched)
        QCOMPARE(kernels.value("cabinet " + QByteArray::number(address)), cabinetUntouched(address));
}

// Block 1 of the indicator is refused once; --progress asks for progress on stderr even though
// stderr is a pipe.
void TestFlashCli::aWholeUpdateLeavesARecordOfEveryBlock()
{
    CliRun run;
    {
        SimProcess sim({"--report-ms", "200", "--cabinets", "5", "--cabinet-error", "5:1"});
        const QString path = sim.path();
        QVERIFY2(path.startsWith("/dev/"), qPrintable(path));
        run = runCli(path, {"flash-cabinets", "--main", "fwimg.main", "--ind", "fwimg.ind", "--address", "5", "--yes",
                            "--progress"},
                     work_->path());
    }
    QCOMPARE(run.exitCode, 0);
    // Asked for, progress is on stderr: blocks done, retries, time to go.
    QVERIFY2(run.err.contains(QRegularExpression("\r  0% блоков 0 из 5, повторов 0, осталось 0:0[2-9]")), qPrintable(run.err));
    QVERIFY2(run.err.contains("блоков 1 из 5, повторов 1, осталось "), qPrintable(run.err));
    QVERIFY2(run.err.contains("блоков 5 из 5, повторов 1, осталось 0:00"), qPrintable(run.err));
    const QStringList texts = records(work_->path());
    QCOMPARE(texts.size(), 1);
    const QString record = texts.first();
    // Every line stamped with the date and time to the millisecond.
    const QStringList lines = record.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    for (const QString &line : lines)
        QVERIFY2(QRegularExpression("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3} ").match(line).hasMatch(),
                 qPrintable(line));
    QVERIFY2(record.contains(QRegularExpression("Программа основного блока: fwimg.main, байт: 4668, блоков: 3, "
                                                "контрольная сумма 0x[0-9A-F]{4}")),
             qPrintable(record));
    QVERIFY2(record.contains(QRegularExpression("Программа индикатора: fwimg.ind, байт: 3124, блоков: 2")),
             qPrintable(record));
    QVERIFY(record.contains(" Адрес: 5\r\n"));
    QVERIFY(record.contains(" В отчётах сборщика шкаф на связи\r\n"));
    // Block 1 of the indicator was refused once, then sent again.
    QCOMPARE(count(record, " Ошибка записи блока 0x0001/5A\r\n"), 1);
    for (const char *block : {"0x0000 индикатора", "0x0001 индикатора", "0x0000 основного блока",
                                 "0x0001 основного блока", "0x0002 основного блока"})
        QCOMPARE(count(record, QStringLiteral("Блок %1 передан, ошибки нет\r\n").arg(QString::fromUtf8(block))), 1);
    // Five "передан" lines, one per block, so the refused attempt is not logged as passed.
    QCOMPARE(count(record, "передан, ошибки нет"), 5);
    QVERIFY(record.contains(" " + success + "\r\n"));
    QVERIFY2(lines.last().endsWith(" Итог: записано"), qPrintable(lines.last()));
    // The table names the record.
    QVERIFY2(run.out.contains(QRegularExpression("\n5\tзаписано\tlogs/\\d{8}-\\d{6}-\\d{3}-cabinet-05\\.log\n")),
             qPrintable(run.out));
}

// --collector-refuse 1 makes one block be refused once, seen as "Повтор блока 0x0001: отказ, 1 из
// 10". The update must still write all three blocks and start once.
void TestFlashCli::aCollectorUpdateWritesEveryBlockAndItsRecord()
{
    const QString report = work_->filePath("kernels.txt");
    CliRun run;
    {
        SimProcess sim({"--report-ms", "200", "--collector-refuse", "1", "--kernel-report", report});
        const QString path = sim.path();
        QVERIFY2(path.startsWith("/dev/"), qPrintable(path));
        run = runCli(path, {"flash-collector", "fwimg.col", "--yes"}, work_->path());
        sim.stop();
    }
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.out.contains("\nЗапись..\nПовтор блока 0x0001: отказ, 1 из 10.\n" + success + "\n"), qPrintable(run.out));
    QCOMPARE(kernelReport(report).value("collector"),
             "collector blocks=" + blocksDigest(imageBlocks("fwimg.col")) + " starts=1");
    const QStringList texts = records(work_->path());
    QCOMPARE(texts.size(), 1);
    QCOMPARE(count(texts.first(), " Повтор блока 0x0001: отказ, 1 из 10\r\n"), 1);
    // "записан" followed by CRLF matches the three block lines only; "Итог: записано" ends in
    // another letter.
    QCOMPARE(count(texts.first(), "записан\r\n"), 3);
    QVERIFY(texts.first().endsWith(" Итог: записано\r\n"));
}

// Needs root: the case is skipped when the small file system cannot be mounted.
void TestFlashCli::aRecordTheDiskRefusesIsReportedAndTheUpdateGoesOn()
{
    const QString small = work_->filePath("small");
    QVERIFY(QDir().mkpath(small));
    SmallFileSystem fs(small);
    if (!fs.mounted())
        QSKIP("mounting a small file system needs root");
    // The images are copied before the fill, so the CLI, run inside small, can read them but has
    // no room for a logs file.
    for (const char *name : {"fwimg.main", "fwimg.ind"})
        QVERIFY(QFile::copy(work_->filePath(name), QDir(small).filePath(name)));
    QVERIFY(fs.fill());

    const QString report = work_->filePath("kernels.txt");
    CliRun run;
    {
        SimProcess sim({"--report-ms", "200", "--cabinets", "5", "--kernel-report", report});
        const QString path = sim.path();
        QVERIFY2(path.startsWith("/dev/"), qPrintable(path));
        run = runCli(path, {"flash-cabinets", "--main", "fwimg.main", "--ind", "fwimg.ind", "--address", "5", "--yes"},
                     small);
        sim.stop();
    }
    const QString said = run.out + "\n--- stderr:\n" + run.err;
    // The firmware went in whole; the missing record decides the exit code.
    QCOMPARE(kernelReport(report).value("cabinet 5"), cabinetWritten(5));
    QVERIFY2(run.out.contains("\n" + success + "\n"), qPrintable(said));
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.out.contains(QRegularExpression("\nНе удалось записать файл logs[^\n]*\n  Журнал обновления неполон; "
                                                 "запись ПО продолжается.\n")),
             qPrintable(said));
    QVERIFY2(run.err.contains(QRegularExpression("incubator-cli: Не удалось записать файл logs")), qPrintable(said));
}

// "y" and "да" accept; "n" and an empty line refuse, as the prompt's default is N.
void TestFlashCli::aPersonAtTheTerminalIsAsked_data()
{
    QTest::addColumn<QByteArray>("typed");
    QTest::addColumn<int>("exitCode");
    QTest::newRow("y writes") << QByteArray("y\n") << 0;
    QTest::newRow("да writes") << QByteArray("да\n") << 0;
    QTest::newRow("n refuses") << QByteArray("n\n") << 1;
    QTest::newRow("an empty line refuses") << QByteArray("\n") << 1;
}

void TestFlashCli::aPersonAtTheTerminalIsAsked()
{
    QFETCH(QByteArray, typed);
    QFETCH(int, exitCode);
    // The tool's stdin is a terminal on which the answer has been typed.
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    QVERIFY(master >= 0);
    // Closes the master when the case ends, also when a QVERIFY returns early.
    const auto closeMaster = qScopeGuard([master] { ::close(master); });
    // grantpt and unlockpt must both succeed before the slave side can be opened.
    QVERIFY(::grantpt(master) == 0 && ::unlockpt(master) == 0);
    // ptsname returns a static buffer, so the name is copied before anything else can overwrite
    // it.
    const QByteArray slavePath = ::ptsname(master);
    // The answer is typed before the tool starts and waits on the terminal until the prompt reads
    // it.
    QCOMPARE(::write(master, typed.constData(), size_t(typed.size())), ssize_t(typed.size()));

    const QString report = work_->filePath("kernels.txt");
    CliRun run;
    {
        SimProcess sim({"--report-ms", "200", "--cabinets", "5", "--kernel-report", report});
        const QString path = sim.path();
        QVERIFY2(path.startsWith("/dev/"), qPrintable(path));
        run = runCliArguments({"--port", path, "flash-cabinets", "--main", "fwimg.main", "--ind", "fwimg.ind",
                               "--address", "5"},
                              work_->path(), [slavePath] {
                                  // Put the terminal's slave side on descriptor 0 for the CLI; if
                                  // it cannot be opened, descriptor 0 stays as it was.
                                  const int slave = ::open(slavePath.constData(), O_RDWR | O_NOCTTY);
                                  if (slave >= 0)
                                      ::dup2(slave, 0);
                              });
        sim.stop();
    }
    QVERIFY2(run.exitCode == exitCode, qPrintable(run.out + "\n--- stderr:\n" + run.err));
    // The prompt goes to stderr whatever the answer.
    QVERIFY2(run.err.contains("Записать? [y/N] "), qPrintable(run.err));
    QCOMPARE(kernelReport(report).value("cabinet 5"), exitCode == 0 ? cabinetWritten(5) : cabinetUntouched(5));
}

// A main with no GUI application object; the tests only need the event loop.
QTEST_GUILESS_MAIN(TestFlashCli)
#include "test_flash_cli.moc"
