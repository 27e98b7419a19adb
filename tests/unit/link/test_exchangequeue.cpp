// One exchange with the collector at a time: whoever asks while another runs
// waits its turn; no wait lasts for ever.
#include <QSignalSpy>
#include <QtTest>

#include "link/exchangequeue.h"
#include "link/link.h"
#include "link/operatorui.h"
#include "support/fakeport.h"

namespace {

const QByteArray resetPair("\x88\xE1", 2);
const QByteArray cardPair("\x95\xE1", 2);

LinkTimings fastTimings()
{
    LinkTimings t;
    t.pumpMs = 1;
    t.replyMs = 200;
    t.silenceMs = 60000;
    t.gsmPanelMs = 60000;
    t.requestLimitMs = 600;
    t.reopenLimitMs = 300;
    return t;
}

// Processes events until `done` holds, as a request's wait does.
void waitInside(const std::function<bool()> &done, int limitMs = 5000)
{
    QDeadlineTimer limit(limitMs);
    while (!done() && !limit.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

}  // namespace

class TestExchangeQueue : public QObject
{
    Q_OBJECT
private:
    std::shared_ptr<FakePortState> port;
    std::unique_ptr<ScriptedOperator> ui;
    std::unique_ptr<Link> link;

    void openLink(LinkTimings t = fastTimings())
    {
        link = std::make_unique<Link>(fakePortFactory(port), *ui, t);
        link->setMeasurementLogPath(QString());
        link->setPort("/dev/ttyX", "COM7");
        link->startPump();
        QTRY_COMPARE(link->state(), Link::Open);
    }

private slots:
    void init()
    {
        port = std::make_shared<FakePortState>();
        ui = std::make_unique<ScriptedOperator>();
    }
    void cleanup() { link.reset(); }

    void anExchangeAskedForInsideAnotherRunsAfterItInOrder()
    {
        ExchangeQueue queue;
        QStringList trace;
        bool askedInside = false;
        const bool ranAtOnce = queue.run([&] {
            trace << "upload begins";
            // Events of the wait ask for the collector: a window activation,
            // a timer. Neither may run inside this exchange.
            QTimer::singleShot(0, [&] {
                QVERIFY(!queue.run([&] { trace << "refresh"; }, "refresh"));
                QVERIFY(!queue.run([&] { trace << "clock"; }, "clock"));
                askedInside = true;
            });
            waitInside([&] { return askedInside; });
            waitInside([] { return false; }, 100);   // the rest of the wait: nothing may start in it
            QCOMPARE(queue.waiting(), 2);
            trace << "upload ends";
        });
        QVERIFY(ranAtOnce);
        QVERIFY(queue.busy() == false);
        QTRY_COMPARE(trace, QStringList({"upload begins", "upload ends", "refresh", "clock"}));
        QCOMPARE(queue.waiting(), 0);
    }

    void aKeyedExchangeIsDroppedWhileOneWithItsKeyRunsOrWaits()
    {
        ExchangeQueue queue;
        int refreshes = 0;
        int reads = 0;
        queue.run([&] {
            // While a refresh runs, another refresh is pointless.
            QVERIFY(!queue.run([&] { ++refreshes; }, "refresh"));
        }, "refresh");
        QCOMPARE(refreshes, 0);
        queue.run([&] {
            QVERIFY(!queue.run([&] { ++reads; }));
            QVERIFY(!queue.run([&] { ++reads; }));   // unkeyed: every one counts
            QVERIFY(!queue.run([&] { ++refreshes; }, "refresh"));
            QVERIFY(!queue.run([&] { ++refreshes; }, "refresh"));   // one is waiting already
        });
        QTRY_COMPARE(reads, 2);
        QTRY_COMPARE(refreshes, 1);
        QTest::qWait(20);
        QCOMPARE(refreshes, 1);
    }

    void waitingExchangesGoBeforeOneAskedForLater()
    {
        ExchangeQueue queue;
        QStringList trace;
        queue.run([&] { queue.run([&] { trace << "first"; }); });
        // Free now, but the first one has its turn scheduled already.
        QVERIFY(!queue.busy());
        QVERIFY(!queue.run([&] { trace << "second"; }));
        QTRY_COMPARE(trace, QStringList({"first", "second"}));
    }

    void aWaitingExchangeOfAWindowThatIsGoneIsDropped()
    {
        ExchangeQueue queue;
        int ran = 0;
        auto window = std::make_unique<QObject>();
        queue.run([&] {
            QVERIFY(!queue.run([&] { ++ran; }, {}, window.get()));
            QVERIFY(!queue.run([&] { ran += 10; }));
            window.reset();
        });
        QTRY_COMPARE(ran, 10);
    }

    void theBusySignalFramesEveryExchange()
    {
        ExchangeQueue queue;
        QSignalSpy busy(&queue, &ExchangeQueue::busyChanged);
        queue.run([&] { QVERIFY(queue.busy()); });
        QCOMPARE(busy.size(), 2);
        QCOMPARE(busy.at(0).at(0).toBool(), true);
        QCOMPARE(busy.at(1).at(0).toBool(), false);
    }

    void aGrantIsRefusedWhileTheCollectorIsHeld()
    {
        ExchangeQueue queue;
        {
            const ExchangeGrant first(queue, "cli");
            QVERIFY(first.granted());
            QCOMPARE(queue.holder(), QString("cli"));
            const ExchangeGrant second(queue);
            QVERIFY(!second.granted());
        }
        QVERIFY(!queue.busy());
        const ExchangeGrant again(queue);
        QVERIFY(again.granted());
    }

    // Controls that would start another exchange are off exactly while a
    // long one runs; the one that ends the running exchange stays on.
    void controlsAreOffWhileALongExchangeRuns()
    {
        ExchangeQueue queue;
        QObject readButton;
        QObject stopButton;
        bindToLongExchanges(queue, &readButton);
        bindToLongExchanges(queue, &stopButton, "measurement");
        QCOMPARE(readButton.property("enabled"), QVariant(true));
        QSignalSpy longSpy(&queue, &ExchangeQueue::longRunningChanged);

        queue.run([&] {
            QVERIFY(!queue.longRunning());
            QCOMPARE(readButton.property("enabled"), QVariant(true));   // a short one: a click waits its turn
        }, "refresh");
        QCOMPARE(longSpy.size(), 0);

        struct Row
        {
            const char *key;
            bool stopOn;
        };
        for (const Row &row : {Row{"upload", false}, Row{"measurement", true}}) {
            queue.run([&] {
                QVERIFY(queue.longRunning());
                QCOMPARE(readButton.property("enabled"), QVariant(false));
                QCOMPARE(stopButton.property("enabled"), QVariant(row.stopOn));
            }, row.key, nullptr, ExchangeQueue::Span::Long);
            QCOMPARE(readButton.property("enabled"), QVariant(true));
            QCOMPARE(stopButton.property("enabled"), QVariant(true));
        }
        QCOMPARE(longSpy.size(), 4);
    }

    // Measurement mode holds the collector from switching on to switching
    // off, across returns to the event loop: what is asked for meanwhile
    // waits, and runs once the hold is released.
    void aKeptExchangeHoldsTheCollectorUntilReleased()
    {
        ExchangeQueue queue;
        ExchangeHold hold;
        QVERIFY(!queue.keep().held());   // nothing runs: nothing to keep
        queue.run([&] {
            hold = queue.keep();
            QVERIFY(!queue.keep().held());   // kept once
        }, "measurement", nullptr, ExchangeQueue::Span::Long);
        QVERIFY(hold.held());
        QVERIFY(queue.busy());
        QVERIFY(queue.longRunning());
        int refreshes = 0;
        QVERIFY(!queue.run([&] { ++refreshes; }, "refresh"));
        QVERIFY(!ExchangeGrant(queue).granted());
        QTest::qWait(20);
        QCOMPARE(refreshes, 0);

        hold.release();
        QVERIFY(!hold.held());
        QTRY_COMPARE(refreshes, 1);
        QVERIFY(!queue.busy());
        QVERIFY(!queue.longRunning());
        hold.release();   // twice is harmless
        QVERIFY(ExchangeGrant(queue).granted());

        // A hold dropped before its job returns leaves the release to the job.
        QSignalSpy busy(&queue, &ExchangeQueue::busyChanged);
        queue.run([&] {
            ExchangeHold brief = queue.keep();
            brief.release();
            QVERIFY(queue.busy());
        });
        QVERIFY(!queue.busy());
        QCOMPARE(busy.size(), 2);
    }

    void aClosingProgramForgetsWaitingExchanges()
    {
        openLink();
        int ran = 0;
        link->exchanges().run([&] {
            link->exchanges().run([&] { ++ran; });
            link->setClosing();
        });
        QTest::qWait(20);
        QCOMPARE(ran, 0);
    }

    // A collector that chatters (GSM markers, measurement frames) restarts
    // the reply time-out for ever; the request's own limit still ends it.
    void chatterDoesNotHoldARequestBeyondItsLimit_data()
    {
        QTest::addColumn<QByteArray>("chatter");
        QTest::newRow("GSM markers") << QByteArray("\x03\x04");
        QTest::newRow("measurement frames") << QByteArray("\xAAW0123456789ab\r\n", 16);
    }
    void chatterDoesNotHoldARequestBeyondItsLimit()
    {
        QFETCH(QByteArray, chatter);
        openLink();
        QTimer chatterTimer;
        int sent = 0;
        connect(&chatterTimer, &QTimer::timeout, [&] {
            port->incoming += chatter;
            ++sent;
        });
        chatterTimer.start(20);
        port->written.clear();
        QVERIFY(!link->cardClick());
        QVERIFY(sent > 0);
        // It ended as a time-out does: the collector is reset twice.
        QVERIFY(port->written.endsWith(resetPair + resetPair));
        QVERIFY(!link->replyTimerRunning());
    }

    // Lines of the pending listing or checkpoints of the pending stream are
    // progress: a long listing is not cut off by the limit.
    void progressOfTheRequestMovesItsLimit()
    {
        LinkTimings t = fastTimings();
        t.replyMs = 1500;
        t.requestLimitMs = 1500;
        openLink(t);
        QElapsedTimer elapsed;
        QTimer lines;
        connect(&lines, &QTimer::timeout, [&] {
            // Twice the limit of directory lines, then the acknowledgement.
            port->incoming += elapsed.elapsed() < 2 * t.requestLimitMs ? QByteArray("%DIR:A.INC,1\r\n")
                                                                       : QByteArray("%A\r\n");
        });
        elapsed.start();
        lines.start(50);
        QVERIFY(link->cardClick());
        QVERIFY(elapsed.elapsed() >= 2 * t.requestLimitMs);
    }

    // The port dialog closes in the middle of a request: the request ends on
    // the port it began on, and the link moves to the new one after it.
    void aPortChosenDuringAnExchangeIsTakenAfterIt()
    {
        openLink();
        QCOMPARE(port->openedPath, QString("/dev/ttyX"));
        const int opensBefore = port->opens;
        int closesDuringRequest = -1;
        bool answered = false;
        link->exchanges().run([&] {
            link->changePort("/dev/ttyY", "COM8");
            QCOMPARE(link->exchanges().waiting(), 1);
            port->incoming += "%A\r\n";
            answered = link->cardClick();
            closesDuringRequest = port->closes;
        });
        QVERIFY(answered);
        QCOMPARE(closesDuringRequest, 0);
        QTRY_COMPARE(port->openedPath, QString("/dev/ttyY"));
        QTRY_COMPARE(link->state(), Link::Open);
        QCOMPARE(port->opens, opensBefore + 1);
        QCOMPARE(link->portName(), QString("COM8"));
        QVERIFY(link->exchanges().waiting() == 0);
    }

    void aPortThatDoesNotComeBackEndsTheReopenWait()
    {
        openLink();
        port->openSucceeds = false;
        QVERIFY(!link->reopenLink());
        QCOMPARE(link->state(), Link::Closed);
        port->openSucceeds = true;
        QTRY_COMPARE(link->state(), Link::Open);
        QVERIFY(link->reopenLink());
    }
};

QTEST_GUILESS_MAIN(TestExchangeQueue)
#include "test_exchangequeue.moc"
