/*
 * Paints a batch chart into one rectangle split into a ruler, a temperature panel, a humidity
 * panel and a marks strip. Each panel reduces the batch's slots to one Column per pixel: the
 * lowest and highest measurement and the last set point. It does the same for each overlay batch,
 * shifted by that overlay's offset, and fits one vertical scale to all of them. It then draws the
 * tolerance band, the set-point line, the overlay lines and the measured line, in that order, so
 * the batch's own measurement lies on top. The ruler and strip are drawn after both panels.
 */
#include "batch/batchchart.h"

#include "batch/batchseries.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <functional>
#include <cmath>
#include <limits>
#include <vector>

namespace batch {

namespace {

// Fixed pixel sizes of the value axis on the left, the ruler on top and the marks strip at the
// bottom; ChartLayout::of and drawAxis both rely on them.
constexpr int axisWidth = 46;
constexpr int rulerHeight = 34;
constexpr int marksHeight = 24;

const QColor measuredColour(0, 0, 160);
const QColor setPointColour(0, 140, 0);
const QColor bandColour(0, 170, 0, 45);
const QColor gapColour(215, 215, 215);
const QColor aboveColour(220, 30, 30);
const QColor belowColour(30, 90, 230);
const QColor alarmColour(140, 0, 0);

enum class Quantity { Temperature, Humidity };

// What one pixel column of one series holds.
struct Column
{
    // Starting lo at +infinity and hi at −infinity makes an untouched column empty for any(); the
    // first measurement sets both.
    float lo = std::numeric_limits<float>::infinity();
    float hi = -std::numeric_limits<float>::infinity();
    // 0 means no set point here and in every test of setPoint below.
    float setPoint = 0;   // the last one in the column
    bool any() const { return lo <= hi; }
};

// The columns of one batch over the view; slots outside the batch or
// without data leave a column empty.
std::vector<Column> columnsOf(const Batch &b, qint64 offset, const BatchViewport &view, int width, Quantity q)
{
    std::vector<Column> cols(size_t(std::max(width, 0)));
    // Fractional slots per column: 1000 slots over 100 columns gives 10, so column 3 reads slots
    // first+30 up to first+40.
    const double perColumn = double(view.count()) / std::max(width, 1);
    for (int x = 0; x < width; ++x) {
        // Subtracting offset turns a chart slot into this batch's slot. Keeping e at least a+1
        // means that, when zoomed in so far that a column is narrower than a slot, the column
        // still reads the slot under it.
        const qint64 a = view.first() + qint64(x * perColumn) - offset;
        const qint64 e = std::max(a + 1, view.first() + qint64((x + 1) * perColumn) - offset);
        Column &c = cols[size_t(x)];
        // Slots before the batch, which an overlay's offset can produce, are skipped by starting
        // at 0.
        for (qint64 s = std::max<qint64>(a, 0); s < e && s < b.slotCount(); ++s) {
            const DaySeries *d = b.seriesAt(s);
            if (!d) {
                // A day without a series: s jumps to that day's last slot, so the loop's ++s lands
                // on the next day's first.
                s = (s / slotsPerDay + 1) * slotsPerDay - 1;   // skip the rest of that day
                continue;
            }
            const auto i = size_t(s % slotsPerDay);
            const float m = q == Quantity::Temperature ? d->tMeas[i] : d->hMeas[i];
            const float sp = q == Quantity::Temperature ? d->tTask[i] : d->hTask[i];
            // A value of exactly 0 counts as absent, so it neither widens the column nor replaces
            // the set point.
            if (sp != 0)
                c.setPoint = sp;
            if (m != 0) {
                c.lo = std::min(c.lo, m);
                c.hi = std::max(c.hi, m);
            }
        }
    }
    return cols;
}

struct Scale
{
    double lo = 0, hi = 1;
    QRect rect;
    // Maps lo to rect.bottom() and hi to height−1 rows above it, so larger values go up.
    double y(double v) const { return rect.bottom() - (v - lo) / (hi - lo) * (rect.height() - 1); }
};

Scale scaleOf(const QList<const std::vector<Column> *> &all, double tolerance, const QRect &rect, double minimumSpan)
{
    double lo = std::numeric_limits<double>::infinity(), hi = -lo;
    for (const auto *cols : all)
        for (const Column &c : *cols) {
            if (c.any()) {
                lo = std::min(lo, double(c.lo));
                hi = std::max(hi, double(c.hi));
            }
            // The whole band around each set point is kept in range, not just the set point
            // itself.
            if (c.setPoint != 0) {
                lo = std::min(lo, c.setPoint - tolerance);
                hi = std::max(hi, c.setPoint + tolerance);
            }
        }
    // Nothing to show, with lo still at +infinity: fall back to 0..minimumSpan.
    if (!(lo <= hi)) {
        lo = 0;
        hi = minimumSpan;
    }
    // A narrow range is widened about its middle. Readings of 37.4..37.6 with a minimum of 1.0
    // become 37.0..38.0, then 6% padding on each side gives 36.94..38.06.
    if (hi - lo < minimumSpan) {
        const double mid = (lo + hi) / 2;
        lo = mid - minimumSpan / 2;
        hi = mid + minimumSpan / 2;
    }
    const double pad = (hi - lo) * 0.06;
    return Scale{lo - pad, hi + pad, rect};
}

// A line through the columns, broken where a column is empty.
void drawLine(QPainter &p, const std::vector<Column> &cols, const Scale &s, int left, bool setPoints)
{
    QPainterPath path;
    bool open = false;
    for (size_t x = 0; x < cols.size(); ++x) {
        const Column &c = cols[x];
        // Set-point mode puts one point per column at the set point. Measured mode draws a
        // vertical stroke from hi down to lo, so a column's whole spread shows.
        const bool has = setPoints ? c.setPoint != 0 : c.any();
        if (!has) {
            open = false;
            continue;
        }
        const double px = left + double(x) + 0.5;
        const double y1 = s.y(setPoints ? c.setPoint : c.hi);
        const double y2 = s.y(setPoints ? c.setPoint : c.lo);
        // Joining to the previous column keeps a run continuous; an empty column clears open, so
        // the next run starts with moveTo.
        if (open)
            path.lineTo(px, y1);
        else
            path.moveTo(px, y1);
        if (y2 != y1)
            path.lineTo(px, y2);
        open = true;
    }
    p.drawPath(path);
}

// One polygon per run of columns with a set point: a rectangle per column
// costs a pass of the rasterizer each, far too slow when zoomed in, where
// the band fills most of the panel.
void drawBand(QPainter &p, const std::vector<Column> &cols, const Scale &s, int left, double tolerance)
{
    p.setPen(Qt::NoPen);
    p.setBrush(bandColour);
    QPolygonF upper, lower;
    // Closes the current run as one outline: the upper edge left to right, then the reversed lower
    // edge back.
    auto flush = [&] {
        if (!upper.isEmpty()) {
            std::reverse(lower.begin(), lower.end());
            p.drawPolygon(upper + lower);
        }
        upper.clear();
        lower.clear();
    };
    for (size_t x = 0; x < cols.size(); ++x) {
        const Column &c = cols[x];
        if (c.setPoint == 0) {
            flush();
            continue;
        }
        const double top = s.y(c.setPoint + tolerance), bottom = s.y(c.setPoint - tolerance);
        // Each column adds both of its edge x positions, so the outline steps wherever the set
        // point changes between columns.
        const double x0 = left + double(x), x1 = x0 + 1;
        upper << QPointF(x0, top) << QPointF(x1, top);
        lower << QPointF(x0, bottom) << QPointF(x1, bottom);
    }
    flush();
    p.setBrush(Qt::NoBrush);
}

int xOfSlot(const QRect &r, const BatchViewport &v, qint64 slot)
{
    // The pixel of a slot's left edge: view.first() maps to r.left(), and first+count maps to
    // r.left()+r.width(); floor keeps slots before the view to the left of it.
    return r.left() + int(std::floor(double(slot - v.first()) * r.width() / double(std::max<qint64>(v.count(), 1))));
}

void drawAxis(QPainter &p, const Scale &s, const QString &unit)
{
    const double span = s.hi - s.lo;
    // Tick step: the power of ten at or below a quarter of the span, multiplied by 1, 2 or 5 until
    // at most six steps fit. A span of 12 gives base 1; 12 steps are too many, while a step of 2
    // gives 6, so the step is 2.
    double step = std::pow(10.0, std::floor(std::log10(span / 4)));
    for (double m : {1.0, 2.0, 5.0})
        if (span / (step * m) <= 6) {
            step *= m;
            break;
        }
    p.setPen(QColor(225, 225, 225));
    // A step of 0.5 shows one decimal and 0.05 shows two.
    const int decimals = step < 1 ? (step < 0.1 ? 2 : 1) : 0;
    for (double v = std::ceil(s.lo / step) * step; v <= s.hi; v += step) {
        const int y = int(s.y(v));
        p.setPen(QColor(225, 225, 225));
        p.drawLine(s.rect.left(), y, s.rect.right(), y);
        p.setPen(Qt::black);
        p.drawText(QRect(0, y - 8, axisWidth - 4, 16), Qt::AlignRight | Qt::AlignVCenter,
                   QString::number(v, 'f', decimals));
    }
    p.save();
    p.translate(10, s.rect.center().y());
    p.rotate(-90);
    p.drawText(QRect(-60, -10, 120, 20), Qt::AlignCenter, unit);
    p.restore();
}

void drawPanel(QPainter &p, const QRect &r, const Batch &main, const QString &mainLegend,
               const QList<Overlay> &overlays, const BatchViewport &view, Quantity q)
{
    // The main batch's tolerance sets the band and the scale, even when overlays are shown.
    const double tolerance = q == Quantity::Temperature ? main.tolerances.temperature : main.tolerances.humidity;
    const std::vector<Column> own = columnsOf(main, 0, view, r.width(), q);
    std::vector<std::vector<Column>> others;
    for (const Overlay &o : overlays)
        others.push_back(columnsOf(*o.batch, o.offset, view, r.width(), q));
    QList<const std::vector<Column> *> all{&own};
    for (const auto &o : others)
        all.append(&o);
    // Minimum spans of 1 °C and 10 % keep a near-constant series from filling the panel height
    // with small wiggles.
    const Scale s = scaleOf(all, tolerance, r, q == Quantity::Temperature ? 1.0 : 10.0);

    p.fillRect(r, Qt::white);
    drawAxis(p, s, q == Quantity::Temperature ? QStringLiteral("°C") : QStringLiteral("%"));
    // Clipping keeps the band and lines inside the panel; the legend drawn later is not clipped.
    p.setClipRect(r);
    drawBand(p, own, s, r.left(), tolerance);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(setPointColour, 1, Qt::DashLine));
    drawLine(p, own, s, r.left(), true);
    for (size_t i = 0; i < others.size(); ++i) {
        p.setPen(QPen(overlays.at(int(i)).colour, 1));
        drawLine(p, others[i], s, r.left(), false);
    }
    p.setPen(QPen(measuredColour, 1));
    drawLine(p, own, s, r.left(), false);
    p.setClipping(false);
    p.setPen(Qt::gray);
    p.drawRect(r.adjusted(0, 0, -1, -1));

    // Legend: which line is which.
    struct Entry { QColor colour; QString text; Qt::PenStyle style; };
    QList<Entry> entries{{measuredColour, mainLegend, Qt::SolidLine},
                         {setPointColour, QStringLiteral("уставка ± допуск"), Qt::DashLine}};
    for (const Overlay &o : overlays)
        entries.append({o.colour, o.legend, Qt::SolidLine});
    // Boxes are placed leftward from the panel's right edge, walking the entries in reverse, so
    // they read in list order from left to right.
    int x = r.right() - 8;
    const QFontMetrics fm = p.fontMetrics();
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        const int w = fm.horizontalAdvance(it->text) + 40;
        x -= w;
        const QRect box(x, r.top() + 4, w - 4, fm.height() + 2);
        p.fillRect(box, QColor(255, 255, 255, 220));
        p.setPen(QPen(it->colour, 2, it->style));
        p.drawLine(box.left() + 3, box.center().y(), box.left() + 19, box.center().y());
        p.setPen(Qt::black);
        p.drawText(box.adjusted(22, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, it->text);
    }
}

template<typename Run>
void drawRuns(QPainter &p, const QRect &strip, const BatchViewport &view, const QList<Run> &runs,
              const std::function<QColor(const Run &)> &colour)
{
    for (const Run &run : runs) {
        // Runs wholly outside the view are skipped; the test against first treats end as
        // exclusive.
        if (run.end <= view.first() || run.first >= view.first() + view.count())
            continue;
        const int x1 = std::max(strip.left(), xOfSlot(strip, view, run.first));
        // x2 is the pixel before the run's end, kept at least x1 so a run shorter than a pixel
        // still gets a one-pixel mark.
        const int x2 = std::min(strip.right(), std::max(x1, xOfSlot(strip, view, run.end) - 1));
        p.fillRect(QRect(QPoint(x1, strip.top()), QPoint(x2, strip.bottom())), colour(run));
    }
}

}  // namespace

qint64 incubationOffset(const Batch &main, const Batch &other)
{
    auto originSlot = [](const Batch &b) {
        // The slot of the incubation origin, counted from the batch's first day; seconds are
        // divided by 10, so a slot is 10 s. Origins at slots 1000 and 400 give an offset of 600,
        // so the overlay's slot is the chart slot − 600.
        return (b.span.from.daysTo(b.span.originDate) * 86400 + qint64(b.span.originHour) * 3600) / 10;
    };
    return originSlot(main) - originSlot(other);
}

QColor overlayColour(int index)
{
    static const QColor colours[] = {QColor(230, 120, 0), QColor(160, 0, 160), QColor(0, 150, 160),
                                     QColor(120, 80, 20), QColor(200, 0, 90)};
    // Colours repeat after the fifth overlay.
    return colours[index % int(std::size(colours))];
}

ChartLayout ChartLayout::of(const QRect &rect)
{
    ChartLayout l;
    const int left = rect.left() + axisWidth;
    // The width is at least 1 so that later divisions by it hold.
    const int width = std::max(1, rect.width() - axisWidth);
    l.ruler = QRect(left, rect.top(), width, rulerHeight);
    // The height left after the ruler, the strip and 4 px of gaps is split between the panels, and
    // humidity takes the odd pixel. A 300 px rect gives 238, or 119 each.
    const int panels = std::max(2, rect.height() - rulerHeight - marksHeight - 4);
    l.temperature = QRect(left, l.ruler.bottom() + 1, width, panels / 2);
    l.humidity = QRect(left, l.temperature.bottom() + 3, width, panels - panels / 2);
    l.marks = QRect(left, l.humidity.bottom() + 2, width, marksHeight);
    return l;
}

qint64 slotAtX(const QRect &rect, const BatchViewport &view, int x)
{
    const ChartLayout l = ChartLayout::of(rect);
    // The fraction stays below 1 even at or past the right edge.
    const double at = std::clamp(double(x - l.ruler.left()) / std::max(1, l.ruler.width()), 0.0, 0.999999);
    return view.slotAt(at);
}

void paintBatchChart(QPainter &p, const QRect &rect, const Batch &main, const QString &mainLegend,
                     const QList<Overlay> &overlays, const BatchViewport &view)
{
    p.save();
    p.fillRect(rect, QColor(245, 245, 245));
    const ChartLayout l = ChartLayout::of(rect);
    // Both panels are painted first, so the gap hatching and day lines below go over them.
    drawPanel(p, l.temperature, main, mainLegend, overlays, view, Quantity::Temperature);
    drawPanel(p, l.humidity, main, mainLegend, overlays, view, Quantity::Humidity);

    // Time of day on the ruler's lower half, as fine as the zoom allows:
    // the first step whose labels are at least 44 px apart.
    const double pxPerSlot = double(l.ruler.width()) / double(std::max<qint64>(view.count(), 1));
    // With 1000 slots over 500 px (0.5 px per slot), 6 and 60 give ticks under 44 px apart, while
    // 360 gives 180 px, so the ticks are hourly. The step stays 0 when even 2160 slots span less
    // than 44 px, and then no times are drawn.
    const qint64 steps[] = {6, 60, 360, 1080, 2160};   // 1 min, 10 min, 1 h, 3 h, 6 h
    qint64 step = 0;
    for (qint64 candidate : steps)
        if (candidate * pxPerSlot >= 44) {
            step = candidate;
            break;
        }
    // Days: boundaries, the ruler's labels and the gaps.
    const qint64 firstDay = view.first() / slotsPerDay;
    // The last day is the one holding the view's last slot; days beyond main.days are not drawn.
    const qint64 lastDay = (view.first() + view.count() - 1) / slotsPerDay;
    const QFontMetrics fm = p.fontMetrics();
    for (qint64 d = firstDay; d <= lastDay && d < main.days.size(); ++d) {
        const int x1 = std::max(l.ruler.left(), xOfSlot(l.ruler, view, d * slotsPerDay));
        const int x2 = std::min(l.ruler.right(), xOfSlot(l.ruler, view, (d + 1) * slotsPerDay) - 1);
        const BatchDay &day = main.days.at(int(d));
        if (!day.hasData()) {
            for (const QRect &panel : {l.temperature, l.humidity})
                p.fillRect(QRect(QPoint(x1, panel.top() + 1), QPoint(x2, panel.bottom() - 1)),
                           QBrush(gapColour, Qt::BDiagPattern));
            const QString text = day.gapText();
            p.setPen(Qt::darkGray);
            // Gap text goes horizontally if it fits. Otherwise it is rotated when the day is wider
            // than a line of text, and omitted when it is not.
            if (fm.horizontalAdvance(text) < x2 - x1 - 4) {
                p.drawText(QRect(x1, l.temperature.center().y() - 10, x2 - x1 + 1, 20), Qt::AlignCenter, text);
            } else if (x2 - x1 > fm.height()) {
                p.save();
                p.translate((x1 + x2) / 2, l.temperature.center().y());
                p.rotate(-90);
                p.drawText(QRect(-80, -fm.height() / 2, 160, fm.height()), Qt::AlignCenter, text);
                p.restore();
            }
        }
        p.setPen(QColor(150, 150, 150));
        for (const QRect &panel : {l.temperature, l.humidity})
            p.drawLine(x1, panel.top(), x1, panel.bottom());
        // The day is numbered by its last slot, the same rule the report uses; 0 or less gets the
        // pre-incubation label.
        const int n = main.dayOfIncubation(d * slotsPerDay + slotsPerDay - 1);
        const QString dayText = (n > 0 ? QStringLiteral("День %1").arg(n) : QStringLiteral("до закладки"))
                                + QStringLiteral(", ") + day.date.toString(QStringLiteral("dd.MM"));
        p.setPen(Qt::black);
        const QRect cell(x1, l.ruler.top(), x2 - x1 + 1, l.ruler.height() / 2);
        if (fm.horizontalAdvance(dayText) < cell.width() - 2)
            p.drawText(cell, Qt::AlignCenter, dayText);
        else if (fm.horizontalAdvance(dayText.section(QLatin1Char(','), 0, 0)) < cell.width() - 2) {
            // Too narrow for one line: the date goes below, where the time
            // of day would be at this zoom.
            p.drawText(cell, Qt::AlignCenter, dayText.section(QLatin1Char(','), 0, 0));
            // The date goes below only when no time ticks use that line.
            if (!step)
                p.drawText(cell.translated(0, cell.height()), Qt::AlignCenter,
                           day.date.toString(QStringLiteral("dd.MM")));
        }
        p.setPen(QColor(150, 150, 150));
        p.drawLine(x1, l.ruler.top(), x1, l.ruler.bottom());
    }
    if (step) {
        p.setPen(QColor(90, 90, 90));
        // The first tick is the first multiple of step inside the view. Midnight ticks get no
        // text, because the day boundary already marks them.
        for (qint64 s = (view.first() + step - 1) / step * step; s < view.first() + view.count(); s += step) {
            const int x = xOfSlot(l.ruler, view, s);
            p.drawLine(x, l.ruler.bottom() - 4, x, l.ruler.bottom());
            const int inDay = int(s % slotsPerDay);
            if (inDay)
                p.drawText(QRect(x - 22, l.ruler.center().y(), 44, l.ruler.height() / 2 - 4), Qt::AlignCenter,
                           QStringLiteral("%1:%2").arg(inDay / 360).arg(inDay % 360 / 6, 2, 10, QLatin1Char('0')));
        }
    }

    // Out of tolerance above the middle of the strip, alarms below it.
    const QRect upper(l.marks.left(), l.marks.top(), l.marks.width(), l.marks.height() / 2);
    const QRect lower(l.marks.left(), upper.bottom() + 1, l.marks.width(), l.marks.height() - upper.height());
    p.fillRect(l.marks, Qt::white);
    // A positive side means above tolerance.
    const std::function<QColor(const ToleranceRun &)> side = [](const ToleranceRun &r) {
        return r.side > 0 ? aboveColour : belowColour;
    };
    drawRuns(p, upper, view, main.temperatureOut, side);
    drawRuns(p, upper, view, main.humidityOut, side);
    // The template argument is spelled out because Run cannot be deduced from a lambda passed as a
    // std::function.
    drawRuns<AlarmRun>(p, lower, view, main.alarms, [](const AlarmRun &) { return alarmColour; });
    p.setPen(Qt::black);
    QFont small = p.font();
    small.setPointSizeF(small.pointSizeF() * 0.8);
    p.setFont(small);
    p.drawText(QRect(rect.left(), upper.top(), axisWidth - 4, upper.height()), Qt::AlignRight | Qt::AlignVCenter,
               QStringLiteral("допуск"));
    p.drawText(QRect(rect.left(), lower.top(), axisWidth - 4, lower.height()), Qt::AlignRight | Qt::AlignVCenter,
               QStringLiteral("аварии"));
    p.restore();
}

}  // namespace batch
