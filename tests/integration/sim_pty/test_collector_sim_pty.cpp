// Runs the collector-sim tool and talks to it through the program's real
// serial port code on the pseudo-terminal it prints.
#include <QtTest>

#include "link/qtserialport.h"
#include "link/wire.h"
#include "support/simprocess.h"

namespace {

// Sends a request the way the program does and waits for one of the replies.
QByteArray exchange(QtSerialPortAdapter &port, const QByteArray &request, int waitMs = 20000)
{
    // The request is flushed before any reading starts, so the wait below measures only the
    // collector's answer.
    port.write(request);
    port.flush();
    QByteArray received;
    char buffer[4096];
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < waitMs) {
        const qint64 n = port.read(buffer, sizeof buffer);
        // This text equals neither expected reply, so a comparison fails and shows why.
        if (n < 0)
            return "read failed";
        received.append(buffer, n);
        // The whole accumulated buffer is split again on every pass. A reply that arrives across
        // several reads is therefore found once its line is complete. Other lines, such as
        // periodic reports, are passed over.
        for (const QByteArray &line : received.split('\n')) {
            const QByteArray text = line.trimmed();
            if (text == "%A" || text == "%N")
                return text;
        }
        // Lets events run and spaces out the polls; the loop ends only on a reply, a read error or
        // the deadline.
        QTest::qWait(10);
    }
    return "no reply";
}

// The clock question; the card command would send the collector into its
// boot kernel.
QByteArray clockRequest()
{
    return wire::command(8) + wire::command(8) + wire::command(7);
}

// The argument is one byte, the cabinet number. A bad request keeps that byte but carries the
// checksum computed over "x" instead, so the pair no longer belongs together.
QByteArray temporaryControlRequest(quint8 cabinet, bool goodChecksum)
{
    const QByteArray argument(1, char(cabinet));
    QByteArray checksum = wire::checksumPairs(argument);
    if (!goodChecksum)
        checksum = wire::checksumPairs("x");
    return wire::command(8) + wire::command(8) + wire::dataBytes(argument) + checksum + wire::command(23);
}

}  // namespace

class TestCollectorSimPty : public QObject
{
    Q_OBJECT
private slots:
    void answersThroughTheRealSerialPortAcrossAReopen();
    void faultSwitchesOnTheCommandLine_data();
    void faultSwitchesOnTheCommandLine();
    void endsCleanlyOnSigterm();
};

void TestCollectorSimPty::answersThroughTheRealSerialPortAcrossAReopen()
{
    // A short report interval fills the terminal with reports between rounds, which the reopen and
    // purge must cope with.
    SimProcess sim({QStringLiteral("--report-ms"), QStringLiteral("50")});
    const QString path = sim.path();
    QVERIFY2(path.startsWith(QLatin1String("/dev/")), qPrintable(path));

    // The second round checks that closing the port and opening the same terminal again still
    // gives a working line.
    for (int round = 0; round < 2; ++round) {
        QtSerialPortAdapter port;
        QVERIFY2(port.open(path), qPrintable(port.errorText()));
        QVERIFY(port.configure(460800));
        // Drops reports queued before this open, so they cannot be taken for part of the first
        // reply.
        port.purge();
        QCOMPARE(exchange(port, clockRequest()), QByteArray("%A"));
        QCOMPARE(exchange(port, temporaryControlRequest(1, true)), QByteArray("%A"));
        QCOMPARE(exchange(port, temporaryControlRequest(1, false)), QByteArray("%N"));
        port.close();
        QTest::qWait(200);  // reports keep coming while nobody listens
    }
    // Neither the requests nor the closed port stopped the simulator.
    QCOMPARE(sim.process().state(), QProcess::Running);
}

void TestCollectorSimPty::faultSwitchesOnTheCommandLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("waitMs");
    // 7 is the command code that clockRequest ends with, so refusing it hits the clock question;
    // 21 does not appear there.
    QTest::newRow("a refused clock question gets N") << QStringList{"--refuse", "7"} << QByteArray("%N") << 20000;
    QTest::newRow("another refused command leaves the clock question alone")
        << QStringList{"--refuse", "21", "--no-card", "--no-time", "--gsm-chatter"} << QByteArray("%A") << 20000;
    QTest::newRow("an instant line answers") << QStringList{"--instant"} << QByteArray("%A") << 20000;
    QTest::newRow("a paced line still answers") << QStringList{"--pace"} << QByteArray("%A") << 20000;
    // Waiting longer could only make this case stricter.
    QTest::newRow("a silent collector answers nothing") << QStringList{"--silent"} << QByteArray("no reply") << 1500;
}

void TestCollectorSimPty::faultSwitchesOnTheCommandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, reply);
    QFETCH(int, waitMs);
    // Each row starts its own simulator, so its switches cannot affect another row.
    SimProcess sim(arguments);
    const QString path = sim.path();
    QVERIFY2(path.startsWith(QLatin1String("/dev/")), qPrintable(path));
    QtSerialPortAdapter port;
    QVERIFY2(port.open(path), qPrintable(port.errorText()));
    QVERIFY(port.configure(460800));
    QCOMPARE(exchange(port, clockRequest(), waitMs), reply);
}

void TestCollectorSimPty::endsCleanlyOnSigterm()
{
    SimProcess sim({});
    // Waiting for the path first means the simulator has started and set up its terminal before
    // the signal arrives.
    QVERIFY(!sim.path().isEmpty());
    sim.process().terminate();
    QVERIFY(sim.process().waitForFinished(20000));
    QCOMPARE(sim.process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(sim.process().exitCode(), 0);
}

QTEST_GUILESS_MAIN(TestCollectorSimPty)
#include "test_collector_sim_pty.moc"
