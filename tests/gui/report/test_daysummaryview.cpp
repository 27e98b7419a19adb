/*
 * Tests the day-summary window standalone, where showSummary is fed a StatFile built in memory,
 * and through TViewer, which opens day files written into a per-test cache folder and creates the
 * summary window only on its "summary" button. Every test starts from cleared settings in a
 * temporary QSettings path, so saved tolerances never carry from one test to the next. The helpers
 * find a table cell by cabinet number rather than by row, because the table is sorted. They also
 * send a full mouse double click, which drives both the window's openCabinetAt signal and the
 * viewer's jump to a cabinet.
 */
#include <QtTest>

#include <QHeaderView>

#include "link/operatorui.h"
#include "report/daysummaryview.h"
#include "report/reportstyle.h"
#include "report/summarymodel.h"
#include "report/summarypages.h"
#include "unit/report/summaryfixture.h"
#include "viewer/statname.h"
#include "viewer/tviewer.h"

#include <QDoubleSpinBox>
#include <QLabel>
#include <QPrinter>
#include <QScrollBar>
#include <QSettings>
#include <QSignalSpy>
#include <QSlider>
#include <QTabBar>
#include <QTableView>
#include <QToolButton>

// The "Сводка за день" window on its own and inside the statistics viewer.
class TestDaySummaryView : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void showsARowPerCabinetWithMarkedCells();
    void aDoubleClickAsksForTheCabinetsFirstOutOfToleranceSlot();
    void theTableOpensWorstFirstAndSortsByTheColumnClicked_data();
    void theTableOpensWorstFirstAndSortsByTheColumnClicked();
    void cabinetsWithoutDataAllDayAreMarkedWithTheReason();
    void changingAToleranceRecountsAndIsSaved();
    void printingWritesTheSummaryPage();
    void theViewersButtonOpensTheSummaryOfTheLoadedFile();
    void aDoubleClickShowsTheCabinetsChartWithTheCursorInView();
    void theSummaryFollowsTheViewerToAnotherDay();
    void withoutALoadedFileTheButtonSaysSo();

private:
    // Looks a viewer child up by type and object name; returns null when no such child exists.
    template<typename T> T *viewerChild(const char *name) { return m_viewer->findChild<T *>(QLatin1String(name)); }
    QModelIndex cell(DaySummaryView &view, int cabinet, int column = 0);

    // Holds the user-scope settings for the whole run; init clears the application's entries
    // before each test.
    QTemporaryDir m_settings;
    // Recreated in init so each test sees only the 5 and 6 March files plus whatever it saves
    // itself.
    std::unique_ptr<QTemporaryDir> m_cache;
    std::unique_ptr<TViewer> m_viewer;
    // Collects what the viewer and the window say to the operator; reset in init so message counts
    // start at zero.
    ScriptedOperator m_operator;
};

// A double click as a mouse delivers it: press, release, double click,
// release. (QTest's own sends the double click alone to a widget.)
static void doubleClick(QTableView *table, const QModelIndex &index)
{
    // Aims at the centre of the cell's visual rect, which only means something once the view is
    // laid out, so the tests that double click wait for exposure first.
    const QPoint at = table->visualRect(index).center();
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(table->viewport(), Qt::LeftButton, {}, at);
}

// Cabinets 2 and 5 for a whole day. Cabinet 5 runs 0.5 °C too warm from
// 13:53:20 (slot 5000) for ten minutes and has a door alarm; the day of
// 6 March holds cabinet 5 alone.
static QByteArray dayWithAWarmCabinet(bool withCabinet2)
{
    DayFileBuilder f;
    // 8640 slots cover the day at ten seconds each: slot 5000 is 50000 s, 13:53:20, and the 60
    // warm slots 5000–5059 make the ten minutes.
    for (int slot = 0; slot < 8640; ++slot) {
        TestBlock warm = steady(5);
        if (slot >= 5000 && slot < 5060)
            warm.tSum = 38.0f;
        // Ten slots, 7000–7009, carry the alarm, giving cabinet 5 a second marked cell beside the
        // out-of-tolerance one.
        if (slot >= 7000 && slot < 7010)
            warm.alarms = 0x0002;
        // Cabinet 2 comes before cabinet 5 in every record; passing false leaves cabinet 5 alone,
        // as in the 6 March file.
        f.record(timeOfSlot(slot), withCabinet2 ? QList<TestBlock>{steady(2), warm} : QList<TestBlock>{warm});
    }
    return f.bytes;
}

void TestDaySummaryView::initTestCase()
{
    // setPath has to run before any settings object is built, so everything the code under test
    // saves lands in the temporary folder.
    QVERIFY(m_settings.isValid());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settings.path());
}

void TestDaySummaryView::init()
{
    // Clears the application's settings so the tolerances start at their defaults, 0.3 °C and 5.0,
    // as changingAToleranceRecountsAndIsSaved checks.
    QSettings(QStringLiteral("KIVO"), QStringLiteral("Incubator")).clear();
    m_cache = std::make_unique<QTemporaryDir>();
    DayFileBuilder five, six;
    five.bytes = dayWithAWarmCabinet(true);
    six.bytes = dayWithAWarmCabinet(false);
    // The viewer's next and prev buttons step between these two files in
    // theSummaryFollowsTheViewerToAnotherDay.
    QVERIFY(five.save(m_cache->filePath(QStringLiteral("09-03-05.INC"))));
    QVERIFY(six.save(m_cache->filePath(QStringLiteral("09-03-06.INC"))));
    m_operator = ScriptedOperator();
    m_viewer = std::make_unique<TViewer>();
    // The operator is attached before any file is opened, so messages from openFile and the
    // summary button reach m_operator.
    m_viewer->setOperator(&m_operator);
    m_viewer->setCacheFolder(m_cache->path());
    m_viewer->resize(1200, 800);
}

void TestDaySummaryView::cleanup()
{
    // The viewer is destroyed before its cache folder is deleted.
    m_viewer.reset();
    m_cache.reset();
}

// Scans the table's model in its current, possibly sorted, order for the row whose CabinetRole
// matches, so the index stays right after sorting. Returns an invalid index when the cabinet has
// no row; its data is then an invalid QVariant.
QModelIndex TestDaySummaryView::cell(DaySummaryView &view, int cabinet, int column)
{
    auto *table = view.findChild<QTableView *>(QStringLiteral("summaryTable"));
    for (int row = 0; row < table->model()->rowCount(); ++row) {
        const QModelIndex i = table->model()->index(row, column);
        if (i.data(SummaryModel::CabinetRole).toInt() == cabinet)
            return i;
    }
    return {};
}

void TestDaySummaryView::showsARowPerCabinetWithMarkedCells()
{
    StatFile file;
    file.setImage(dayWithAWarmCabinet(true));
    DaySummaryView view;
    // The file name and date text are taken as given; the title joins them as compared below.
    view.showSummary(file, QStringLiteral("09-03-05.INC"), QStringLiteral("5.03.2009 г., четверг"));
    auto *table = view.findChild<QTableView *>(QStringLiteral("summaryTable"));
    QCOMPARE(table->model()->rowCount(), 2);
    QCOMPARE(view.windowTitle(), QStringLiteral("[09-03-05.INC] - Сводка за день 5.03.2009 г., четверг"));

    // Walks every column for both cabinets: only cabinet 5 may carry a background, once in the
    // out-of-tolerance colour for the warm ten minutes and once in the alarm colour, two marked
    // cells in all.
    int marked = 0, tolerance = 0, alarm = 0;
    for (int k = 0; k < table->model()->columnCount(); ++k) {
        for (int cabinet : {2, 5}) {
            const QVariant background = cell(view, cabinet, k).data(Qt::BackgroundRole);
            if (!background.isValid())
                continue;
            QCOMPARE(cabinet, 5);
            ++marked;
            tolerance += background.value<QColor>() == reportstyle::outOfTolerance ? 1 : 0;
            alarm += background.value<QColor>() == reportstyle::alarm ? 1 : 0;
        }
    }
    QCOMPARE(marked, 2);
    QCOMPARE(tolerance, 1);
    QCOMPARE(alarm, 1);
}

void TestDaySummaryView::aDoubleClickAsksForTheCabinetsFirstOutOfToleranceSlot()
{
    StatFile file;
    file.setImage(dayWithAWarmCabinet(true));
    DaySummaryView view;
    view.resize(1200, 400);
    view.showSummary(file, QStringLiteral("09-03-05.INC"), QStringLiteral("день"));
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // Slot 5000 is where cabinet 5 first leaves tolerance; cabinet 2 never does, so its request
    // carries -1.
    QSignalSpy asked(&view, &DaySummaryView::openCabinetAt);
    auto *table = view.findChild<QTableView *>(QStringLiteral("summaryTable"));

    doubleClick(table, cell(view, 5, 3));
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked.at(0).at(0).toInt(), 5);
    QCOMPARE(asked.at(0).at(1).toInt(), 5000);

    doubleClick(table, cell(view, 2, 0));
    QCOMPARE(asked.size(), 2);
    QCOMPARE(asked.at(1).at(0).toInt(), 2);
    QCOMPARE(asked.at(1).at(1).toInt(), -1);
}

void TestDaySummaryView::theTableOpensWorstFirstAndSortsByTheColumnClicked_data()
{
    // Cabinet 5 runs warm, cabinet 2 keeps steady; -1 stands for the column
    // of cabinet 5's marked minutes out of tolerance.
    QTest::addColumn<QList<int>>("clicks");   // header sections, in turn
    QTest::addColumn<QList<int>>("cabinets");   // top to bottom
    // With no clicks the window keeps its own order, worst first, and shows no sort indicator.
    QTest::newRow("opens worst first") << QList<int>{} << QList<int>{5, 2};
    QTest::newRow("by cabinet") << QList<int>{0} << QList<int>{2, 5};
    // A second click on the same section reverses the order; in the last row a click on a
    // different section starts ascending again.
    QTest::newRow("by cabinet, the other way") << QList<int>{0, 0} << QList<int>{5, 2};
    // Ascending by minutes out puts cabinet 2, with none, above cabinet 5, with ten.
    QTest::newRow("by minutes out") << QList<int>{-1} << QList<int>{2, 5};
    QTest::newRow("by minutes out, the other way") << QList<int>{-1, -1} << QList<int>{5, 2};
    QTest::newRow("another column starts ascending") << QList<int>{0, 0, -1} << QList<int>{2, 5};
}

void TestDaySummaryView::theTableOpensWorstFirstAndSortsByTheColumnClicked()
{
    QFETCH(QList<int>, clicks);
    QFETCH(QList<int>, cabinets);
    StatFile file;
    file.setImage(dayWithAWarmCabinet(true));
    DaySummaryView view;
    view.resize(1200, 400);
    view.showSummary(file, QStringLiteral("09-03-05.INC"), QStringLiteral("день"));
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    auto *table = view.findChild<QTableView *>(QStringLiteral("summaryTable"));
    QHeaderView *header = table->horizontalHeader();
    // Finds the minutes-out column by its mark on cabinet 5 instead of a fixed index, so the test
    // follows the column layout.
    int minutesOut = -1;
    for (int k = 0; k < table->model()->columnCount() && minutesOut < 0; ++k)
        if (cell(view, 5, k).data(SummaryModel::MarkRole).toInt() == int(report::Mark::OutOfTolerance))
            minutesOut = k;
    // Column 0 holds the cabinet number, so the marked column must come after it.
    QVERIFY(minutesOut > 0);
    for (int section : clicks) {
        if (section < 0)
            section = minutesOut;
        // Clicks the middle of the section, in the header viewport's coordinates.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(section) + header->sectionSize(section) / 2,
                                 header->height() / 2));
        QTest::qWait(QApplication::doubleClickInterval());   // clicks, not a double click
    }
    QList<int> order;
    for (int row = 0; row < table->model()->rowCount(); ++row)
        order << table->model()->index(row, 0).data(SummaryModel::CabinetRole).toInt();
    QCOMPARE(order, cabinets);
    // The indicator appears only once a header section has been clicked.
    QCOMPARE(header->isSortIndicatorShown(), !clicks.isEmpty());

    // A double click still names the cabinet of the row clicked.
    QSignalSpy asked(&view, &DaySummaryView::openCabinetAt);
    // Row 0 after sorting: the signal must carry the cabinet of the sorted row, not of the model's
    // first row.
    doubleClick(table, table->model()->index(0, 1));
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked.at(0).at(0).toInt(), cabinets.first());
}

// 7 March: cabinets 2 and 5 as on the 5th; 8 has its task but no readings
// (its board lost both sensors), 9 readings but no task (standing empty).
static QByteArray dayWithSilentCabinets()
{
    DayFileBuilder f;
    // Steps six slots at a time, one record a minute and 1440 in all; the warm range 5000–5059
    // then holds the ten records 5004, 5010, …, 5058.
    for (int slot = 0; slot < 8640; slot += 6) {
        TestBlock blind = steady(8);
        // Zero counts for both sensors, with the task kept, make cabinet 8 a day without readings.
        blind.tCount = blind.hCount = 0;
        TestBlock empty = steady(9, 24.0f, 40.0f);
        // Zero set points make cabinet 9 a day without a task even though it has readings.
        empty.tSet = empty.hSet = 0;
        empty.states = 0x0200;
        TestBlock warm = steady(5);
        if (slot >= 5000 && slot < 5060)
            warm.tSum = 38.0f;
        // Four cabinets in every record, in the order 2, 5, 8, 9.
        f.record(timeOfSlot(slot), {steady(2), warm, blind, empty});
    }
    return f.bytes;
}

void TestDaySummaryView::cabinetsWithoutDataAllDayAreMarkedWithTheReason()
{
    DayFileBuilder seven;
    seven.bytes = dayWithSilentCabinets();
    // Saved into the cache folder so openFile can find it by name.
    QVERIFY(seven.save(m_cache->filePath(QStringLiteral("09-03-07.INC"))));
    m_viewer->openFile(QStringLiteral("09-03-07.INC"));
    QVERIFY(QTest::qWaitForWindowExposed(m_viewer.get()));

    // The table: the reason in place of the minutes of data, the cabinet's
    // number marked, the sentence in the tool tip; a cabinet that had no
    // readings under its task on top, an empty one ranked by its alarms.
    viewerChild<QToolButton>("summary")->click();
    // The window created by the click just above.
    DaySummaryView *view = m_viewer->summaryView();
    QVERIFY(QTest::qWaitForWindowExposed(view));
    struct Expected
    {
        int cabinet;
        QString word;
        QString sentence;
    };
    // Each silent cabinet shows its short reason in column 1, and both columns 0 and 1 carry the
    // NoData mark, the noData colour and a tool tip starting with the full sentence.
    for (const Expected &e : {Expected{8, "нет показаний", "Весь день без показаний"},
                              Expected{9, "нет задания", "Весь день без задания"}}) {
        QCOMPARE(cell(*view, e.cabinet, 1).data().toString(), e.word);
        for (int column : {0, 1}) {
            QCOMPARE(cell(*view, e.cabinet, column).data(SummaryModel::MarkRole).toInt(), int(report::Mark::NoData));
            QCOMPARE(cell(*view, e.cabinet, column).data(Qt::BackgroundRole).value<QColor>(), reportstyle::noData);
            QVERIFY(cell(*view, e.cabinet, column).data(Qt::ToolTipRole).toString().startsWith(e.sentence));
        }
    }
    QCOMPARE(cell(*view, 2, 1).data().toString(), QStringLiteral("240.0"));   // a record a minute
    // Cabinet 2, with readings and a task, stays unmarked.
    QCOMPARE(cell(*view, 2, 0).data(SummaryModel::MarkRole).toInt(), int(report::Mark::None));
    auto *table = view->findChild<QTableView *>(QStringLiteral("summaryTable"));
    QList<int> order;
    for (int row = 0; row < table->model()->rowCount(); ++row)
        order << table->model()->index(row, 0).data(SummaryModel::CabinetRole).toInt();
    QCOMPARE(order, (QList<int>{8, 5, 2, 9}));
    view->close();

    // The viewer: those two tabs greyed with the reason, the number kept as
    // the caption; the notice over the charts while one of them is current.
    auto *tabs = viewerChild<QTabBar>("tabs");
    auto *notice = viewerChild<QLabel>("coverageNotice");
    QVERIFY(notice);
    // The palette's disabled text colour is the grey the silent tabs must be drawn in.
    const QColor grey = tabs->palette().color(QPalette::Disabled, QPalette::WindowText);
    // The file is walked for them after the load, off the window's thread.
    int tabOf8 = -1;
    for (int i = 0; i < tabs->count(); ++i)
        if (tabs->tabText(i) == QLatin1String("8"))
            tabOf8 = i;
    QVERIFY(tabOf8 >= 0);
    // Polls until cabinet 8's tab gets its tool tip, so the colour and tool-tip checks below run
    // after that walk has finished.
    QTRY_VERIFY(!tabs->tabToolTip(tabOf8).isEmpty());
    for (int i = 0; i < tabs->count(); ++i) {
        const int cabinet = tabs->tabText(i).toInt();
        const bool silent = cabinet == 8 || cabinet == 9;
        QCOMPARE(tabs->tabTextColor(i) == grey, silent);
        QCOMPARE(tabs->tabToolTip(i).isEmpty(), !silent);
        // Switching tabs must change the document's current cabinet and show or hide the notice to
        // match.
        tabs->setCurrentIndex(i);
        QCOMPARE(m_viewer->document().currentCabinet(), cabinet);
        QCOMPARE(notice->isVisible(), silent);
        if (silent)
            QVERIFY(notice->text().startsWith(QStringLiteral("Шкаф %1. Весь день без").arg(cabinet)));
    }
    // Another day without such cabinets takes the notice away.
    tabs->setCurrentIndex(tabs->count() - 1);
    QVERIFY(notice->isVisible());
    m_viewer->openFile(QStringLiteral("09-03-05.INC"));
    QVERIFY(!notice->isVisible());
}

void TestDaySummaryView::changingAToleranceRecountsAndIsSaved()
{
    StatFile file;
    file.setImage(dayWithAWarmCabinet(true));
    DaySummaryView view;
    view.showSummary(file, QStringLiteral("09-03-05.INC"), QStringLiteral("день"));
    // Cabinet 5's sixty slots at 0.5 °C over lie outside the default 0.3 °C tolerance.
    QCOMPARE(view.report().find(5)->temperature.aboveSlots, 60);

    auto *t = view.findChild<QDoubleSpinBox *>(QStringLiteral("temperatureTolerance"));
    QCOMPARE(t->value(), 0.3);
    // The spin box recounts at once: at 0.6 the 0.5 °C excess is within tolerance, so the count
    // drops to 0, and the value is written to the settings.
    t->setValue(0.6);
    QCOMPARE(view.report().find(5)->temperature.aboveSlots, 0);
    QCOMPARE(view.report().tolerances.temperature, 0.6);
    QCOMPARE(report::Tolerances::load().temperature, 0.6);

    // A new window starts from the saved values.
    DaySummaryView next;
    // A window built without a file reads its tolerances from the settings; humidity keeps its
    // default of 5.0.
    QCOMPARE(next.tolerances().temperature, 0.6);
    QCOMPARE(next.tolerances().humidity, 5.0);
}

void TestDaySummaryView::printingWritesTheSummaryPage()
{
    StatFile file;
    file.setImage(dayWithAWarmCabinet(true));
    DaySummaryView view;
    // The operator catches the error from the failing savePdf below.
    view.setOperator(&m_operator);
    view.showSummary(file, QStringLiteral("09-03-05.INC"), QStringLiteral("день"));
    // Ctrl+P prints, Ctrl+S saves the CSV.
    QCOMPARE(view.findChild<QToolButton *>(QStringLiteral("print"))->shortcut(), QKeySequence(QKeySequence::Print));
    QCOMPARE(view.findChild<QToolButton *>(QStringLiteral("saveCsv"))->shortcut(), QKeySequence(QKeySequence::Save));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString out = m_cache->filePath(QStringLiteral("printed.pdf"));
    printer.setOutputFileName(out);
    report::setUpPage(printer);
    // print reports success; the file's first five bytes must then be the PDF signature.
    QVERIFY(view.print(&printer));
    QFile f(out);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QVERIFY(f.read(5) == "%PDF-");

    QVERIFY(view.saveCsv(m_cache->filePath(QStringLiteral("day.csv"))));
    // The folder "none" does not exist in the cache, so the PDF cannot be written and exactly one
    // message is raised; the CSV save before it raised none.
    QVERIFY(!view.savePdf(m_cache->filePath(QStringLiteral("none/day.pdf"))));
    QCOMPARE(m_operator.messages.size(), 1);
}

void TestDaySummaryView::theViewersButtonOpensTheSummaryOfTheLoadedFile()
{
    m_viewer->openFile(QStringLiteral("09-03-05.INC"));
    // The window does not exist until the button is clicked for the first time.
    QCOMPARE(m_viewer->summaryView(), nullptr);
    viewerChild<QToolButton>("summary")->click();
    DaySummaryView *view = m_viewer->summaryView();
    QVERIFY(view);
    QVERIFY(view->isVisible());
    QCOMPARE(view->report().fileName, QStringLiteral("09-03-05.INC"));
    QCOMPARE(view->report().dateText, QStringLiteral("5.03.2009 г., четверг"));
    QCOMPARE(view->report().cabinets.size(), 2);
    // With a file loaded, the button raises no message.
    QVERIFY(m_operator.messages.isEmpty());
}

void TestDaySummaryView::aDoubleClickShowsTheCabinetsChartWithTheCursorInView()
{
    m_viewer->openFile(QStringLiteral("09-03-05.INC"));
    QVERIFY(QTest::qWaitForWindowExposed(m_viewer.get()));
    // Zoomed in on the morning, so that 13:53 lies off the charts.
    viewerChild<QSlider>("zoom")->setValue(8640);
    viewerChild<QScrollBar>("scroll")->setValue(0);
    // Cabinet 2, the first in the file, is current before the jump.
    QCOMPARE(m_viewer->document().currentCabinet(), 2);

    viewerChild<QToolButton>("summary")->click();
    DaySummaryView *view = m_viewer->summaryView();
    QVERIFY(QTest::qWaitForWindowExposed(view));
    auto *table = view->findChild<QTableView *>(QStringLiteral("summaryTable"));
    // Cabinet 5's row asks for slot 5000, its first out-of-tolerance slot.
    doubleClick(table, cell(*view, 5, 1));

    QCOMPARE(m_viewer->document().currentCabinet(), 5);
    auto *tabs = viewerChild<QTabBar>("tabs");
    QCOMPARE(tabs->tabText(tabs->currentIndex()), QStringLiteral("5"));
    QCOMPARE(m_viewer->navigation().cursorSlot(), 5000);
    const int column = m_viewer->navigation().cursorColumn();
    QVERIFY2(column >= 0 && column < m_viewer->navigation().chartWidth(), qPrintable(QString::number(column)));
    // The scroll bar has to move with the navigation state, not stay behind.
    QCOMPARE(viewerChild<QScrollBar>("scroll")->value(), m_viewer->navigation().scroll());
    QVERIFY(m_viewer->document().loaded());

    // A cabinet that stayed within: its tab, the cursor where it was.
    QVERIFY(m_viewer->showCabinetAt(2, -1));
    QCOMPARE(m_viewer->document().currentCabinet(), 2);
    QCOMPARE(m_viewer->navigation().cursorSlot(), 5000);
    // The 5 March file holds cabinets 2 and 5 only, so cabinet 9 is refused and the current
    // cabinet stays.
    QVERIFY(!m_viewer->showCabinetAt(9, 100));   // not in the file
    QCOMPARE(m_viewer->document().currentCabinet(), 2);
}

void TestDaySummaryView::theSummaryFollowsTheViewerToAnotherDay()
{
    m_viewer->openFile(QStringLiteral("09-03-05.INC"));
    viewerChild<QToolButton>("summary")->click();
    DaySummaryView *view = m_viewer->summaryView();
    // The open summary is recounted at once for the 6 March file, which holds cabinet 5 alone.
    viewerChild<QToolButton>("next")->click();
    QCOMPARE(m_viewer->selectedFileName(), QStringLiteral("09-03-06.INC"));
    QCOMPARE(view->report().fileName, QStringLiteral("09-03-06.INC"));
    QCOMPARE(view->report().cabinets.size(), 1);

    // A hidden summary is brought up to date when it is opened again.
    view->close();
    // While it is closed, the summary keeps the report it had.
    viewerChild<QToolButton>("prev")->click();
    QCOMPARE(view->report().fileName, QStringLiteral("09-03-06.INC"));
    viewerChild<QToolButton>("summary")->click();
    // The button brings back the same window rather than creating another.
    QCOMPARE(m_viewer->summaryView(), view);
    QCOMPARE(view->report().fileName, QStringLiteral("09-03-05.INC"));
}

void TestDaySummaryView::withoutALoadedFileTheButtonSaysSo()
{
    // No file has been opened in this test, so the button only puts a message to the operator.
    m_viewer->show();
    viewerChild<QToolButton>("summary")->click();
    QCOMPARE(m_operator.messages, QStringList{QStringLiteral("Нет загруженных данных")});
    // And no window is created.
    QCOMPARE(m_viewer->summaryView(), nullptr);
}

QTEST_MAIN(TestDaySummaryView)
#include "test_daysummaryview.moc"
