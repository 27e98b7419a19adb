// End to end over a pseudo-terminal: collector-sim reads its input in polls
// and answers after a delay at the line rate, as a real collector does, and
// the program's own port code, sensor service and firmware procedures talk to
// it. Each exchange is repeated, so that a byte lost to a race shows.
#include <QtTest>

#include "firmware/exchangeclock.h"
#include "firmware/firmwareupdate.h"
#include "integration/firmware_sim/firmwaresim.h"
#include "integration/firmware_sim/kernelreportfile.h"
#include "link/link.h"
#include "link/operatorui.h"
#include "link/wire.h"
#include "service/sensorrecord.h"
#include "service/sensorservice.h"
#include "sim/kernels/kernelreport.h"
#include "support/simports.h"

namespace {

// The clock question: answered by a "%TIME:" line and "%A".
const QByteArray clockQuestion = QByteArray::fromHex("87E1");

// Pauses of the sensor exchanges, shorter than the program's but long
// enough for the collector's polls and the answer on the line.
const SensorTimings sensorPauses{50, 100, 50, 300};

struct PtyLink
{
    SimProcess sim;
    QList<SimProcess *> sims{&sim};
    ScriptedOperator ui;
    Link link;

    explicit PtyLink(const QStringList &arguments, const LinkTimings &timings = {})
        : sim(arguments), link(portsWhileRunning(sims), ui, timings)
    {
        link.setMeasurementLogPath(QString());
        link.setPort(sim.path(), QStringLiteral("pty"));
        link.startPump();
    }
    ~PtyLink() { link.setClosing(); }

    bool waitOpen()
    {
        return QTest::qWaitFor([this] { return link.state() == Link::Open; }, 20000);
    }
};

}  // namespace

class TestLinePty : public QObject
{
    Q_OBJECT
private slots:
    void thePortLosesNoByteBetweenFlushAndDiscardingInput();
    void sensorReadsAndWritesAllReachTheSensor();
    void aCabinetBlockRefusedAnywhereIsNamedAndWrittenAgain_data();
    void aCabinetBlockRefusedAnywhereIsNamedAndWrittenAgain();
    void aCollectorBlockRefusedForGoodAnywhereEndsWithoutAStart_data();
    void aCollectorBlockRefusedForGoodAnywhereEndsWithoutAStart();
};

void TestLinePty::thePortLosesNoByteBetweenFlushAndDiscardingInput()
{
    // Quick polls keep the thousand rounds short; the answer waits long
    // enough that it cannot come before the input is discarded.
    SimProcess sim({"--report-ms", "0", "--poll-ms", "5", "--answer-ms", "10"});
    const QString path = sim.path();
    QVERIFY2(path.startsWith("/dev/"), qPrintable(path));
    QtSerialPortAdapter port;
    QVERIFY2(port.open(path), qPrintable(port.errorText()));
    QVERIFY(port.configure(460800));
    port.purge();

    for (int round = 0; round < 1000; ++round) {
        port.write(clockQuestion);
        QVERIFY(port.flush());
        port.discardInput();
        QByteArray got;
        char buffer[256];
        QDeadlineTimer deadline(3000);
        while (!got.contains("%A\r\n") && !deadline.hasExpired()) {
            const qint64 n = port.read(buffer, sizeof buffer);
            QVERIFY(n >= 0);
            got.append(buffer, n);
            if (n == 0)
                QTest::qWait(1);
        }
        if (!got.contains("%A\r\n"))
            QFAIL(qPrintable(QStringLiteral("round %1 of 1000 was never answered").arg(round)));
    }
    QVERIFY(sim.running());
}

void TestLinePty::sensorReadsAndWritesAllReachTheSensor()
{
    PtyLink pty({"--report-ms", "200"});
    QVERIFY(pty.waitOpen());
    SensorService service(pty.link, pty.ui, sensorPauses);

    // The sensor of cabinet 1 answers what is sent to every device.
    QList<int> failedReads;
    SensorRecord first;
    for (int i = 0; i < 20; ++i) {
        const SensorService::ReadResult read = service.readRecord(SensorService::broadcastAddress);
        if (read.outcome != SensorService::ReadOutcome::Good)
            failedReads << i;
        else if (i == 0)
            first = read.record;
    }
    QCOMPARE(failedReads, QList<int>());
    QCOMPARE(first.number(), quint16(1));

    QStringList rows = initialSensorRows();
    showRecord(first, rows);
    QList<int> failedWrites;
    for (int i = 0; i < 10; ++i) {
        rows[13] = formatSensorValue(float(i) + 0.5f);
        if (service.writeRecord(1, rows) != SensorService::WriteOutcome::Written) {
            failedWrites << i;
            continue;
        }
        const SensorService::ReadResult back = service.readRecord(1);
        QStringList shown = initialSensorRows();
        showRecord(back.record, shown);
        if (back.outcome != SensorService::ReadOutcome::Good || shown != rows)
            failedWrites << i;
    }
    QCOMPARE(failedWrites, QList<int>());
    QVERIFY(pty.ui.messages.filter("Данные записаны").size() == 10);
    QCOMPARE(pty.ui.messages.size(), 10);
}

void TestLinePty::aCabinetBlockRefusedAnywhereIsNamedAndWrittenAgain_data()
{
    QTest::addColumn<int>("position");
    // Two indicator blocks, then three of the main unit.
    for (int p = 0; p < 5; ++p)
        QTest::addRow("block %d of the update", p) << p;
}

void TestLinePty::aCabinetBlockRefusedAnywhereIsNamedAndWrittenAgain()
{
    QFETCH(int, position);
    const int block = position < 2 ? position : position - 2;
    QTemporaryDir work;
    const QString previous = QDir::currentPath();
    QDir::setCurrent(work.path());
    const auto back = qScopeGuard([&] { QDir::setCurrent(previous); });
    QVERIFY(writeFile("fwimg.main", imageFileOf(mainProgram())));
    QVERIFY(writeFile("fwimg.ind", imageFileOf(indicatorProgram())));
    const QString report = work.filePath("kernels.txt");
    {
        PtyLink pty({"--report-ms", "200", "--cabinet-error", QStringLiteral("5:%1").arg(position), "--kernel-report",
                     report});
        QVERIFY(pty.waitOpen());
        FirmwareUpdate update(pty.link, pty.ui);
        update.setConverterSetup(ConverterSetup{work.filePath("no-fwmaker"), work.path(), work.path()});

        QCOMPARE(update.updateCabinets(SensorService::broadcastAddress), FirmwareUpdate::Outcome::Written);

        const QStringList errors = pty.ui.log.filter("Ошибка записи блока");
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors[0].startsWith(QStringLiteral("Ошибка записи блока 0x%1/5A").arg(block, 4, 16, QLatin1Char('0'))),
                 qPrintable(errors[0]));
        QCOMPARE(pty.ui.log.last(), QStringLiteral("  Дождитесь перезапуска программы."));
        pty.sim.stop();
    }
    // The cabinet holds both programs, block for block, and started them once.
    const QByteArray expected = "cabinet 5 main=" + blocksDigest(imageBlocks("fwimg.main"))
                                + " indicator=" + blocksDigest(imageBlocks("fwimg.ind")) + " starts=1";
    QCOMPARE(kernelReport(report).value("cabinet 5"), expected);
}

void TestLinePty::aCollectorBlockRefusedForGoodAnywhereEndsWithoutAStart_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<bool>("forGood");
    for (int p = 0; p < 3; ++p) {
        QTest::addRow("block %d refused once", p) << p << false;
        QTest::addRow("block %d refused every time", p) << p << true;
    }
}

void TestLinePty::aCollectorBlockRefusedForGoodAnywhereEndsWithoutAStart()
{
    QFETCH(int, position);
    QFETCH(bool, forGood);
    QTemporaryDir work;
    const QString previous = QDir::currentPath();
    QDir::setCurrent(work.path());
    const auto back = qScopeGuard([&] { QDir::setCurrent(previous); });
    QVERIFY(writeFile("fwimg.col", imageFileOf(collectorProgram())));
    const QString report = work.filePath("kernels.txt");
    QStringList arguments{"--report-ms", "200", "--kernel-report", report};
    // A block is sent once and repeated up to ten times.
    for (int reception = position; reception < position + (forGood ? 11 : 1); ++reception)
        arguments << "--collector-refuse" << QString::number(reception);
    {
        PtyLink pty(arguments);
        QVERIFY(pty.waitOpen());
        FirmwareUpdate update(pty.link, pty.ui);
        update.setConverterSetup(ConverterSetup{work.filePath("no-fwmaker"), work.path(), work.path()});

        const FirmwareUpdate::Outcome outcome = update.updateCollector();

        if (forGood) {
            QCOMPARE(outcome, FirmwareUpdate::Outcome::Failed);
            QCOMPARE(pty.ui.log.last(), QStringLiteral("Ошибка записи блока 0x%1").arg(position, 4, 16, QLatin1Char('0')));
        } else {
            QCOMPARE(outcome, FirmwareUpdate::Outcome::Written);
            QVERIFY(pty.ui.log.filter("Ошибка").isEmpty());
        }
        pty.sim.stop();
    }
    const QList<QByteArray> blocks = imageBlocks("fwimg.col");
    const QByteArray expected = forGood ? "collector blocks=" + blocksDigest(blocks.mid(0, position)) + " starts=0"
                                        : "collector blocks=" + blocksDigest(blocks) + " starts=1";
    QCOMPARE(kernelReport(report).value("collector"), expected);
}

QTEST_GUILESS_MAIN(TestLinePty)
#include "test_line_pty.moc"
