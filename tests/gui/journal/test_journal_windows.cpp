// The journal's windows on an SQLite journal: the list and its filters,
// acknowledgement, CSV export, the double click; the alarm that is heard;
// the all-cabinets panel; finding a day in the cache.
#include "cabinets/cabinettable.h"
#include "journal/journalstore.h"
#include "journal/ui/alarmannunciator.h"
#include "journal/ui/alarmjournalwindow.h"
#include "journal/ui/alarmpopup.h"
#include "journal/ui/cabinetspanel.h"
#include "journal/ui/episodeday.h"
#include "journal/ui/journalui.h"
#include "link/link.h"
#include "link/operatorui.h"
#include "statgen.h"
#include "viewer/tviewer.h"

#include <QLabel>
#include <QMainWindow>
#include <QTabWidget>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A fixed date keeps the shown times and the exported CSV line predictable.
const qint64 base = QDateTime(QDate(2026, 12, 1), QTime(8, 0)).toMSecsSinceEpoch();
// For example, minute(5) is base plus 300000 ms, which is 08:05.
qint64 minute(int m) { return base + qint64(m) * 60000; }

// Three episodes: an alarm of cabinet 4 (ended), an absence of 9, a silence going on.
QString makeJournal(const QTemporaryDir &dir)
{
    const QString url = dir.filePath(QStringLiteral("journal.sqlite"));
    JournalStore store;
    QString error;
    if (!store.open(url, &error))
        qFatal("%s", qPrintable(error));
    // Source "here"; the ended event gives cabinet 4's alarm a length of five minutes, while the
    // absence and the silence stay open.
    store.write(QStringLiteral("here"),
                {JournalEvent::started(minute(0), EpisodeKind::Alarm, 4, 6),
                 JournalEvent::ended(minute(5), EpisodeKind::Alarm, 4),
                 JournalEvent::started(minute(10), EpisodeKind::Absence, 9, 0),
                 JournalEvent::started(minute(20), EpisodeKind::Silence, 0, 0)},
                &error);
    return url;
}

bool noticeSays(const AlarmAnnunciator &a, const QString &text)
{
    // Compares exact label texts among the popup's labels, so the check does not depend on how the
    // notice is laid out.
    for (const QLabel *label : a.popup()->findChildren<QLabel *>())
        if (label->text() == text)
            return true;
    return false;
}

QStringList column(QTableWidget *t, int c)
{
    QStringList out;
    // Reads column c from top to bottom; every cell must have an item.
    for (int r = 0; r < t->rowCount(); ++r)
        out << t->item(r, c)->text();
    return out;
}

}  // namespace

class TestJournalWindows : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void journalListsNewestFirstAndFilters()
    {
        QTemporaryDir dir;
        AlarmJournalWindow w;
        QString error;
        QVERIFY2(w.setJournal(makeJournal(dir), &error), qPrintable(error));
        // Newest first: the silence from minute 20, the absence from 10, the alarm from 0; the
        // collector's silence has cabinet 0 and is shown as a word.
        QCOMPARE(column(w.table(), 0), (QStringList{"сборщик", "9", "4"}));
        QCOMPARE(column(w.table(), 1), (QStringList{"Молчание сборщика", "Отсутствие", "Авария"}));
        QCOMPARE(w.table()->item(2, 2)->text(), QStringLiteral("Контролируется - авария"));
        // Row 2 is the alarm: minutes 0 to 5 give 0:05:00.
        QCOMPARE(w.table()->item(2, 5)->text(), QStringLiteral("0:05:00"));
        // The silence has no end yet, so column 4 shows a word instead of a time.
        QCOMPARE(w.table()->item(0, 4)->text(), QStringLiteral("идёт"));
        w.setCabinetFilter(4);
        QCOMPARE(column(w.table(), 0), QStringList{"4"});
        // -1 removes the filter and all three rows come back.
        w.setCabinetFilter(-1);
        QCOMPARE(w.table()->rowCount(), 3);
    }

    void acknowledgementIsKeptAndOnlyForAlarms()
    {
        QTemporaryDir own;
        AlarmJournalWindow w;
        QString error;
        const QString url = makeJournal(own);
        QVERIFY2(w.setJournal(url, &error), qPrintable(error));
        w.setOperatorName(QStringLiteral("Сидоров"));
        QSignalSpy acked(&w, &AlarmJournalWindow::acknowledged);
        w.table()->selectAll();   // the absence among them is not an alarm
        // Three rows are selected but 2 are counted, because the absence is skipped.
        QCOMPARE(w.acknowledgeSelected(), 2);
        // One signal for the whole batch, not one for each row.
        QCOMPARE(acked.size(), 1);
        QVERIFY(w.table()->item(0, 6)->text().startsWith(QStringLiteral("Сидоров ")));
        // Row 1 is the absence, which has no acknowledgement column text.
        QVERIFY(w.table()->item(1, 6)->text().isEmpty());
        JournalStore store;
        QVERIFY(store.open(url, &error));
        // A separate store opened on the same file finds nothing unacknowledged, so the
        // acknowledgement was written to the file.
        QCOMPARE(store.unacknowledged(QString(), &error), std::optional(0));
        w.table()->selectAll();
        QCOMPARE(w.acknowledgeSelected(), 0);   // nothing left to acknowledge
    }

    void csvHasEveryShownEpisode()
    {
        QTemporaryDir dir;
        AlarmJournalWindow w;
        QString error;
        QVERIFY(w.setJournal(makeJournal(dir), &error));
        const QString path = dir.filePath(QStringLiteral("out.csv"));
        QVERIFY2(w.exportCsv(path, &error), qPrintable(error));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = f.readAll().split('\n');
        QCOMPARE(lines.size(), 5);   // header, three episodes, the final newline
        // lines[3] is the third episode after the header: the alarm, in the window's newest-first
        // order, with times from base.
        QVERIFY(lines[3].startsWith("here,4,alarm,Контролируется - авария,2026-12-01 08:00:00,2026-12-01 08:05:00,0:05:00,"));
    }

    void doubleClickAsksForTheCabinetsDay()
    {
        QTemporaryDir dir;
        AlarmJournalWindow w;
        QString error;
        QVERIFY(w.setJournal(makeJournal(dir), &error));
        QSignalSpy view(&w, &AlarmJournalWindow::viewRequested);
        // Emitting the table's signal needs no mouse; row 2 is cabinet 4's alarm.
        emit w.table()->cellDoubleClicked(2, 0);
        QCOMPARE(view.size(), 1);
        QCOMPARE(view[0][0].toInt(), 4);
        // The arguments are the cabinet and the episode's start, minute(0).
        QCOMPARE(view[0][1].toDateTime().toMSecsSinceEpoch(), minute(0));
    }

    void theDayIsFoundInTheCacheByTheDateInItsName()
    {
        QTemporaryDir cache;
        // The files are created empty, so the answer can come only from their names.
        for (const char *name : {"26-12-01.INC", "26-11-30.INC", "26-12-02.TXT"}) {
            QFile f(cache.filePath(QLatin1String(name)));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        QCOMPARE(cachedDayFile(cache.path(), QDate(2026, 12, 1)), QStringLiteral("26-12-01.INC"));
        // A file for 2 December exists, but it is not an .INC file.
        QCOMPARE(cachedDayFile(cache.path(), QDate(2026, 12, 2)), QString());   // not a statistics file
        // A different year gives a different name, and no file has it.
        QCOMPARE(cachedDayFile(cache.path(), QDate(2025, 12, 1)), QString());
    }

    void anEpisodeOpensTheViewerOnItsCabinetAndTime()
    {
        QTemporaryDir cache;
        statgen::Options options;
        options.cabinets = {2, 3};
        options.date = QDate(2009, 3, 5);
        QFile day(cache.filePath(statgen::dayFileName(options.date)));
        QVERIFY(day.open(QIODevice::WriteOnly) && day.write(statgen::generateDay(options)) > 0);
        day.close();
        TViewer viewer;
        viewer.setCacheFolder(cache.path());
        QString error;
        QVERIFY2(showEpisodeDay(viewer, cache.path(), 3, QDateTime(options.date, QTime(14, 0, 25)), &error),
                 qPrintable(error));
        QCOMPARE(viewer.selectedFileName(), QStringLiteral("09-03-05.INC"));
        QCOMPARE(viewer.document().currentCabinet(), 3);
        // 14:00:25 with 360 slots an hour, ten seconds each, gives 14 * 360 + 25 / 10 = 5042.
        QCOMPARE(viewer.navigation().cursorSlot(), 14 * 360 + 2);
        // No file for 6 March is in the cache, so the call fails and the error names the date as
        // 06.03.2009.
        QVERIFY(!showEpisodeDay(viewer, cache.path(), 3, QDateTime(QDate(2009, 3, 6), QTime(1, 0)), &error));
        QVERIFY2(error.contains(QStringLiteral("06.03.2009")), qPrintable(error));
    }

    void alarmSoundsUntilAcknowledgedOrMuted()
    {
        AlarmAnnunciator a;
        int sounds = 0;
        int inJournal = 0;
        a.setSound([&] { ++sounds; });
        a.setCounter([&] { return inJournal; });
        QSignalSpy count(&a, &AlarmAnnunciator::countChanged);

        // A change event with inJournal still 0 neither sounds nor raises a count.
        a.onRecorded({JournalEvent::change(1, 3, 1, 2)});   // a change alone is no alarm
        QCOMPARE(sounds, 0);
        QVERIFY(!a.sounding());

        inJournal = 1;
        // The started alarm sounds once, shows the popup and takes its count from the counter,
        // here 1.
        a.onRecorded({JournalEvent::started(1, EpisodeKind::Alarm, 3, 6)});
        QCOMPARE(sounds, 1);
        QVERIFY(a.sounding());
        QCOMPARE(a.unacknowledged(), 1);
        QCOMPARE(a.lastNotice(), QStringLiteral("Шкаф №3: Контролируется - авария"));
        QVERIFY(a.popup()->isVisible());
        QVERIFY(noticeSays(a, QStringLiteral("Неквитированных аварий: 1")));
        QVERIFY(a.tray()->toolTip().contains(QStringLiteral("Неквитированных аварий: 1")));

        // Muting stops the sound at once while the alarm stays counted.
        a.muteFor(5);
        QVERIFY(a.muted());
        QVERIFY(!a.sounding());
        inJournal = 2;
        a.onRecorded({JournalEvent::started(2, EpisodeKind::Silence, 0, 0)});
        QCOMPARE(sounds, 1);   // muted: no sound, but counted and shown
        QCOMPARE(a.unacknowledged(), 2);
        QVERIFY(a.lastNotice().contains(QStringLiteral("молчит")));

        // muteFor(0) ends the mute, and the sound comes back because an alarm is still counted.
        a.muteFor(0);
        QVERIFY(a.sounding());
        inJournal = 1;   // one acknowledged: the notice says how many are left
        // recount reads the counter again; one is left, so the sound and the notice stay.
        a.recount();
        QVERIFY(a.sounding());
        QVERIFY(noticeSays(a, QStringLiteral("Неквитированных аварий: 1")));
        inJournal = 0;   // acknowledged in the journal
        a.recount();
        QVERIFY(!a.sounding());
        QVERIFY(!a.popup()->isVisible());
        // The last countChanged carries 0.
        QCOMPARE(count.last().first().toInt(), 0);
    }

    void aNewAlarmIsCountedInTheCaptionAndRecorded()
    {
        QTemporaryDir dir;
        ScriptedOperator ui;
        Link link(nullptr, ui);
        QMainWindow main;
        main.setWindowTitle(QStringLiteral("Программа"));
        auto *pages = new QTabWidget;
        main.setCentralWidget(pages);
        // The journal adds its own tab to pages, and the check below looks for it as the last tab.
        JournalUi journal(link, main, *pages, nullptr, QStringLiteral("here"));
        QString error;
        const QString url = dir.filePath(QStringLiteral("journal.sqlite"));
        QVERIFY2(journal.switchTo(url, &error), qPrintable(error));
        journal.annunciator()->setSound([] {});
        journal.showJournal();
        QCOMPARE(pages->tabText(pages->count() - 1), QStringLiteral("Все шкафы"));
        // Cabinet 7 reports 6, the same state the alarms in makeJournal carry, and gives the one
        // alarm; cabinets 0 and 64 report 0.
        for (const char *line : {" 0,0", " 7,6", " 64,0"})
            emit link.boxLine(QByteArray(line));
        // The caption changes as soon as the lines are emitted, before the writer's thread has
        // stored anything.
        QCOMPARE(main.windowTitle(), QStringLiteral("Программа — аварий: 1"));
        // Written by the writer's thread, then counted from the journal and shown in its window.
        QTRY_COMPARE(journal.window()->unacknowledged(QStringLiteral("here")), std::optional(1));
        QTRY_COMPARE(journal.window()->shown().size(), 1);
        journal.window()->setOperatorName(QStringLiteral("Кто-то"));
        journal.window()->table()->selectAll();
        // Acknowledging the one episode brings back the plain caption and stops the sound.
        QCOMPARE(journal.window()->acknowledgeSelected(), 1);
        QCOMPARE(main.windowTitle(), QStringLiteral("Программа"));
        QVERIFY(!journal.annunciator()->sounding());
    }

    void panelShowsEveryCabinetInTheGridsColours()
    {
        ScriptedOperator ui;
        Link link(nullptr, ui);
        CabinetsPanel panel(link);
        // Sized to a 9 by 7 grid of 90 by 60 pixel cells.
        panel.resize(9 * 90, 7 * 60);
        // Cabinet 1 gets no line and is expected in silver, the colour of an absent cabinet.
        for (const char *line : {" 0,0", " 5,1", " 40,6", " 63,8", " 64,0"})
            emit link.boxLine(QByteArray(line));
        QCOMPARE(panel.table().state(63), quint8(8));
        const QImage image = panel.grab().toImage();
        struct Cell
        {
            int cabinet;
            QColor fill;
        };
        for (const Cell &c : {Cell{5, cabinetcolours::moneyGreen}, Cell{40, cabinetcolours::yellow},
                              Cell{63, cabinetcolours::white}, Cell{1, cabinetcolours::silver}}) {
            const QRect r = panel.cellRect(c.cabinet);
            QVERIFY(panel.rect().contains(r));
            QCOMPARE(panel.cabinetAt(r.center()), c.cabinet);
            // Sampled 5 pixels inside the cell's corner, so the pixel is the fill and not the
            // border.
            QCOMPARE(image.pixelColor(r.topLeft() + QPoint(5, 5)), c.fill);
        }
        int menuFor = 0;
        // The callback receives the cabinet under the click; the point is not used here.
        panel.setMenu([&](int cabinet, QPoint) { menuFor = cabinet; });
        QTest::mouseClick(&panel, Qt::RightButton, {}, panel.cellRect(40).center());
        QCOMPARE(menuFor, 40);
        emit link.cabinetReportsLost();   // no reports: everything absent, as in the grid
        // Cabinet 40, yellow before, now has state 0.
        QCOMPARE(panel.table().state(40), quint8(0));
    }
};

QTEST_MAIN(TestJournalWindows)
#include "test_journal_windows.moc"
