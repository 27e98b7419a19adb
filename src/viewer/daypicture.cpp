/*
 * Renders a whole day into one image without a window. It builds its own ChartPictures, fits the
 * value scales by repeated draw and rescale, and then composes the time ruler, three captioned
 * bands with their chart pictures and axis columns, the state legend and the title in the side
 * panel. All layout sizes derive from the clamped image size and the viewerlayout constants.
 */
#include "viewer/daypicture.h"

#include "viewer/chartpictures.h"
#include "viewer/chartstyle.h"
#include "viewer/viewerlayout.h"

#include <QPainter>
#include <algorithm>

namespace daypicture {

namespace {

void captionBar(QPainter &p, const QRect &r, const QString &text)
{
    p.fillRect(r, QColor(0xE0, 0xE0, 0xE0));
    p.setPen(chartstyle::text);
    // The caption text is placed 6 pixels in from the left and centred vertically by the font
    // height.
    chartstyle::drawTextAt(p, r.left() + 6, r.top() + (r.height() - p.fontMetrics().height()) / 2, text);
}

void frame(QPainter &p, const QRect &r)
{
    p.setPen(chartstyle::grid);
    p.setBrush(Qt::NoBrush);
    // Shrinking by one pixel keeps the one-pixel outline inside r.
    p.drawRect(r.adjusted(0, 0, -1, -1));
}

}  // namespace

QImage render(const DaySeries &s, const QString &title, QSize size, bool showTask, bool autoScale,
              statformat::SlotRange range)
{
    // Each side is held between the minimum width or height and 16384.
    size = size.expandedTo(QSize(minimumWidth, minimumHeight)).boundedTo(QSize(maximumSide, maximumSide));
    // The chart width is what remains after the axis column on the left and the side panel on the
    // right.
    const int W = size.width() - viewerlayout::chartLeft - viewerlayout::sidePanelWidth;
    const int C = viewerlayout::captionHeight;
    const int rulerH = viewerlayout::rulerHeight;
    const int available = size.height() - rulerH - 3 * C;
    // The space left after the ruler and three caption bars is shared out. For example, 450 pixels
    // gives a state chart of at most 150, and (450 - 150) / 2 = 150 for each value chart.
    const int stateH = std::min(viewerlayout::stateChartHeight, available / 3);
    const int valueH = (available - stateH) / 2;

    ChartOptions o;
    o.showTask = showTask;
    o.autoScale = autoScale;
    range.first = std::clamp(range.first, 0, statformat::slotsPerDay - 1);
    // A range whose end is not past its first slot becomes one slot long.
    range.end = std::clamp(range.end, range.first + 1, int(statformat::slotsPerDay));
    // Pixels per slot spread the range over the chart width, e.g. a width of 864 over 8640 slots
    // gives 0.1.
    o.map = {range.first, W * (1.0 / (range.end - range.first))};

    ChartPictures pictures;
    pictures.resize(ChartPictures::Temperature, QSize(W, valueH));
    pictures.resize(ChartPictures::Humidity, QSize(W, valueH));
    pictures.resize(ChartPictures::State, QSize(W, stateH));
    pictures.useDayRanges(s);
    // Draw, then fit the scales to what was drawn, as the rescale timer does.
    for (int round = 0; round < 3; ++round) {
        // At most three rounds are drawn, stopping as soon as rescale() changes no scale.
        for (int c = 0; c < ChartPictures::chartCount; ++c)
            pictures.picture(ChartPictures::Chart(c), true, s, o);
        if (!pictures.rescale(true))
            break;
    }

    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(0xF0, 0xF0, 0xF0));
    QPainter p(&image);
    p.setFont(chartstyle::font());

    const int left = viewerlayout::chartLeft;
    // The ruler spans the axis column and the charts but not the side panel.
    const QRect ruler(0, 0, left + W, rulerH);
    p.fillRect(ruler, chartstyle::background);
    p.setPen(chartstyle::text);
    p.save();
    // Clipping keeps ruler labels near the right edge out of the side panel.
    p.setClipRect(ruler);
    paintTimeRuler(p, ruler.size(), o.map, left);
    p.restore();
    frame(p, ruler);

    struct Band
    {
        const char16_t *caption;
        ChartPictures::Chart chart;
        int height;
    };
    const Band bands[3] = {{u"Температура", ChartPictures::Temperature, valueH},
                           {u"Влажность", ChartPictures::Humidity, valueH},
                           {u"Состояние", ChartPictures::State, stateH}};
    int y = rulerH;
    for (const Band &b : bands) {
        captionBar(p, QRect(0, y, left + W, C), QString::fromUtf16(b.caption));
        y += C;
        // If the last round still changed a scale, that chart is repainted here before it is
        // drawn.
        p.drawImage(left, y, pictures.picture(b.chart, true, s, o));
        const QRect axis(1, y, left - 1, b.height);
        p.fillRect(axis, QColor(0xF0, 0xF0, 0xF0));
        p.save();
        p.translate(axis.topLeft());
        p.setClipRect(QRect(QPoint(0, 0), axis.size()));
        p.setPen(chartstyle::text);
        if (b.chart == ChartPictures::State) {
            // Added to the earlier shift to (1, y), this puts the origin at x = left + W, the side
            // panel beside the state chart. The new clip replaces the axis column's clip.
            p.translate(left + W - 1, 0);
            p.setClipRect(QRect(0, 0, viewerlayout::sidePanelWidth, b.height));
            paintStateLegend(p, b.height);
        } else {
            const ValueKind k = b.chart == ChartPictures::Temperature ? ValueKind::Temperature
                                                                       : ValueKind::Humidity;
            // The labels use the axis that the last paint of this chart recorded into its scale.
            paintValueAxis(p, b.height, k, pictures.scale(k).axis);
        }
        p.restore();
        y += b.height;
    }

    // The title where the window shows its readout.
    p.setPen(chartstyle::text);
    // The title box sits 4 pixels inside the panel's top and spans the height of the ruler plus
    // two caption bars.
    const QRect titleBox(left + W + 4, 4, viewerlayout::sidePanelWidth - 8, rulerH + 2 * C);
    p.drawText(titleBox, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, title);
    return image;
}

}  // namespace daypicture
