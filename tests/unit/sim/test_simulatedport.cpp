/*
 * Exercises SimulatedPort, a SerialPort that talks to an in-process Collector instead of a device.
 * Written bytes are queued and reach the collector only from the event loop or a flush; the
 * collector's answers are read back without blocking; and LineTimings chooses between instant
 * delivery and pacing at a line speed. Only paths starting with "sim:" open, one port at a time
 * holds a collector, and either side can be marked disconnected. The last test checks the factory
 * that picks a port by path, and the demonstration collector behind demoPortPath.
 */
#include <QtTest>

#include "sim/collector.h"
#include "sim/portfactory.h"
#include "sim/simulatedport.h"
#include "simfixture.h"

namespace {

// Drains what is readable right now in 64-byte chunks, stopping on 0 (nothing pending) or -1 (not
// open or disconnected), so it never waits for more.
QByteArray readAll(SerialPort &port)
{
    QByteArray all;
    char buffer[64];
    qint64 n;
    while ((n = port.read(buffer, sizeof buffer)) > 0)
        all.append(buffer, n);
    return all;
}

}  // namespace

class TestSimulatedPort : public QObject
{
    Q_OBJECT
private slots:
    void opensOnlySimulatorPaths_data();
    void opensOnlySimulatorPaths();
    void writesReachTheCollectorFromTheEventLoopOrAFlush();
    void readTakesAtMostWhatWasAskedAndNeverBlocks();
    void anUnpluggedPortFailsUntilPluggedBackIn();
    void collectorStateSurvivesACloseAndReopen();
    void onlyOnePortHoldsTheCollector();
    void pacedTransferArrivesWholeAndInOrder();
    void onTheLineAFlushWaitsUntilEverythingHasLeft();
    void aPurgeDropsWhatHasNotLeftAndADiscardOfInputNothingWritten_data();
    void aPurgeDropsWhatHasNotLeftAndADiscardOfInputNothingWritten();
    void factoryServesTheDemonstrationCollector();
};

void TestSimulatedPort::opensOnlySimulatorPaths_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("opens");
    QTest::newRow("the demonstration path") << "sim:demo" << true;
    QTest::newRow("any sim: path") << "sim:bench" << true;
    QTest::newRow("a serial device") << "/dev/ttyS0" << false;
    QTest::newRow("offline") << "offline" << false;
    QTest::newRow("empty") << "" << false;
}

void TestSimulatedPort::opensOnlySimulatorPaths()
{
    QFETCH(QString, path);
    QFETCH(bool, opens);
    Collector collector(CollectorConfig::quiet());
    SimulatedPort port(&collector);
    QCOMPARE(port.open(path), opens);
    QCOMPARE(port.isOpen(), opens);
    // A refused open leaves an error text for the caller.
    if (!opens)
        QVERIFY(!port.errorText().isEmpty());
}

void TestSimulatedPort::writesReachTheCollectorFromTheEventLoopOrAFlush()
{
    Collector collector(CollectorConfig::quiet());
    // LineTimings::instant() removes pacing, so written bytes are delivered as soon as the event
    // loop or a flush lets them go.
    SimulatedPort port(&collector, LineTimings::instant());
    QVERIFY(port.open(QStringLiteral("sim:test")));
    QVERIFY(port.configure(460800));
    QCOMPARE(port.baudRate(), 460800);

    // write accepts all six bytes at once and returns their count.
    QCOMPARE(port.write(hexBytes("88 E1 88 E1 95 E1")), qint64(6));
    // Not inside write(): the answer cannot be there before the request left.
    QVERIFY(collector.log().isEmpty());
    QCOMPARE(readAll(port), QByteArray());
    // A flush waits until the bytes have left, as a real port's does.
    QVERIFY(port.flush());
    // These six bytes make three entries in the collector's log.
    QCOMPARE(collector.log().size(), 3);

    QByteArray got;
    // QTRY_VERIFY re-evaluates the expression while running the event loop, and got keeps what
    // each attempt read, so the answer may arrive in pieces.
    QTRY_VERIFY((got += readAll(port)).size() >= 4);
    QCOMPARE(got, QByteArray("%A\r\n"));
    // Reading the answer adds nothing to the log.
    QCOMPARE(collector.log().size(), 3);
}

void TestSimulatedPort::readTakesAtMostWhatWasAskedAndNeverBlocks()
{
    SimFixture sim;
    SimulatedPort port(&sim.collector, LineTimings::instant());
    char buffer[8] = {};
    // read gives -1 before open; once the port is open, 0 means nothing to read rather than an
    // error.
    QCOMPARE(port.read(buffer, sizeof buffer), qint64(-1));  // not open
    QVERIFY(port.open(QStringLiteral("sim:test")));
    QCOMPARE(port.read(buffer, sizeof buffer), qint64(0));

    // sendLine appends CR LF, as the reads of "%CARD:1" show.
    sim.collector.sendLine("%CARD:1");
    // A read of 3 takes exactly 3 bytes and leaves the rest for the next read.
    QCOMPARE(port.read(buffer, 3), qint64(3));
    QCOMPARE(QByteArray(buffer, 3), QByteArray("%CA"));
    QCOMPARE(readAll(port), QByteArray("RD:1\r\n"));

    sim.collector.sendLine("%RULE:1");
    // purge also drops input that has arrived but has not been read.
    port.purge();
    QCOMPARE(port.read(buffer, sizeof buffer), qint64(0));
}

void TestSimulatedPort::anUnpluggedPortFailsUntilPluggedBackIn()
{
    SimFixture sim;
    SimulatedPort port(&sim.collector);
    QVERIFY(port.open(QStringLiteral("sim:test")));
    char buffer[8];

    // A port-side disconnect makes read and write return -1 and flush return false, and open keeps
    // failing after a close until it is cleared.
    port.setDisconnected(true);
    QCOMPARE(port.read(buffer, sizeof buffer), qint64(-1));
    QCOMPARE(port.write(hexBytes("88 E1")), qint64(-1));
    QVERIFY(!port.flush());
    port.close();
    QVERIFY(!port.open(QStringLiteral("sim:test")));
    port.setDisconnected(false);
    QVERIFY(port.open(QStringLiteral("sim:test")));

    // The cable can also be pulled on the collector's side, for every port.
    sim.collector.setDisconnected(true);
    // A collector-side disconnect also fails a port that is already open.
    QCOMPARE(port.read(buffer, sizeof buffer), qint64(-1));
    port.close();
    SimulatedPort other(&sim.collector);
    // While the collector is disconnected, no port can open it.
    QVERIFY(!other.open(QStringLiteral("sim:test")));
    sim.collector.setDisconnected(false);
    QVERIFY(other.open(QStringLiteral("sim:test")));
    // Nothing from before the disconnect is left to read.
    QCOMPARE(other.read(buffer, sizeof buffer), qint64(0));
}

void TestSimulatedPort::collectorStateSurvivesACloseAndReopen()
{
    CollectorConfig config = CollectorConfig::quiet();
    // Cabinet 5 starts with flags 0x05.
    config.cabinets = {{5, 0x05}};
    Collector collector(config);
    {
        SimulatedPort port(&collector, LineTimings::instant());
        QVERIFY(port.open(QStringLiteral("sim:test")));
        port.write(hexBytes("88 E1 88 E1 85 A0 9F A3 83 A2 97 E1"));  // cabinet 5, temporary control on
        QByteArray got;
        QTRY_VERIFY((got += readAll(port)).size() >= 4);
        QCOMPARE(got, QByteArray("%A\r\n"));
    }
    // The first port was destroyed at the end of the block, which released the collector for this
    // one.
    SimulatedPort port(&collector, LineTimings::instant());
    QVERIFY(port.open(QStringLiteral("sim:test")));
    collector.sendReportCycle();
    // Cabinet 5 now reports 13: the configured 0x05 plus the 0x08 bit that the last test counts as
    // temporary control.
    QCOMPARE(readAll(port), QByteArray("%BOX: 0,0\r\n%BOX: 5,13\r\n%BOX: 64,0\r\n"));
}

void TestSimulatedPort::onlyOnePortHoldsTheCollector()
{
    Collector collector(CollectorConfig::quiet());
    SimulatedPort first(&collector);
    SimulatedPort second(&collector);
    QVERIFY(first.open(QStringLiteral("sim:test")));
    // A second port cannot open a collector another port holds; close releases it.
    QVERIFY(!second.open(QStringLiteral("sim:test")));
    first.close();
    QVERIFY(second.open(QStringLiteral("sim:test")));
}

void TestSimulatedPort::pacedTransferArrivesWholeAndInOrder()
{
    SimFixture sim;
    // Default LineTimings pace the transfer, so the 4000 bytes arrive over several turns of the
    // event loop.
    SimulatedPort port(&sim.collector, LineTimings());
    QVERIFY(port.open(QStringLiteral("sim:test")));
    QByteArray block;
    // Byte values cycle through 0 to 250, so a lost, doubled or reordered byte changes the
    // comparison.
    for (int i = 0; i < 4000; ++i)
        block.append(char(i % 251));
    sim.collector.sendBytes(block);
    port.write(hexBytes("88 E1 95 E1"));
    QByteArray got;
    // got accumulates across retries; the 20-second timeout allows for the paced line.
    QTRY_VERIFY_WITH_TIMEOUT((got += readAll(port)).size() >= block.size() + 4, 20000);
    // The collector's block was queued before the request, so the answer comes after all of it.
    QCOMPARE(got, block + "%A\r\n");
}

void TestSimulatedPort::onTheLineAFlushWaitsUntilEverythingHasLeft()
{
    Collector collector(CollectorConfig::quiet());
    SimulatedPort port(&collector, LineTimings());
    QVERIFY(port.open(QStringLiteral("sim:test")));
    QByteArray resets;
    for (int i = 0; i < 2000; ++i)
        resets += hexBytes("88 E1");
    port.write(resets);
    // Right after write, nothing has left yet, so all 4000 bytes are still queued.
    QCOMPARE(port.queuedForDevice(), resets.size());
    // flush returns only once the queue has emptied.
    QVERIFY(port.flush());
    QCOMPARE(port.queuedForDevice(), 0);
    // Everything has left; the collector takes it at its next look.
    QTRY_COMPARE(collector.log().size(), 2000);
}

void TestSimulatedPort::aPurgeDropsWhatHasNotLeftAndADiscardOfInputNothingWritten_data()
{
    QTest::addColumn<bool>("purgeBoth");
    QTest::newRow("a purge of both directions loses what is still queued") << true;
    QTest::newRow("discarding the input loses nothing written") << false;
}

void TestSimulatedPort::aPurgeDropsWhatHasNotLeftAndADiscardOfInputNothingWritten()
{
    QFETCH(bool, purgeBoth);
    Collector collector(CollectorConfig::quiet());
    SimulatedPort port(&collector, LineTimings());
    QVERIFY(port.open(QStringLiteral("sim:test")));
    constexpr int count = 2000;   // about 90 ms on the line
    QByteArray resets;
    for (int i = 0; i < count; ++i)
        resets += hexBytes("88 E1");
    port.write(resets);
    // Part of it is on its way, part still queued.
    QTRY_VERIFY(port.queuedForDevice() < resets.size());
    // This is checked right after some bytes have left, so the purge or discard below happens
    // while bytes are still queued.
    QVERIFY(port.queuedForDevice() > 0);
    // purge clears both directions; discardInput clears only what has been received.
    if (purgeBoth)
        port.purge();
    else
        port.discardInput();

    // The card question after it is answered once everything before it arrived.
    port.write(hexBytes("95 E1"));
    // The flush makes sure the final request has left before the test waits for its answer.
    QVERIFY(port.flush());
    QByteArray got;
    QTRY_VERIFY((got += readAll(port)).contains("%A\r\n"));
    // The final request makes one log entry of its own, so it is subtracted to count the resets
    // that arrived.
    const qsizetype arrived = collector.log().size() - 1;
    if (purgeBoth) {
        // After a purge, the bytes already on their way arrive but the queued ones are lost, so
        // some but not all of the 2000 appear.
        QVERIFY(arrived > 0);
        QVERIFY(arrived < count);
    } else {
        // Discarding input leaves the output queue alone, so every reset arrives.
        QCOMPARE(arrived, count);
    }
}

void TestSimulatedPort::factoryServesTheDemonstrationCollector()
{
    // The factory maps a path to a port; for a device path the port fails to open when that device
    // does not exist.
    const PortFactory factory = simulatorAwarePortFactory();
    auto real = factory(QStringLiteral("/dev/no-such-serial-port"));
    QVERIFY(!real->open(QStringLiteral("/dev/no-such-serial-port")));

    // demoPortPath gets a port that opens and answers like a simulated one; demoCollector()
    // supplies the configuration checked below.
    auto port = factory(QString::fromLatin1(demoPortPath));
    QVERIFY(port->open(QString::fromLatin1(demoPortPath)));
    port->write(hexBytes("88 E1 88 E1 95 E1"));
    QByteArray got;
    // A longer timeout than in the other tests, since no instant timings are set here.
    QTRY_VERIFY_WITH_TIMEOUT((got += readAll(*port)).contains("%A\r\n"), 10000);
    // The demonstration shows a realistic mix on the thirty visible cells: some
    // monitored, some under temporary control, at least one in alarm.
    const CollectorConfig &demo = demoCollector().config();
    int alarms = 0, temporaries = 0, monitoredCount = 0;
    for (auto it = demo.cabinets.cbegin(); it != demo.cabinets.cend(); ++it) {
        QVERIFY(it.key() >= 1 && it.key() <= 30);
        // An alarm is counted where the low two flag bits equal 2; the 0x08 and 0x04 bits are
        // counted as temporary control and monitoring.
        alarms += (it.value() & 0x03) == 0x02;
        temporaries += (it.value() & 0x08) != 0;
        monitoredCount += (it.value() & 0x04) != 0;
    }
    QVERIFY(alarms >= 1 && temporaries >= 1 && monitoredCount >= 1);
    // clockOffsetMs must also be nonzero.
    QVERIFY(demo.cardPresent && demo.taskPresent && demo.clockOffsetMs && demo.gsmChatter);
}

// The QTRY_ macros need an event loop; QTEST_GUILESS_MAIN supplies a QCoreApplication without a
// GUI.
QTEST_GUILESS_MAIN(TestSimulatedPort)
#include "test_simulatedport.moc"
