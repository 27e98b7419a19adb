/*
 * Paints the decorations drawn around the chart pictures rather than inside them: the value axis
 * labels, the time ruler, the state legend rows and the line legend. Each function paints with the
 * painter it is given, in the coordinates it is given, and writes its text through
 * chartstyle::drawTextAt.
 */
#include "viewer/chartpainters.h"
#include "viewer/chartstyle.h"

#include <QFontMetrics>
#include <cmath>
#include <iterator>

QString axisLabel(ValueKind kind, double v)
{
    // Temperature gets one decimal and humidity a whole percent, e.g. 37.5 gives "37.5°C" and 55
    // gives "55 %".
    if (kind == ValueKind::Temperature)
        return QString::asprintf("%2.1f", v) + QStringLiteral("°C");
    return QString::asprintf("%2.0f", v) + QStringLiteral(" %");
}

void paintValueAxis(QPainter &p, int height, ValueKind kind, const AxisScale &axis)
{
    // A zero step could never advance the loop, and a range that is not increasing (NaN bounds
    // included) has nothing to label.
    if (axis.step == 0 || !(axis.high > axis.low))
        return;
    const int half = p.fontMetrics().height() / 2;
    // The first label is the lowest multiple of step at or above low: low 37.43 with step 0.05
    // gives ceil(748.6) = 749, so 37.45. The n limit caps the number of labels when the step is
    // tiny.
    double v = std::ceil(axis.low / axis.step) * axis.step;
    for (int n = 0; v < axis.high && n < 10000; ++n, v += axis.step)
        chartstyle::drawTextAt(p, 2, valueToY(v, axis, height) - half, axisLabel(kind, v));
}

void paintTimeRuler(QPainter &p, QSize size, const HorizontalMap &map, int chartLeft)
{
    if (!map.valid())
        return;
    const int H = size.height();
    const QFontMetrics fm = p.fontMetrics();
    auto label = [&](int x, int top, const QString &text) {
        chartstyle::drawTextAt(p, x - fm.horizontalAdvance(text) / 2, top, text);
    };
    auto tick = [&](int x, int y0) { p.fillRect(QRect(x, y0, 1, H - y0), p.pen().color()); };

    const bool tenMinuteLabels = map.pixelsPerSample > 0.4;
    const bool minuteTicks = map.pixelsPerSample > 0.6;
    const int first = map.firstSlot(0);
    const int last = map.lastSlot(size.width());
    // Below a minute per pixel column only every minute can carry a mark.
    for (int i = (first + 5) / 6 * 6; i < last; i += 6) {
        // With 8640 slots a day, an hour is 360 slots and a minute 6. The loop starts at the next
        // multiple of 6 (first 7 gives 12), and m is the slot within the hour.
        const int m = i % 360;
        const int x = map.x(i) + chartLeft;
        if (m == 0) {
            tick(x, 0);
            // A full-height tick marks each hour, and i / 360 gives the hour, e.g. slot 4320 gives
            // "12:00".
            label(x, 2, QString::number(i / 360) + QStringLiteral(":00"));
        } else if (m == 180) {
            tick(x, H / 2);
            label(x, 16, QStringLiteral("30"));
        } else if (m == 60 || m == 120 || m == 240 || m == 300) {
            // Ten-minute ticks take the bottom third. Their labels are m / 60 followed by 0, e.g.
            // m 120 gives "20", and appear only above 0.4 pixels per slot.
            tick(x, H - H / 3);
            if (tenMinuteLabels)
                label(x, 16, QString::number(m / 60) + QLatin1Char('0'));
        } else if (minuteTicks) {
            // One-minute ticks are 10 pixels tall and appear only above 0.6 pixels per slot.
            tick(x, H - 10);
        }
    }
}

void paintStateLegend(QPainter &p, int chartHeight)
{
    static const char16_t *const rows[13] = {
        u"-45°",       u"0°",         u"+45°",     u"Дверь", u"Нагреватель",
        u"Охладитель", u"Увлажнитель", u"Движение", u"Вентиляция", u"+12В",
        u"~220В",      u"Датчик",     u"Контроль",
    };
    // The row height is kept as a double and each row top is computed from k, so rounding does not
    // build up down the thirteen rows.
    const double rowH = chartHeight / 13.0;
    for (int k = 0; k < 13; ++k)
        chartstyle::drawTextAt(p, 4, int(rowH * k + 2), QString::fromUtf16(rows[k]));
}

void paintLineLegend(QPainter &p, QSize size, bool showTask)
{
    struct Entry
    {
        const char16_t *text;
        const QColor *colour;
    };
    static const Entry entries[] = {{u"задание", &chartstyle::taskLine}, {u"измерение", &chartstyle::measuredLine}};
    constexpr int sample = 18, gap = 4, spacing = 12;
    const QFontMetrics fm = p.fontMetrics();
    const int mid = size.height() / 2;
    const int top = mid - fm.height() / 2;
    int right = size.width() - gap;
    // Laid out from the right, so that the measurement keeps its place when
    // the set point line is hidden.
    for (int k = int(std::size(entries)) - 1; k >= 0; --k) {
        // The set point entry is recognised by its colour pointer.
        if (entries[k].colour == &chartstyle::taskLine && !showTask)
            continue;
        const QString text = QString::fromUtf16(entries[k].text);
        const int textLeft = right - fm.horizontalAdvance(text);
        p.setPen(chartstyle::text);
        chartstyle::drawTextAt(p, textLeft, top, text);
        const int lineRight = textLeft - gap;
        // An 18 by 2 pixel sample of the line's colour, vertically centred, sits gap pixels left
        // of its text.
        p.fillRect(QRect(lineRight - sample, mid - 1, sample, 2), *entries[k].colour);
        // The next entry to the left ends spacing pixels before this entry's sample.
        right = lineRight - sample - spacing;
    }
}
