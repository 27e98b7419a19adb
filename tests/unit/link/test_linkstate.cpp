/*
 * Drives a Link over a fake port and checks how it opens, closes, reopens and frames requests.
 * Each test gets a fresh FakePortState and ScriptedOperator from init and opens the link with
 * short timings. It then feeds bytes or failure flags into the shared port state and checks what
 * the link wrote, its state and the operator's status. Requests such as cardClick process events
 * while they wait, so single-shot timers set up before a request are how a test acts in the middle
 * of it. cleanup destroys the link before init replaces the objects it refers to.
 */
#include <QSignalSpy>
#include <QtTest>

#include "link/link.h"
#include "link/operatorui.h"
#include "support/fakeport.h"

namespace {

// Timings short enough that a reply time-out (150 ms) and several silence reopens (400 ms each)
// fit inside one QTRY wait.
LinkTimings fastTimings()
{
    LinkTimings t;
    t.pumpMs = 1;
    t.replyMs = 150;
    t.silenceMs = 400;   // longer than a reply, as in the field
    t.gsmPanelMs = 150;
    return t;
}

// Two of these go before and two after every request, as the framing test checks.
const QByteArray resetPair("\x88\xE1", 2);
// The collector's bus word 320, then cmdAuto.
const QByteArray autoMode = QByteArray::fromHex("80CA81E1");
// The exact bytes cardClick writes; answerCard replies only to a write equal to them.
const QByteArray cardPair("\x95\xE1", 2);

// Answers every cardClick request with the given reply lines.
void answerCard(FakePortState &port, const QByteArray &reply)
{
    // The reply is captured by value so the callback outlives the caller's argument; an empty
    // reply appends nothing, which is how the silence row gets no answer.
    port.onWrite = [reply](FakePortState &s, const QByteArray &bytes) {
        if (bytes == cardPair)
            s.incoming += reply;
    };
}

}  // namespace

class TestLinkState : public QObject
{
    Q_OBJECT
private:
    // Shared with the port factory, so the test and the link read and change the same counters and
    // buffers.
    std::shared_ptr<FakePortState> port;
    std::unique_ptr<ScriptedOperator> ui;
    std::unique_ptr<Link> link;
    // One directory for the whole test object, so every openLink reuses the same log path.
    QTemporaryDir dir;

    // Returns only once the link is Open; otherwise QTRY fails the test after its default wait.
    void openLink(LinkTimings t = fastTimings())
    {
        link = std::make_unique<Link>(fakePortFactory(port), *ui, t);
        link->setMeasurementLogPath(dir.filePath("incubator.bin"));
        link->setPort("/dev/ttyX", "COM7");
        link->startPump();
        QTRY_COMPARE(link->state(), Link::Open);
    }

private slots:
    // Fresh state for each test, so opens, closes and purges start at zero and the exact counts
    // compared below hold.
    void init()
    {
        port = std::make_shared<FakePortState>();
        ui = std::make_unique<ScriptedOperator>();
    }
    // The link keeps a reference to *ui, so it must be destroyed before init replaces ui.
    void cleanup() { link.reset(); }

    // No pump is started, so each tick() is exactly one open attempt: two failed ticks give opens
    // == 2, and the third succeeds. The status names the display name, not the path.
    void aPortThatCannotBeOpenedIsRetriedEveryTick()
    {
        port->openSucceeds = false;
        link = std::make_unique<Link>(fakePortFactory(port), *ui, fastTimings());
        link->setPort("offline", "Автономный режим");
        link->tick();
        link->tick();
        QCOMPARE(ui->status, QString("Невозможно открыть порт Автономный режим"));
        QCOMPARE(link->state(), Link::Closed);
        QCOMPARE(port->opens, 2);
        port->openSucceeds = true;
        link->tick();
        QCOMPARE(link->state(), Link::Open);
    }

    // The port opened but was closed again because configuring it failed.
    void refusedSettingsCloseThePortAndSaySo()
    {
        port->configureSucceeds = false;
        link = std::make_unique<Link>(fakePortFactory(port), *ui, fastTimings());
        link->setPort("/dev/ttyX", "COM7");
        link->tick();
        QCOMPARE(ui->status, QString("Невозможно настроить порт COM7 на 460800 bps"));
        QCOMPARE(link->state(), Link::Closed);
        QVERIFY(!port->isOpen);
    }

    // The log file exists as soon as the port opens, before any frame arrives.
    void aSuccessfulOpenShowsTheBaudRateAndCreatesTheMeasurementLog()
    {
        openLink();
        QCOMPARE(ui->status, QString("COM7: 460800 bps"));
        QCOMPARE(port->openedPath, QString("/dev/ttyX"));
        QVERIFY(QFile::exists(dir.filePath("incubator.bin")));
        QVERIFY(link->replyTimerRunning());
    }

    // A read failure closes the port once and shows the configure message; the pump reopens it
    // once reads work again, making two opens.
    void aFailedReadClosesThePortAndItReopensWhenTheDeviceIsBack()
    {
        openLink();
        port->readFails = true;
        QTRY_COMPARE(link->state(), Link::Closed);
        QCOMPARE(ui->status, QString("Невозможно настроить порт COM7 на 460800 bps"));
        QCOMPARE(port->closes, 1);
        port->readFails = false;
        QTRY_COMPARE(link->state(), Link::Open);
        QCOMPARE(port->opens, 2);
    }

    // With no incoming data, at least two silence periods pass before opens reaches 3.
    void silenceMakesTheLinkWaitAndReopenAgainAndAgain()
    {
        openLink();
        QTRY_VERIFY(port->opens >= 3);
        QVERIFY(ui->statusHistory.contains("Ожидание..."));
    }

    void linesKeepTheSilenceWatchdogQuiet()
    {
        openLink();
        for (int i = 0; i < 30; ++i) {
            port->incoming += "%S1\r\n";
            QTest::qWait(20);
        }
        QCOMPARE(port->opens, 1);
    }

    // While held, the waiting bytes stay unread for 1000 ms and nothing is reopened; once
    // released, the pump consumes them.
    void aHeldPortIsNeitherReadNorReopened()
    {
        openLink();
        link->setPortHeld(true);
        port->incoming = "%A\r\n";
        QTest::qWait(1000);   // more than two silence periods
        QCOMPARE(port->incoming, QByteArray("%A\r\n"));
        QCOMPARE(port->opens, 1);
        link->setPortHeld(false);
        QTRY_VERIFY(port->incoming.isEmpty());
    }

    // A request kept alive by GSM chatter (which is no line) outlasts the
    // silence interval: the port is not reopened under it, but after it.
    void silenceDoesNotReopenThePortUnderARunningExchange()
    {
        openLink();
        QTimer chatter;
        connect(&chatter, &QTimer::timeout, [this] { port->incoming += "\x03\x04"; });
        chatter.start(20);
        int closesDuringExchange = -1;
        int chatterSeen = 0;
        // Counts only the edges where talking becomes true.
        connect(link.get(), &Link::gsmTalkingChanged, [&](bool talking) { chatterSeen += talking; });
        link->exchanges().run([&] {
            // More than two silence periods inside one exchange.
            const QDeadlineTimer until(1000);
            link->waitUntil([&] { return until.hasExpired(); });
            closesDuringExchange = port->closes;
        });
        chatter.stop();
        QVERIFY(chatterSeen > 0);
        QCOMPARE(closesDuringExchange, 0);
        // Once the exchange ends, the chatter has stopped and no lines arrive, so silence reopens
        // the port.
        QTRY_VERIFY(port->opens >= 2);
    }

    void reopenLinkWaitsUntilThePortIsOpenAgain()
    {
        openLink();
        // reopenLink blocks until the port is open again, so the state is compared without QTRY.
        link->reopenLink();
        QCOMPARE(link->state(), Link::Open);
        QCOMPARE(port->opens, 2);
        QVERIFY(ui->statusHistory.contains("Ожидание..."));
    }

    void requestsAreFramedByResetsAndAnsweredByTheReply_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("result");
        QTest::newRow("acknowledged") << QByteArray("%A\r\n") << true;
        QTest::newRow("refused") << QByteArray("%N\r\n") << false;
        QTest::newRow("refusal and acknowledgement in one wait") << QByteArray("%N\r\n%A\r\n") << true;
        QTest::newRow("silence") << QByteArray() << false;
        // A blank before the line end makes the line no acknowledgement, so the request times out.
        QTest::newRow("acknowledgement with a blank is no reply") << QByteArray("%A \r\n") << false;
    }

    void requestsAreFramedByResetsAndAnsweredByTheReply()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, result);
        openLink();
        answerCard(*port, reply);
        port->written.clear();
        QCOMPARE(link->cardClick(), result);
        // Whatever the reply, including silence, the written bytes are two resets, the request and
        // two resets: ten bytes in all.
        QCOMPARE(port->written.toHex(' '), (resetPair + resetPair + cardPair + resetPair + resetPair).toHex(' '));
        // Both flags are cleared once the request ends, whatever the answer was.
        QVERIFY(!link->ackFlag());
        QVERIFY(!link->nakFlag());
    }

    // The acknowledgement arrives before the request and no reply is scripted, so cardClick gets
    // no answer and returns false although ackFlag was set.
    void anAcknowledgementBeforeTheExchangeDoesNotCount()
    {
        openLink();
        port->incoming = "%A\r\n";
        QTRY_VERIFY(link->ackFlag());
        QVERIFY(!link->cardClick());
    }

    void aRequestWaitsWhileTheCollectorTalksToItsGsmModule()
    {
        // Long panel and silence times, so only the end marker can end the talking.
        LinkTimings t = fastTimings();
        t.gsmPanelMs = 60000;
        t.silenceMs = 60000;
        openLink(t);
        answerCard(*port, "%A\r\n");
        port->incoming = "\x03\r\n";   // a marker stays in the line, so it is ended
        QTRY_VERIFY(link->gsmTalking());
        port->written.clear();
        // Fires during cardClick's wait: nothing, not even a reset, has been written yet; the end
        // marker then lets the request go on.
        QTimer::singleShot(300, this, [&] {
            QVERIFY(port->written.isEmpty());   // nothing sent while the panel shows
            port->incoming += "\x04\r\n";
        });
        QVERIFY(link->cardClick());
        QVERIFY(!link->gsmTalking());
    }

    // Here the panel keeps the default 150 ms and no end marker comes, so the panel times out and
    // the waiting cardClick proceeds.
    void theGsmPanelHidesAfterItsTimeAndWaitingRequestsGoOn()
    {
        LinkTimings t = fastTimings();
        t.silenceMs = 60000;
        openLink(t);
        answerCard(*port, "%A\r\n");
        port->incoming = "\x03\r\n";   // a marker stays in the line, so it is ended
        QTRY_VERIFY(link->gsmTalking());
        QVERIFY(link->cardClick());
        QVERIFY(!link->gsmTalking());
    }

    void aFrameIsWrittenToTheMeasurementLogWhileRecording()
    {
        openLink();
        link->setRecordingFrames(true);
        QSignalSpy frames(link.get(), &Link::frameReceived);
        QByteArray f("\xAAW");
        f.append("0123456789AB");
        port->incoming = f + "\r\n";
        QTRY_COMPARE(frames.count(), 1);
        // Destroying the link closes the log, so its contents are on disk before they are read.
        link.reset();   // closes the log
        QFile log(dir.filePath("incubator.bin"));
        QVERIFY(log.open(QIODevice::ReadOnly));
        // Only the 12 characters after the two leading bytes are logged, without the line end.
        QCOMPARE(log.readAll(), QByteArray("0123456789AB"));
    }

    // The first open purges once; flushPort adds neither a purge nor an input discard; the reopen
    // adds the second purge.
    void bothDirectionsArePurgedOnlyWhenThePortOpens()
    {
        openLink();
        QCOMPARE(port->purges, 1);
        link->flushPort();
        link->reopenLink();
        QCOMPARE(port->purges, 2);
        QCOMPARE(port->inputDiscards, 0);
    }

    void aPartLineLeftFromBeforeAReopenDoesNotSwallowTheReply()
    {
        openLink();
        // A line with no line end stays pending in the protocol.
        port->incoming = "%BOX: 3,";   // cut off by the reopen
        QTRY_COMPARE(link->protocol().pendingLine(), QByteArray("%BOX: 3,"));
        link->reopenLink();
        answerCard(*port, "%A\r\n");
        // If the old part line were kept, the reply would join it into a single longer line and
        // the acknowledgement would not be seen.
        QVERIFY(link->cardClick());
    }

    void autoModeThatCannotBeDeliveredIsSentFirstAtTheNextOpen_data()
    {
        QTest::addColumn<bool>("portOpen");
        QTest::addColumn<bool>("flushWorks");
        QTest::addColumn<bool>("owed");
        // Auto mode is owed only when it was not delivered: the port was closed or the driver
        // could not send it.
        QTest::newRow("delivered: nothing owed") << true << true << false;
        QTest::newRow("the port is closed") << false << true << true;
        QTest::newRow("the driver cannot send") << true << false << true;
    }

    void autoModeThatCannotBeDeliveredIsSentFirstAtTheNextOpen()
    {
        QFETCH(bool, portOpen);
        QFETCH(bool, flushWorks);
        QFETCH(bool, owed);
        openLink();
        if (!portOpen) {
            // Failing reads close the port, and failing opens keep it closed while sendAutoMode
            // runs.
            port->readFails = true;
            QTRY_COMPARE(link->state(), Link::Closed);
            port->openSucceeds = false;
        }
        port->flushSucceeds = flushWorks;

        link->sendAutoMode();
        QCOMPARE(link->autoModeOwed(), owed);

        // The port comes back.
        port->readFails = false;
        port->openSucceeds = true;
        port->flushSucceeds = true;
        // With the port still open, a reopen is forced so that any owed bytes get a new open to go
        // out on.
        if (portOpen)
            link->reopenLink();
        QTRY_COMPARE(link->state(), Link::Open);
        // Written once when asked (unless the port was closed), and once more
        // when it was owed, as the first bytes of the new open.
        QCOMPARE(port->written.count(autoMode), int(portOpen) + int(owed));
        if (owed)
            QVERIFY(port->written.endsWith(autoMode));
        QVERIFY(!link->autoModeOwed());
        // The log entry appears only when an owed auto mode was delivered at reopen.
        QCOMPARE(ui->log.contains(QStringLiteral("Сборщик возвращен в режим \"Авто\".")), owed);
    }

    void closingEndsEveryWait()
    {
        LinkTimings t = fastTimings();
        t.replyMs = 60000;
        openLink(t);
        // A reply would take a minute; closing after 50 ms must end the wait, so cardClick returns
        // false soon.
        QTimer::singleShot(50, this, [&] { link->setClosing(); });
        QVERIFY(!link->cardClick());
    }
};

QTEST_GUILESS_MAIN(TestLinkState)
#include "test_linkstate.moc"
