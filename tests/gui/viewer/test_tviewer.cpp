/*
 * Tests the statistics viewer TViewer on day files that statgen generates into a temporary cache
 * folder. init writes three consecutive days with different cabinets, plus a RULE.BIN and a
 * partial file that must never be walked as days. It then builds a fresh 1200×800 viewer wired to
 * a ScriptedOperator, and cleanup destroys the viewer before its folder. Each case opens a file,
 * drives the viewer through its named children (tabs, zoom slider, scroll bar, the temp/hum/st
 * charts and tool buttons) with real or synthetic input, and checks navigation, the document,
 * saved files and grabbed pixels. A day has 8640 slots, 360 an hour. The zoom is the number of
 * columns the whole day would take: equal to the chart width W it shows the whole day, and 8640
 * gives one slot a column.
 */
#include <QtTest>

#include "link/operatorui.h"
#include "statgen.h"
#include "viewer/chartstyle.h"
#include "viewer/rollpanel.h"
#include "viewer/statexport.h"
#include "viewer/tviewer.h"

#include <QScrollBar>
#include <QSlider>
#include <QTabBar>
#include <QToolButton>

// The viewer window on files of a cache folder.
class TestTViewer : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void openingACachedFileShowsItsCabinetsAndCaption();
    void nextAndPreviousWalkTheCacheNewestFirst();
    void ctrlAndTheArrowsWalkTheDays();
    void aNameInLowerCaseOnDiskIsOpenedByItsRealName();
    void zoomingToTheMaximumBringsNoonToTheMiddle();
    void theWheelScrollsAndWithCtrlZooms();
    void aClickPlacesTheCursorAndADragBeyondTheChartsDoesNot();
    void theChartsKeysMoveTheCursorScrollAndZoom_data();
    void theChartsKeysMoveTheCursorScrollAndZoom();
    void dragsPanAndCtrlWheelZoomsAroundThePointer();
    void aBoxDrawnWithCtrlZoomsToItsSlots_data();
    void aBoxDrawnWithCtrlZoomsToItsSlots();
    void aLegendNamesTheSetPointAndTheMeasurementLines();
    void theSavesKeepToTheVisiblePartWhenAsked_data();
    void theSavesKeepToTheVisiblePartWhenAsked();
    void theCursorBlinksOnTheScreenOnly();
    void aFileThatCannotBeReadIsReportedAndNamedInTheCaption();
    void aDamagedFileSaysHowManyRecordsWereSkipped();
    void nothingOfThePreviousDayStaysAfterAFileWithoutData_data();
    void nothingOfThePreviousDayStaysAfterAFileWithoutData();
    void rollingHumidityUpGivesTemperatureItsRoom();
    void sixtyThreeCabinetsScrollTheirTabsInsteadOfGrowingTheWindow();

private:
    void writeDay(const QString &name, const QString &cabinets, int day);
    // Finds a viewer child by object name and type.
    template<typename T> T *child(const char *name) { return m_viewer->findChild<T *>(QLatin1String(name)); }

    // Recreated by init for each test so no files or state leak between cases.
    std::unique_ptr<QTemporaryDir> m_cache;
    std::unique_ptr<TViewer> m_viewer;
    // Held by value and reassigned in init, which clears the messages and questions of the
    // previous case.
    ScriptedOperator m_operator;
};

// Writes a generated day for a cabinet list such as "2,5" or "1-63", dated with the given day of a
// fixed month.
void TestTViewer::writeDay(const QString &name, const QString &cabinets, int day)
{
    statgen::Options o;
    o.date = QDate(2009, 3, day);
    QVERIFY(statgen::parseCabinets(cabinets, &o.cabinets, nullptr));
    QFile f(m_cache->filePath(name));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(statgen::generateDay(o));
}

void TestTViewer::init()
{
    m_cache = std::make_unique<QTemporaryDir>();
    // Cabinets per day: 2 and 5, then 2, 5 and 12, then 5 and 12, so walking the days meets a
    // cabinet that is missing on another day.
    writeDay(QStringLiteral("09-03-04.INC"), QStringLiteral("2,5"), 4);
    writeDay(QStringLiteral("09-03-05.INC"), QStringLiteral("2,5,12"), 5);
    writeDay(QStringLiteral("09-03-06.INC"), QStringLiteral("5,12"), 6);
    writeDay(QStringLiteral("RULE.BIN"), QStringLiteral("1"), 1);   // sorts first, not a day file
    // Half a card file: never one of the days walked through.
    writeDay(QStringLiteral("09-03-07.INC.part"), QStringLiteral("5"), 7);
    // The operator is set before the folder so any message from loading already reaches it.
    m_operator = ScriptedOperator();
    m_viewer = std::make_unique<TViewer>();
    m_viewer->setOperator(&m_operator);
    m_viewer->setCacheFolder(m_cache->path());
    m_viewer->resize(1200, 800);
}

void TestTViewer::cleanup()
{
    m_viewer.reset();
    m_cache.reset();
}

// Opening with cabinet 5 selects its tab among the day's three.
void TestTViewer::openingACachedFileShowsItsCabinetsAndCaption()
{
    m_viewer->openFile(QStringLiteral("09-03-05.INC"), 5);
    QVERIFY(QTest::qWaitForWindowExposed(m_viewer.get()));
    auto *tabs = child<QTabBar>("tabs");
    QCOMPARE(tabs->count(), 3);
    QCOMPARE(tabs->tabText(tabs->currentIndex()), QStringLiteral("5"));
    // The caption names the file and the day with its weekday.
    QCOMPARE(m_viewer->windowTitle(), QStringLiteral("[09-03-05.INC] - Статистика за 5.03.2009 г., четверг"));
    QVERIFY(m_viewer->document().loaded());
    QVERIFY(m_operator.messages.isEmpty());
    // W is the chart width in columns. Whole day shown: zoom W, and a scroll maximum of zoom − W +
    // 1 = 1.
    const int W = child<QWidget>("temp")->width();
    QCOMPARE(m_viewer->navigation().chartWidth(), W);
    QCOMPARE(child<QSlider>("zoom")->value(), W);
    QCOMPARE(child<QScrollBar>("scroll")->maximum(), 1);

    // Switching tabs loads the third cabinet of the day.
    tabs->setCurrentIndex(2);
    QCOMPARE(m_viewer->document().currentCabinet(), 12);
    QVERIFY(m_viewer->document().loaded());
}

void TestTViewer::nextAndPreviousWalkTheCacheNewestFirst()
{
    m_viewer->openFile(QStringLiteral("09-03-05.INC"));
    auto *next = child<QToolButton>("next");
    auto *prev = child<QToolButton>("prev");
    QVERIFY(next->isEnabled());
    QVERIFY(prev->isEnabled());
    child<QTabBar>("tabs")->setCurrentIndex(2);   // cabinet 12

    next->click();
    QCOMPARE(m_viewer->selectedFileName(), QStringLiteral("09-03-06.INC"));
    QCOMPARE(m_viewer->document().currentCabinet(), 12);   // kept: the new day has it
    QVERIFY(!next->isEnabled());   // above is RULE.BIN, no day file

    prev->click();
    prev->click();
    QCOMPARE(m_viewer->selectedFileName(), QStringLiteral("09-03-04.INC"));
    QCOMPARE(m_viewer->document().currentCabinet(), 2);   // no 12 that day: the first tab
    QVERIFY(!prev->isEnabled());
    QVERIFY(next->isEnabled());
    // At the oldest day, going back stays put and still loads.
    m_viewer->prevClick();         // nothing below: reloads the same day
    QCOMPARE(m_viewer->selectedFileName(), QStringLiteral("09-03-04.INC"));
    QVERIFY(m_viewer->document().loaded());

    // With the newest day first in the folder, next stays put as well.
    QVERIFY(QFile::remove(m_cache->filePath(QStringLiteral("RULE.BIN"))));
    m_viewer->openFile(QStringLiteral("09-03-06.INC"));
    QVERIFY(!next->isEnabled());
    m_viewer->nextClick();
    QCOMPARE(m_viewer->selectedFileName(), QStringLiteral("09-03-06.INC"));
    QVERIFY(m_viewer->document().loaded());
    QVERIFY(m_operator.messages.isEmpty());
}

// Ctrl+Left/Right walk the days while the zoom slider has the focus. QTRY waits for the button
// press the key schedules.
void TestTViewer::ctrlAndTheArrowsWalkTheDays()
{
    m_viewer->openFile(QStringLiteral("09-03-05.INC"));
    m_viewer->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_viewer.get()));
    // The keys reach the zoom slider, which has the focus when the window
    // opens; a key of a button presses it a moment later.
    auto *zoom = child<QSlider>("zoom");
    QCOMPARE(QApplication::focusWidget(), zoom);
    // The zoom is kept to show the slider did not handle the arrows itself.
    const int zoomed = zoom->value();
    QTest::keyClick(zoom, Qt::Key_Right, Qt::ControlModifier);
    QTRY_COMPARE(m_viewer->selectedFileName(), QStringLiteral("09-03-06.INC"));
    QTest::keyClick(zoom, Qt::Key_Left, Qt::ControlModifier);
    QTRY_COMPARE(m_viewer->selectedFileName(), QStringLiteral("09-03-05.INC"));
    QTest::keyClick(zoom, Qt::Key_Left, Qt::ControlModifier);
    QTRY_COMPARE(m_viewer->selectedFileName(), QStringLiteral("09-03-04.INC"));
    QCOMPARE(zoom->value(), zoomed);   // the slider did not take them as its arrows
    QVERIFY(child<QToolButton>("next")->toolTip().contains(QStringLiteral("Ctrl+Right")));
}

// The file exists only with a lower-case extension. It is opened without a message from the
// upper-case name, which is also the name shown as selected.
void TestTViewer::aNameInLowerCaseOnDiskIsOpenedByItsRealName()
{
    writeDay(QStringLiteral("09-03-07.inc"), QStringLiteral("33"), 7);
    m_viewer->openFile(QStringLiteral("09-03-07.INC"));
    QVERIFY(m_operator.messages.isEmpty());
    QCOMPARE(m_viewer->document().tabs(), QList<int>{33});
    QCOMPARE(m_viewer->selectedFileName(), QStringLiteral("09-03-07.INC"));
}

// Worked: with W = 1000 the scroll is 3820, showing slots 3820–4819, whose middle slot 4320 is
// 12:00 (12 × 360).
void TestTViewer::zoomingToTheMaximumBringsNoonToTheMiddle()
{
    m_viewer->openFile(QStringLiteral("09-03-05.INC"));
    const int W = child<QWidget>("temp")->width();
    child<QSlider>("zoom")->setValue(8640);
    QCOMPARE(child<QScrollBar>("scroll")->value(), (8640 - W) / 2);
    QCOMPARE(m_viewer->navigation().scroll(), (8640 - W) / 2);
    // Scroll maximum is zoom − W + 1, here 8640 − W + 1.
    QCOMPARE(child<QScrollBar>("scroll")->maximum(), 8640 - W + 1);
}

void TestTViewer::theWheelScrollsAndWithCtrlZooms()
{
    m_viewer->openFile(QStringLiteral("09-03-05.INC"));
    const int W = child<QWidget>("temp")->width();
    // A wheel over a chart reaches the window; a synthetic event does not
    // travel up, so it goes to the window straight away.
    auto wheel = [&](Qt::KeyboardModifiers mods) {
        const QPointF at(300, 300);
        QWheelEvent e(at, m_viewer->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, mods,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(m_viewer.get(), &e);
    };
    wheel(Qt::ControlModifier);
    // One notch of 120 with Ctrl adds 120 to the zoom.
    QCOMPARE(child<QSlider>("zoom")->value(), W + 120);
    // Zoomed in first so there is room to scroll. A plain notch moves the scroll by 120 slots.
    child<QSlider>("zoom")->setValue(8640);
    const int p = child<QScrollBar>("scroll")->value();
    wheel(Qt::NoModifier);
    QCOMPARE(child<QScrollBar>("scroll")->value(), p + 120);
}

// At one slot a column, column x of a chart is slot scroll + x: a right click at 275 gives 4680 +
// 275 = 4955.
void TestTViewer::aClickPlacesTheCursorAndADragBeyondTheChartsDoesNot()
{
    m_viewer->openFile(QStringLiteral("09-03-05.INC"));
    child<QSlider>("zoom")->setValue(8640);
    child<QScrollBar>("scroll")->setValue(4680);   // 13:00 at the left edge
    auto *hum = child<QWidget>("hum");
    QTest::mouseClick(hum, Qt::RightButton, {}, QPoint(275, 30));
    QCOMPARE(m_viewer->navigation().cursorSlot(), 4955);

    // The move carries the left button as held with no press sent first, and that alone moves the
    // cursor.
    auto drag = [&](int x) {
        QMouseEvent e(QEvent::MouseMove, QPointF(x, 5), hum->mapToGlobal(QPointF(x, 5)), Qt::NoButton,
                      Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(hum, &e);
    };
    drag(300);
    // 4680 + 300 = 4980.
    QCOMPARE(m_viewer->navigation().cursorSlot(), 4980);
    drag(hum->width());   // beyond the charts: stays
    QCOMPARE(m_viewer->navigation().cursorSlot(), 4980);
    drag(-50);            // left of the charts: the view's first slot and no less
    QCOMPARE(m_viewer->navigation().cursorSlot(), 4630);
}

// Where the expected scroll starts: Start is 0, End is the scroll maximum 8640 − W + 1, Here is
// the 4680 set before the keys.
enum class ScrollBase { Start, Here, End };
// Lets the enum be used as a test data column.
Q_DECLARE_METATYPE(ScrollBase)

void TestTViewer::theChartsKeysMoveTheCursorScrollAndZoom_data()
{
    // From 13:00 at the left edge, zoomed to a slot a column, the cursor
    // 100 columns in. The scroll expected is a base moved by halves of the
    // chart width W; a page moves the cursor with it.
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<int>("cursor");
    QTest::addColumn<ScrollBase>("base");
    QTest::addColumn<int>("halfWidths");
    QTest::addColumn<int>("zoom");
    QTest::addColumn<bool>("cursorFollows");   // the cursor moves with the scroll
    const auto H = ScrollBase::Here;
    // Right and Left move the cursor one slot from 4780 at one slot a column.
    QTest::newRow("Right steps a column") << QList<int>{Qt::Key_Right} << 4781 << H << 0 << 8640 << false;
    QTest::newRow("Left steps a column") << QList<int>{Qt::Key_Left} << 4779 << H << 0 << 8640 << false;
    QTest::newRow("Home") << QList<int>{Qt::Key_Home} << 0 << ScrollBase::Start << 0 << 8640 << false;
    QTest::newRow("End") << QList<int>{Qt::Key_End} << 8639 << ScrollBase::End << 0 << 8640 << false;
    QTest::newRow("End then Home") << QList<int>{Qt::Key_End, Qt::Key_Home} << 0 << ScrollBase::Start << 0 << 8640 << false;
    // A page moves by two half widths, W slots. Cursor and scroll both go from 4780/4680 to 4780 +
    // W/4680 + W.
    QTest::newRow("Page Down") << QList<int>{Qt::Key_PageDown} << 4780 << H << 2 << 8640 << true;
    QTest::newRow("Page Up") << QList<int>{Qt::Key_PageUp} << 4780 << H << -2 << 8640 << true;
    QTest::newRow("plus at the most stays") << QList<int>{Qt::Key_Plus} << 4780 << H << 0 << 8640 << false;
    // Minus halves the zoom to two slots a column. The view's middle was 4680 + W/2 slots, and
    // with 2W slots now visible the start must go back by W/2 to keep it there.
    QTest::newRow("minus keeps the middle") << QList<int>{Qt::Key_Minus} << 4780 << H << -1 << 4320 << false;
    QTest::newRow("plus undoes minus") << QList<int>{Qt::Key_Minus, Qt::Key_Plus} << 4780 << H << 0 << 8640 << false;
    QTest::newRow("= is plus without Shift") << QList<int>{Qt::Key_Minus, Qt::Key_Equal} << 4780 << H << 0 << 8640 << false;
    // After a minus, one Right moves two slots, one column's worth.
    QTest::newRow("zoomed out a step is two slots")
        << QList<int>{Qt::Key_Minus, Qt::Key_Right} << 4782 << H << -1 << 4320 << false;
    // End puts the cursor on the last slot 8639; Left then steps back one.
    QTest::newRow("End then Left") << QList<int>{Qt::Key_End, Qt::Key_Left} << 8638 << ScrollBase::End << 0 << 8640 << false;
}

void TestTViewer::theChartsKeysMoveTheCursorScrollAndZoom()
{
    QFETCH(QList<int>, keys);
    QFETCH(int, cursor);
    QFETCH(ScrollBase, base);
    QFETCH(int, halfWidths);
    QFETCH(int, zoom);
    QFETCH(bool, cursorFollows);
    m_viewer->openFile(QStringLiteral("09-03-05.INC"));
    m_viewer->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_viewer.get()));
    child<QSlider>("zoom")->setValue(8640);
    child<QScrollBar>("scroll")->setValue(4680);
    auto *temp = child<QWidget>("temp");
    const int W = temp->width();
    QTest::mouseClick(temp, Qt::LeftButton, {}, QPoint(100, 10));
    QCOMPARE(QApplication::focusWidget(), temp);   // the keys go to the charts after a click
    QCOMPARE(m_viewer->navigation().cursorSlot(), 4780);

    for (int key : keys)
        QTest::keyClick(temp, Qt::Key(key));
    // cursorFollows as 0 or 1 adds the scroll's move to the cursor only for the page keys.
    QCOMPARE(m_viewer->navigation().cursorSlot(), cursor + halfWidths * W / 2 * cursorFollows);
    QCOMPARE(child<QSlider>("zoom")->value(), zoom);
    const int start = base == ScrollBase::Start ? 0 : base == ScrollBase::End ? 8640 - W + 1 : 4680;
    // halfWidths × W / 2 is evaluated left to right, so 2 × W / 2 is exactly W even for an odd W.
    QCOMPARE(child<QScrollBar>("scroll")->value(), start + halfWidths * W / 2);
    QCOMPARE(m_viewer->navigation().scroll(), start + halfWidths * W / 2);
    const int column = m_viewer->navigation().cursorColumn();
    QVERIFY2(column >= 0 && column < W, qPrintable(QString::number(column)));   // always in sight
}

void TestTViewer::dragsPanAndCtrlWheelZoomsAroundThePointer()
{
    m_viewer->openFile(QStringLiteral("09-03-05.INC"));
    QVERIFY(QTest::qWaitForWindowExposed(m_viewer.get()));
    // Two slots a column, so a move of x columns pans by 2x slots.
    child<QSlider>("zoom")->setValue(4320);   // two slots a column
    child<QScrollBar>("scroll")->setValue(3000);
    auto *hum = child<QWidget>("hum");
    const int cursor = m_viewer->navigation().cursorSlot();

    // Shift with the left button, or the middle button, drags the day and
    // leaves the cursor alone.
    struct Drag
    {
        Qt::MouseButton button;
        Qt::KeyboardModifiers mods;
        int dx, scroll;
    };
    // Shift+left dragged 50 columns left scrolls 100 slots forward, 3000 → 3100. The middle button
    // dragged 120 columns right scrolls 240 back, 3000 → 2860.
    for (const Drag &d : {Drag{Qt::LeftButton, Qt::ShiftModifier, -50, 3100},
                          Drag{Qt::MiddleButton, Qt::NoModifier, 120, 2860}}) {
        QTest::mousePress(hum, d.button, d.mods, QPoint(300, 20));
        QMouseEvent move(QEvent::MouseMove, QPointF(300 + d.dx, 20), hum->mapToGlobal(QPointF(300 + d.dx, 20)),
                         Qt::NoButton, d.button, d.mods);
        QApplication::sendEvent(hum, &move);
        QTest::mouseRelease(hum, d.button, d.mods, QPoint(300 + d.dx, 20));
        QCOMPARE(child<QScrollBar>("scroll")->value(), d.scroll);
        QCOMPARE(m_viewer->navigation().cursorSlot(), cursor);
    }

    // Ctrl+wheel over a chart: the slot under the pointer stays under it.
    const QPointF at(200, 20);
    // Zoom in one notch, then out two. After each, the slot under column 200 may differ by at most
    // one from before, allowing for rounding.
    for (int delta : {120, -240}) {
        const long long under = m_viewer->navigation().map().slotAt(200);
        const int zoom = m_viewer->navigation().zoom();
        QWheelEvent e(at, hum->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::ControlModifier,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(hum, &e);
        QCOMPARE(child<QSlider>("zoom")->value(), zoom + delta);
        QVERIFY(std::abs(m_viewer->navigation().map().slotAt(200) - under) <= 1);
    }
}

// Columns of the whole-day chart, at zoom W, where the box is drawn.
void TestTViewer::aBoxDrawnWithCtrlZoomsToItsSlots_data()
{
    QTest::addColumn<int>("from");   // columns of the whole day's chart
    QTest::addColumn<int>("to");
    QTest::addColumn<bool>("zooms");
    QTest::newRow("left to right") << 100 << 300 << true;
    QTest::newRow("right to left") << 300 << 100 << true;
    // Two columns wide is too small to count as a box.
    QTest::newRow("a slip of the hand") << 200 << 202 << false;
    QTest::newRow("narrower than a slot a column: the most zoom") << 400 << 410 << true;
}

void TestTViewer::aBoxDrawnWithCtrlZoomsToItsSlots()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(bool, zooms);
    m_viewer->openFile(QStringLiteral("09-03-05.INC"));
    QVERIFY(QTest::qWaitForWindowExposed(m_viewer.get()));
    auto *temp = child<QWidget>("temp");
    const int W = temp->width();
    const HorizontalMap whole = m_viewer->navigation().map();
    const int cursor = m_viewer->navigation().cursorSlot();
    // The box's slot range, whichever way it was drawn.
    const int first = int(whole.slotAt(std::min(from, to))), end = int(whole.slotAt(std::max(from, to)));

    QTest::mousePress(temp, Qt::LeftButton, Qt::ControlModifier, QPoint(from, 30));
    QMouseEvent move(QEvent::MouseMove, QPointF(to, 40), temp->mapToGlobal(QPointF(to, 40)), Qt::NoButton,
                     Qt::LeftButton, Qt::ControlModifier);
    QApplication::sendEvent(temp, &move);
    QTest::mouseRelease(temp, Qt::LeftButton, Qt::ControlModifier, QPoint(to, 40));

    // Ctrl with the left button draws a box and must not place the cursor.
    QCOMPARE(m_viewer->navigation().cursorSlot(), cursor);   // the box is not a click
    if (!zooms) {
        QCOMPARE(child<QSlider>("zoom")->value(), W);
        return;
    }
    // The zoom makes the box's slots fill W columns. Worked with W = 1000: columns 100–300 are
    // slots 864–2592, so the zoom is 1000 × 8640 / 1728 = 5000. Ten columns span about 86 slots,
    // giving over 8640, so the zoom is capped.
    const int expectedZoom = std::min(8640, int(std::lround(double(W) * 8640 / (end - first))));
    QCOMPARE(child<QSlider>("zoom")->value(), expectedZoom);
    QCOMPARE(child<QScrollBar>("scroll")->value(), first);
    const statformat::SlotRange shown = m_viewer->visibleRange();
    QCOMPARE(shown.first, first);
    if (expectedZoom < 8640)
        QVERIFY2(std::abs(shown.end - end) <= 2, qPrintable(QStringLiteral("%1 %2").arg(shown.end).arg(end)));
    else
        QVERIFY(shown.end >= end);   // the whole box and more at the most zoom
}

void TestTViewer::aLegendNamesTheSetPointAndTheMeasurementLines()
{
    m_viewer->openFile(QStringLiteral("09-03-05.INC"));
    QVERIFY(QTest::qWaitForWindowExposed(m_viewer.get()));
    // The set of colours in a grabbed widget, with alpha masked off so only RGB is compared.
    auto colours = [](QWidget *w) {
        const QImage img = w->grab().toImage();
        QSet<QRgb> found;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                found.insert(img.pixel(x, y) & 0xFFFFFF);
        return found;
    };
    const QRgb task = chartstyle::taskLine.rgb() & 0xFFFFFF, measured = chartstyle::measuredLine.rgb() & 0xFFFFFF;
    for (const char *name : {"tempLegend", "humLegend"}) {
        auto *legend = child<QWidget>(name);
        QVERIFY2(legend && legend->isVisible(), name);
        // On the caption bar, within the window.
        QVERIFY(legend->mapTo(m_viewer.get(), QPoint(legend->width(), 0)).x() <= m_viewer->width());
        auto *z = child<QToolButton>("Z");
        z->setChecked(true);
        QSet<QRgb> c = colours(legend);
        QVERIFY(c.contains(task));
        QVERIFY(c.contains(measured));
        z->setChecked(false);   // the set point line is hidden: so is its name
        c = colours(legend);
        QVERIFY(!c.contains(task));
        QVERIFY(c.contains(measured));
    }
}

void TestTViewer::theSavesKeepToTheVisiblePartWhenAsked_data()
{
    // When zoomed, the visible part is slots 4680 to 4680 + W.
    QTest::addColumn<bool>("zoomed");   // to a slot a column, 13:00 at the left
    QTest::addColumn<bool>("answer");   // to "only the visible part?"
    QTest::addColumn<bool>("picture");  // else CSV
    for (bool picture : {false, true}) {
        const char *what = picture ? "picture" : "CSV";
        QTest::addRow("%s, whole day shown: not asked", what) << false << true << picture;
        QTest::addRow("%s, zoomed, visible part", what) << true << true << picture;
        QTest::addRow("%s, zoomed, whole day asked for", what) << true << false << picture;
    }
}

void TestTViewer::theSavesKeepToTheVisiblePartWhenAsked()
{
    QFETCH(bool, zoomed);
    QFETCH(bool, answer);
    QFETCH(bool, picture);
    m_viewer->openFile(QStringLiteral("09-03-05.INC"));
    QVERIFY(QTest::qWaitForWindowExposed(m_viewer.get()));
    // A non-default state for AA, so the saved picture must take the current state and not a
    // default.
    child<QToolButton>("AA")->setChecked(!child<QToolButton>("AA")->isChecked());   // not the default
    if (zoomed) {
        child<QSlider>("zoom")->setValue(8640);
        child<QScrollBar>("scroll")->setValue(4680);
    }
    const int W = child<QWidget>("temp")->width();
    // The visible range's end is exclusive: first + W at one slot a column, or 0–8640 for the
    // whole day.
    const statformat::SlotRange visible = m_viewer->visibleRange();
    QCOMPARE(visible.first, zoomed ? 4680 : 0);
    QCOMPARE(visible.end, zoomed ? 4680 + W : 8640);
    m_operator.answer = answer;

    const QString out = m_cache->filePath(picture ? QStringLiteral("saved.png") : QStringLiteral("saved.csv"));
    // Returns a fixed path so no file dialog opens.
    m_viewer->setSaveFileChooser([&](const QString &, const QString &, const QString &, QString *) { return out; });
    picture ? m_viewer->exportPngClick() : m_viewer->exportCsvClick();

    QVERIFY2(m_operator.messages.isEmpty(), qPrintable(m_operator.messages.join(u'\n')));
    // The question comes only when zoomed, and it names the visible part starting at 13:00.
    QCOMPARE(m_operator.questions.size(), zoomed ? 1 : 0);
    if (zoomed)
        QVERIFY2(m_operator.questions.first().contains(QStringLiteral("13:00–")), qPrintable(m_operator.questions.first()));
    // An empty range means the whole day here, as the CSV's first data line at midnight shows.
    const statformat::SlotRange expected = zoomed && answer ? visible : statformat::SlotRange{};
    QFile saved(out);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    const QByteArray bytes = saved.readAll();
    const DaySeries &series = m_viewer->document().series();
    if (picture) {
        // The same picture written directly by statexport with the viewer's current options must
        // match the saved one byte for byte.
        const QString reference = m_cache->filePath(QStringLiteral("reference.png"));
        QVERIFY(statexport::writePng(series, statexport::pictureTitle(m_viewer->document()),
                                     statexport::defaultPictureSize, reference, nullptr,
                                     {child<QToolButton>("Z")->isChecked(), child<QToolButton>("AA")->isChecked(),
                                      expected}));
        QFile r(reference);
        QVERIFY(r.open(QIODevice::ReadOnly));
        QVERIFY(bytes == r.readAll());
    } else {
        // Compared with the exporter's own output for the Excel dialect.
        QCOMPARE(bytes, statexport::csv(series, csv::dialectOfFilter(csv::excelFilter()), QDate(2009, 3, 5), expected));
        const QList<QByteArray> lines = bytes.trimmed().split('\n');
        QVERIFY(lines.value(1).contains(zoomed && answer ? "05.03.2009 13:00:00" : "05.03.2009 00:00:00"));
    }
}

void TestTViewer::theCursorBlinksOnTheScreenOnly()
{
    m_viewer->openFile(QStringLiteral("09-03-05.INC"));
    QVERIFY(QTest::qWaitForWindowExposed(m_viewer.get()));
    child<QSlider>("zoom")->setValue(8640);   // one slot a column
    auto *temp = child<QWidget>("temp");
    // At one slot a column with no scroll, the click at column 200 puts the cursor on column 200.
    QTest::mouseClick(temp, Qt::LeftButton, {}, QPoint(200, 10));
    const int x = m_viewer->navigation().cursorColumn();
    QCOMPARE(x, 200);
    // One phase shows the column inverted, the other the picture; the
    // picture itself never holds the cursor.
    bool shown = false, hidden = false;
    // Polls for up to 3 seconds. Each grab may catch either phase, and the flags remember what was
    // seen until both phases have been.
    QTRY_VERIFY_WITH_TIMEOUT(([&] {
        const QImage screen = temp->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QImage &picture = m_viewer->pictures().image(ChartPictures::Temperature);
        bool inverted = true, same = true;
        for (int y = 0; y < picture.height(); ++y) {
            const QRgb p = picture.pixel(x, y) & 0xFFFFFF, s = screen.pixel(x, y) & 0xFFFFFF;
            // Bitwise NOT of the RGB bits is the inverted colour.
            inverted = inverted && s == (~p & 0xFFFFFF);
            same = same && s == p;
        }
        // The 50 columns right of the cursor must match the picture in both phases.
        const bool rest = screen.copy(x + 1, 0, 50, picture.height()) == picture.copy(x + 1, 0, 50, picture.height());
        shown = shown || (inverted && rest);
        hidden = hidden || (same && rest);
        return shown && hidden;
    }()), 3000);
}

// The 9th has no file in the cache.
void TestTViewer::aFileThatCannotBeReadIsReportedAndNamedInTheCaption()
{
    m_viewer->openFile(QStringLiteral("09-03-05.INC"));
    m_viewer->openFile(QStringLiteral("09-03-09.INC"), 12);
    QCOMPARE(m_operator.messages, QStringList{QStringLiteral("Ошибка при открытии файла!")});
    QCOMPARE(m_viewer->windowTitle(), QStringLiteral("[09-03-09.INC] - Статистика за 9.03.2009 г., понедельник"));
    QVERIFY(!m_viewer->document().loaded());
    // The previous day's tabs stay, while the document is not loaded.
    QCOMPARE(child<QTabBar>("tabs")->count(), 3);   // the old tabs stay
    // The cabinet asked for is kept so a later load can select it.
    QCOMPARE(m_viewer->document().requestedCabinet(), 12);   // kept for the next load
}

void TestTViewer::nothingOfThePreviousDayStaysAfterAFileWithoutData_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("exists");
    QTest::newRow("an empty file") << QStringLiteral("09-03-07.INC") << true;
    QTest::newRow("a file that cannot be read") << QStringLiteral("09-03-09.INC") << false;
}

// After loading a day and then a file without data, the charts must show no grid or curves of the
// day before.
void TestTViewer::nothingOfThePreviousDayStaysAfterAFileWithoutData()
{
    QFETCH(QString, name);
    QFETCH(bool, exists);
    if (exists) {
        QFile empty(m_cache->filePath(name));
        QVERIFY(empty.open(QIODevice::WriteOnly));
    }
    m_viewer->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_viewer.get()));
    // The left fifth of a chart: grid and curves while a day is loaded,
    // plain background once none is.
    auto leftPart = [this](const char *chart) {
        // Cropped 2 pixels on each side to leave out the frame, keeping the left fifth of the
        // chart.
        const QImage shot = child<QWidget>(chart)->grab().toImage();
        return shot.copy(2, 2, shot.width() / 5, shot.height() - 4);
    };
    // Plain means every pixel has the colour of the top-left one.
    auto plain = [](const QImage &image) {
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) != image.pixel(0, 0))
                    return false;
        return true;
    };
    m_viewer->openFile(QStringLiteral("09-03-05.INC"));
    QVERIFY(m_viewer->document().loaded());
    for (const char *chart : {"temp", "hum", "st"})
        QVERIFY2(!plain(leftPart(chart)), chart);

    m_viewer->openFile(name);
    QVERIFY(!m_viewer->document().loaded());
    for (const char *chart : {"temp", "hum", "st"})
        QVERIFY2(plain(leftPart(chart)), chart);
    // The date shown comes from the file name even when the file is empty or cannot be read.
    QCOMPARE(m_viewer->document().dateText().left(9), exists ? QStringLiteral("7.03.2009") : QStringLiteral("9.03.2009"));
}

void TestTViewer::aDamagedFileSaysHowManyRecordsWereSkipped()
{
    // Cutting 7 bytes off the end damages the last record. Exactly one record is reported skipped,
    // and the rest still loads.
    QFile f(m_cache->filePath(QStringLiteral("09-03-05.INC")));
    QVERIFY(f.open(QIODevice::ReadWrite));
    QVERIFY(f.resize(f.size() - 7));
    f.close();
    m_viewer->openFile(QStringLiteral("09-03-05.INC"));
    QCOMPARE(m_operator.messages, QStringList{QStringLiteral("Файл повреждён: пропущено записей: 1")});
    QVERIFY(m_viewer->document().loaded());
}

void TestTViewer::rollingHumidityUpGivesTemperatureItsRoom()
{
    m_viewer->openFile(QStringLiteral("09-03-05.INC"));
    QVERIFY(QTest::qWaitForWindowExposed(m_viewer.get()));
    auto *t = child<RollPanel>("T");
    auto *h = child<RollPanel>("H");
    // Both panels start equal in height.
    const int both = t->height();
    QCOMPARE(h->height(), both);
    h->setRolledUp(true);
    // Rolled up, the humidity panel keeps 21 pixels and the temperature panel takes the rest.
    QCOMPARE(h->height(), 21);
    QVERIFY(t->height() >= 2 * both - 21);
    // The temperature picture is drawn 22 pixels shorter than its panel.
    QCOMPARE(m_viewer->pictures().size(ChartPictures::Temperature).height(), t->height() - 22);
    h->setRolledUp(false);
    QCOMPARE(t->height(), both);
}

void TestTViewer::sixtyThreeCabinetsScrollTheirTabsInsteadOfGrowingTheWindow()
{
    // A range spec gives all 63 cabinets.
    writeDay(QStringLiteral("09-03-07.INC"), QStringLiteral("1-63"), 7);
    m_viewer->openFile(QStringLiteral("09-03-07.INC"), 63);
    QVERIFY(QTest::qWaitForWindowExposed(m_viewer.get()));
    // The window keeps its 800 pixels, and its minimum stays below 600 so the tabs do not force it
    // taller.
    QCOMPARE(m_viewer->height(), 800);
    QVERIFY(m_viewer->minimumSizeHint().height() < 600);
    auto *tabs = child<QTabBar>("tabs");
    QCOMPARE(tabs->count(), 63);
    QCOMPARE(tabs->tabText(tabs->currentIndex()), QStringLiteral("63"));
    // The chosen cabinet's tab is scrolled into sight.
    QVERIFY(tabs->rect().contains(tabs->tabRect(tabs->currentIndex())));
}

QTEST_MAIN(TestTViewer)
#include "test_tviewer.moc"
