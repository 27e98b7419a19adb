// The cabinet grid against the in-process simulated collector.
#include <QApplication>
#include <QMenu>
#include <QSignalSpy>
#include <QtTest>

#include "cabinets/cabinetgrid.h"
#include "link/link.h"
#include "link/operatorui.h"
#include "sim/collector.h"
#include "sim/simulatedport.h"

class TestCabinetGrid : public QObject
{
    Q_OBJECT
private:
    // link uses both collector and ui, so cleanup resets link first.
    std::unique_ptr<Collector> collector;
    std::unique_ptr<ScriptedOperator> ui;
    std::unique_ptr<Link> link;

    // pumpMs and replyMs are overwritten whatever the caller passes; other fields, such as
    // cabinetReportMs, are kept.
    void connectLink(LinkTimings t = {})
    {
        t.pumpMs = 1;
        t.replyMs = 500;
        link = std::make_unique<Link>(
            [this](const QString &) { return std::make_unique<SimulatedPort>(collector.get()); }, *ui, t);
        link->setMeasurementLogPath(QString());
        link->setPort("sim:test", "sim");
        link->startPump();
        QTRY_COMPARE(link->state(), Link::Open);
    }

private slots:
    void init()
    {
        // A fresh collector for every test, in its quiet configuration.
        collector = std::make_unique<Collector>(CollectorConfig::quiet());
        ui = std::make_unique<ScriptedOperator>();
    }
    void cleanup()
    {
        link.reset();
        collector.reset();
    }

    void reportsFromTheCollectorFillTheGrid()
    {
        collector->setCabinetState(5, 1);
        collector->setCabinetState(12, 6);
        connectLink();
        CabinetGrid grid(*link, *ui);
        // A single report cycle; cabinet 1 has no state set, so it stays at 0.
        collector->sendReportCycle();
        QTRY_COMPARE(grid.table().state(5), quint8(1));
        QCOMPARE(grid.table().state(12), quint8(6));
        QCOMPARE(grid.table().state(1), quint8(0));
    }

    void withoutReportsEveryCabinetTurnsAbsent()
    {
        LinkTimings t;
        // With no further report cycles after the first, cabinet 5 must fall back to 0 once this
        // report time has passed.
        t.cabinetReportMs = 200;
        collector->setCabinetState(5, 1);
        connectLink(t);
        CabinetGrid grid(*link, *ui);
        collector->sendReportCycle();
        QTRY_COMPARE(grid.table().state(5), quint8(1));
        QTRY_COMPARE(grid.table().state(5), quint8(0));
    }

    void temporaryControlIsSentForTheSelectedCabinet_data()
    {
        QTest::addColumn<bool>("on");
        QTest::addColumn<int>("code");
        // code is the command value expected in the collector's log for each row.
        QTest::newRow("on") << true << 23;
        QTest::newRow("off") << false << 22;
    }

    void temporaryControlIsSentForTheSelectedCabinet()
    {
        QFETCH(bool, on);
        QFETCH(int, code);
        collector->setCabinetState(12, 1);
        connectLink();
        CabinetGrid grid(*link, *ui);
        grid.resize(400, 300);
        grid.show();
        QWidget *panel = grid.panel();
        // Column 1, row 1 of the panel is cabinet 12.
        QTest::mousePress(panel, Qt::LeftButton, {}, QPoint(panel->width() / 3 + 5, panel->height() / 10 + 5));
        QCOMPARE(grid.selectedCabinet(), 12);
        QCOMPARE(grid.menu()->actions().first()->text(), QString("-- ШКАФ №12 --"));
        QSignalSpy refresh(&grid, &CabinetGrid::refreshRequested);
        collector->clearLog();
        // N3Click puts the selected cabinet on temporary control and N1Click takes it off.
        on ? grid.N3Click() : grid.N1Click();
        QVERIFY(ui->messages.isEmpty());
        QCOMPARE(refresh.count(), 0);
        bool sent = false;
        // The last matching command decides: it needs a good checksum, and its first received byte
        // must be cabinet 12.
        for (const auto &e : collector->log())
            if (e.kind == Collector::LogEntry::Kind::Command && e.value == code)
                sent = e.checksum == Collector::Checksum::Good && e.received.startsWith(char(12));
        QVERIFY(sent);
    }

    // The menu offers only what changes the cabinet's state.
    void theMenuOffersTheTemporaryControlActionThatFits_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<QStringList>("offered");
        const QString on = "Поставить на временный контроль";
        const QString off = "Снять с временного контроля";
        const QString load = "Загрузить статистику";
        QTest::newRow("connected") << 1 << QStringList{on, load};
        QTest::newRow("under monitoring") << 5 << QStringList{on, load};
        QTest::newRow("under temporary monitoring") << 9 << QStringList{off, load};
        QTest::newRow("temporary, in alarm") << 10 << QStringList{off, load};
        QTest::newRow("absent") << 0 << QStringList{on, load};
    }
    void theMenuOffersTheTemporaryControlActionThatFits()
    {
        QFETCH(int, state);
        QFETCH(QStringList, offered);
        connectLink();
        CabinetGrid grid(*link, *ui);
        grid.resize(400, 300);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        // Feeds a report line straight to the grid, so the cabinet has the row's state without the
        // collector.
        grid.onBoxLine(" 12," + QByteArray::number(state));
        QWidget *panel = grid.panel();
        const QPoint cabinet12(panel->width() / 3 + 5, panel->height() / 10 + 5);
        QTest::mouseClick(panel, Qt::LeftButton, {}, cabinet12);
        QTRY_VERIFY(grid.menu()->isVisible());
        QStringList shown;
        for (QAction *a : grid.menu()->actions())
            if (a->isVisible() && a->isEnabled() && !a->isSeparator())
                shown << a->text();
        QCOMPARE(shown, offered);
        grid.menu()->close();
    }

    // The menu waits until no double click can follow: the second click
    // loads the statistics instead of landing in the menu.
    void aDoubleClickLoadsTheCabinetsStatisticsWithoutAMenu()
    {
        connectLink();
        CabinetGrid grid(*link, *ui);
        grid.resize(400, 300);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        QSignalSpy load(&grid, &CabinetGrid::loadStatisticsRequested);
        QWidget *panel = grid.panel();
        const QPoint cabinet12(panel->width() / 3 + 5, panel->height() / 10 + 5);
        QTest::mouseClick(panel, Qt::LeftButton, {}, cabinet12);
        QTest::mouseDClick(panel, Qt::LeftButton, {}, cabinet12);
        QCOMPARE(load.count(), 1);
        QCOMPARE(load.at(0).at(0).toInt(), 12);
        // Waits two double-click intervals, so a delayed menu would have had time to appear.
        QTest::qWait(QApplication::doubleClickInterval() * 2);
        QVERIFY(!grid.menu()->isVisible());
    }

    void aRefusedRequestIsReportedAndTheListsAreRefreshed()
    {
        collector->setCabinetState(3, 1);
        // The collector refuses command 23, the one that N3Click sends.
        collector->setRefused(23, true);
        connectLink();
        CabinetGrid grid(*link, *ui);
        QSignalSpy refresh(&grid, &CabinetGrid::refreshRequested);
        grid.N3Click();
        // A refusal shows a single message and asks once for the lists to be refreshed.
        QCOMPARE(ui->messages, QStringList{"Ошибка во время общения с устройством!"});
        QCOMPARE(refresh.count(), 1);
    }
};

QTEST_MAIN(TestCabinetGrid)
#include "test_cabinetgrid.moc"
