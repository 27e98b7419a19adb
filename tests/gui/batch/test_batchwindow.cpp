/*
 * Exercises BatchWindow on day files built by hand in initTestCase. Cabinets 12 and 13 are present
 * on 1, 2 and 4 March, cabinet 12 alone on 20 to 22 February, and a cp1251 task file 12.txt holds
 * two placements of cabinet 12. Each test makes its own window on the two shared temporary folders
 * and checks one thing: the overlay of a compared cabinet, alignment with the previous placement,
 * view movement by keys, wheel and drag, or the dayRequested signal. Pixel checks grab the chart
 * and count exact overlay-colour pixels inside the temperature panel from ChartLayout.
 */
#include <QtTest>

#include "batch/batchchartwidget.h"
#include "batch/batchseries.h"
#include "batch/batchwindow.h"
#include "link/cp1251.h"
#include "unit/batch/batchfixture.h"

using namespace batch;

// The batch window on small hand-built days: cabinets 12 and 13 from 1 to 4
// March 2026, no file for the 3rd; cabinet 13 runs 2 °C warmer, so its line
// lies apart from cabinet 12's.
class TestBatchWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void twoCabinetsAreOverlaidInTheirOwnColourWithALegend();
    void thePreviousPlacementIsLaidOverOnTheDayOfIncubation();
    void keysWheelAndDragMoveTheView();
    void aDoubleClickOnADayAsksForItsFile();

private:
    // Day files are written here, and both folders are shared by every test.
    QTemporaryDir m_cache;
    QTemporaryDir m_data;
};

void TestBatchWindow::initTestCase()
{
    for (int d : {1, 2, 4}) {
        DayFileBuilder day;
        // Writes a record every 30 slots. Cabinet 12 reads 38.5 on slots that are multiples of 600
        // (0, 600, 1200, …) and 37.5 on the others; cabinet 13 always reads 39.5.
        for (int slot = 0; slot < slotsPerDay; slot += 30)
            day.record(slotTime(slot), {block(12, 37.5f + (slot % 600 == 0 ? 1.0f : 0.0f)), block(13, 39.5f)});
        // The 3rd is left out, so day index 2 of the batch has no file.
        QVERIFY(saveDay(m_cache, QDate(2026, 3, d), day));
    }
    // These February days back the earlier placement that the second test lays over.
    for (int d = 20; d <= 22; ++d) {
        DayFileBuilder day;
        for (int slot = 0; slot < slotsPerDay; slot += 30)
            day.record(slotTime(slot), {block(12, 36.0f)});
        QVERIFY(saveDay(m_cache, QDate(2026, 2, d), day));
    }
    // Two placements of cabinet 12: 20 February 06:00 and 1 March 10:00.
    QFile task(QDir(m_data.path()).filePath(QStringLiteral("12.txt")));
    QVERIFY(task.open(QIODevice::WriteOnly));
    // Each placement is a header line with its start and end, followed by one stage line with its
    // setpoints, all three days long.
    task.write(cp1251::encode(QStringLiteral(
        "Куры - 03 д. 00 час., \t20.02.2026 06:00 \t23.02.2026 06:00\r\n"
        "  03 д. 00 час., \t37.8°C 55%, \t20.02.2026 06:00 \t23.02.2026 06:00\r\n"
        "Куры - 03 д. 00 час., \t01.03.2026 10:00 \t04.03.2026 10:00\r\n"
        "  03 д. 00 час., \t37.8°C 55%, \t01.03.2026 10:00 \t04.03.2026 10:00\r\n")));
}

// Counts pixels of a colour in a rectangle of a picture.
static int pixelsOf(const QImage &image, const QRect &r, const QColor &colour)
{
    int n = 0;
    // The bounds are inclusive because QRect's bottom() and right() are the last pixel rows and
    // columns inside it.
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            n += image.pixelColor(x, y) == colour;
    return n;
}

void TestBatchWindow::twoCabinetsAreOverlaidInTheirOwnColourWithALegend()
{
    BatchWindow w(m_cache.path(), m_data.path());
    QVERIFY(w.showDates(12, QDate(2026, 3, 1), QDate(2026, 3, 4)));
    w.resize(1200, 700);
    w.show();
    const QRect panel = ChartLayout::of(w.chart()->rect()).temperature;
    const QImage before = w.chart()->grab().toImage();
    // With nothing compared, the overlay colour does not appear in the panel.
    QCOMPARE(pixelsOf(before, panel, overlayColour(0)), 0);

    // Compares cabinet 13 without the previous-placement option, so the overlay covers the same
    // dates and needs no shift.
    w.setCompared({13}, false);
    QCOMPARE(w.chart()->overlays().size(), 1);
    const Overlay &o = w.chart()->overlays().first();
    QCOMPARE(o.legend, QStringLiteral("Шкаф №13"));
    QCOMPARE(o.offset, 0);
    QCOMPARE(o.batch->cabinet, 13);
    // Index 2 is 3 March, which has no file.
    QCOMPARE(o.batch->days.at(2).status, BatchDay::Status::NoFile);
    const QImage after = w.chart()->grab().toImage();
    // The line and the legend's sample, in the upper part of the panel
    // where 39.5 °C lies.
    QVERIFY(pixelsOf(after, panel, overlayColour(0)) > panel.width() / 2);
    const QRect lowerHalf(panel.left(), panel.center().y(), panel.width(), panel.height() / 2);
    // Cabinet 13's line is at 39.5, so nothing of its colour may fall in the lower half of the
    // panel.
    QCOMPARE(pixelsOf(after, lowerHalf, overlayColour(0)), 0);
}

void TestBatchWindow::thePreviousPlacementIsLaidOverOnTheDayOfIncubation()
{
    BatchWindow w(m_cache.path(), m_data.path());
    // The placement containing 2 March is the one that starts on 1 March at 10:00, so its origin
    // hour is 10.
    QVERIFY2(w.showPlacement(12, QDate(2026, 3, 2)), qPrintable(w.lastMessage()));
    QCOMPARE(w.batch()->span.originHour, 10);
    // An empty cabinet list with true asks for the previous placement of the same cabinet only.
    w.setCompared({}, true);
    QCOMPARE(w.chart()->overlays().size(), 1);
    const Overlay &o = w.chart()->overlays().first();
    QCOMPARE(o.batch->span.from, QDate(2026, 2, 20));
    // 10:00 on 1 March lies over 06:00 on 20 February: 4 hours later in
    // the day, 1440 slots.
    QCOMPARE(o.offset, 3600 - 2160);
    const qint64 mainSlot = 8640 + 3600;   // 2 March 10:00, day 2
    QCOMPARE(w.batch()->dayOfIncubation(mainSlot), 2);
    // Subtracting the offset maps the slot onto the overlay's own time axis, which lands on the
    // same day of incubation.
    QCOMPARE(o.batch->dayOfIncubation(mainSlot - o.offset), 2);
    QVERIFY(o.legend.contains(QStringLiteral("20.02.2026")));
}

void TestBatchWindow::keysWheelAndDragMoveTheView()
{
    BatchWindow w(m_cache.path(), m_data.path());
    QVERIFY(w.showDates(12, QDate(2026, 3, 1), QDate(2026, 3, 4)));
    w.resize(1200, 700);
    w.show();
    BatchChartWidget *c = w.chart();
    // showDates from the 1st to the 4th covers four days, 34560 slots.
    const qint64 total = 4 * qint64(slotsPerDay);
    QCOMPARE(c->view().count(), total);

    QTest::keyClick(c, Qt::Key_Plus);
    // Plus zooms by 1.5 with rounding: 34560 / 1.5 = 23040.
    QCOMPARE(c->view().count(), qint64(std::llround(total / 1.5)));
    QTest::keyClick(c, Qt::Key_End);
    QCOMPARE(c->view().first() + c->view().count(), total);
    QTest::keyClick(c, Qt::Key_Home);
    QCOMPARE(c->view().first(), 0);
    QTest::keyClick(c, Qt::Key_PageDown);
    // PageDown moves by one view width but stops where the view meets the end: min(23040, 34560 −
    // 23040) = 11520.
    QCOMPARE(c->view().first(), std::min(c->view().count(), total - c->view().count()));

    // Ctrl+wheel keeps the slot under the pointer where it was.
    const QRect ruler = ChartLayout::of(c->rect()).ruler;
    // A quarter of the way across the ruler, 100 px below its centre.
    const QPoint at(ruler.left() + ruler.width() / 4, ruler.center().y() + 100);
    const qint64 under = slotAtX(c->rect(), c->view(), at.x());
    // An angle delta of 960 is eight notches of 120.
    QWheelEvent wheel(at, c->mapToGlobal(at), {}, {0, 120 * 8}, Qt::NoButton, Qt::ControlModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(c, &wheel);
    QVERIFY(c->view().count() < total / 5);
    // The tolerance is one pixel's worth of slots, plus one for rounding.
    QVERIFY(std::abs(slotAtX(c->rect(), c->view(), at.x()) - under) <= c->view().count() / ruler.width() + 1);

    // Zooming in all the way ends at a few minutes, every slot wide.
    for (int i = 0; i < 40; ++i)
        QTest::keyClick(c, Qt::Key_Plus);
    // Forty presses are more than enough to reach the zoom floor, where the view stays.
    QCOMPARE(c->view().count(), BatchViewport::minimumSlots);

    // A drag to the right shows earlier slots.
    const qint64 first = c->view().first();
    QTest::mousePress(c, Qt::LeftButton, {}, at);
    // A move with the left button held, half the ruler to the right of the press point.
    QMouseEvent move(QEvent::MouseMove, QPointF(at + QPoint(ruler.width() / 2, 0)), c->mapToGlobal(QPointF(at)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(c, &move);
    QTest::mouseRelease(c, Qt::LeftButton, {}, at + QPoint(ruler.width() / 2, 0));
    // At minimumSlots across the ruler, half the ruler width is minimumSlots / 2 slots.
    QCOMPARE(c->view().first(), first - BatchViewport::minimumSlots / 2);

    // The 0 key shows all four days again.
    QTest::keyClick(c, Qt::Key_0);
    QCOMPARE(c->view().count(), total);
}

void TestBatchWindow::aDoubleClickOnADayAsksForItsFile()
{
    BatchWindow w(m_cache.path(), m_data.path());
    QVERIFY(w.showDates(12, QDate(2026, 3, 1), QDate(2026, 3, 4)));
    w.resize(1200, 700);
    w.show();
    QSignalSpy spy(&w, &BatchWindow::dayRequested);
    const QRect ruler = ChartLayout::of(w.chart()->rect()).ruler;
    // Centre of a day on the four-day ruler, at (2·day + 1)/8 of its width; day 1 falls at 3/8.
    auto dayX = [&](int day) { return ruler.left() + ruler.width() * (2 * day + 1) / 8; };
    // 50 px below the ruler, on the chart itself.
    QTest::mouseDClick(w.chart(), Qt::LeftButton, {}, QPoint(dayX(1), ruler.bottom() + 50));
    QCOMPARE(spy.size(), 1);
    // The first argument is the day file's name for 2 March, and the second is the cabinet.
    QCOMPARE(spy.at(0).at(0).toString(), QStringLiteral("26-03-02.INC"));
    QCOMPARE(spy.at(0).at(1).toInt(), 12);
    // The 3rd has no file: nothing to open.
    QTest::mouseDClick(w.chart(), Qt::LeftButton, {}, QPoint(dayX(2), ruler.bottom() + 50));
    QCOMPARE(spy.size(), 1);
}

QTEST_MAIN(TestBatchWindow)
#include "test_batchwindow.moc"
