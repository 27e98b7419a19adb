/*
 * Keeps one off-screen image per chart with an up-to-date flag, plus the two value chart scales.
 * picture() repaints an image only while its flag is cleared. rescale() lets each drawn value
 * chart adopt the range its last paint recorded and clears that chart's flag. Calling picture(),
 * rescale() and picture() again therefore redraws a value chart with the range it actually drew.
 */
#include "viewer/chartpictures.h"

#include "viewer/chartstyle.h"
#include "viewer/dayseries.h"

ChartPictures::ChartPictures()
{
    // Each image starts as 1x1, so size() and image() never return a null image.
    for (int c = 0; c < chartCount; ++c)
        resize(Chart(c), QSize(1, 1));
}

void ChartPictures::resize(Chart c, QSize size)
{
    // A zero or negative size still yields a valid 1x1 image.
    size = size.expandedTo(QSize(1, 1));
    // The image is reallocated only when its size changes, yet every resize marks the chart stale.
    if (m_images[c].size() != size) {
        m_images[c] = QImage(size, QImage::Format_RGB32);
        m_images[c].fill(chartstyle::background);
    }
    m_upToDate[c] = false;
}

void ChartPictures::invalidateValueCharts()
{
    m_upToDate[Temperature] = false;
    m_upToDate[Humidity] = false;
}

const QImage &ChartPictures::picture(Chart c, bool loaded, const DaySeries &s, const ChartOptions &o)
{
    QImage &image = m_images[c];
    if (!loaded) {
        // Nothing of an earlier file may stay on screen under a new date.
        image.fill(chartstyle::background);
        QPainter p(&image);
        p.setPen(chartstyle::text);
        p.drawText(image.rect(), Qt::AlignCenter, noFileText);
        // Stale so the first loaded call repaints the whole picture over the notice.
        m_upToDate[c] = false;
        return image;
    }
    if (!m_upToDate[c]) {
        QPainter p(&image);
        if (c == State) {
            paintStateChart(p, image.size(), s, o.map);
        } else {
            const ValueKind k = c == Temperature ? ValueKind::Temperature : ValueKind::Humidity;
            // The scale is passed writable because the painter records its axis and pending range
            // into it.
            paintValueChart(p, image.size(), s, k, o, scale(k));
        }
        m_upToDate[c] = true;
    }
    return image;
}

void ChartPictures::useDayRanges(const DaySeries &s)
{
    scale(ValueKind::Temperature).min = s.tMin;
    scale(ValueKind::Temperature).max = s.tMax;
    scale(ValueKind::Humidity).min = s.hMin;
    scale(ValueKind::Humidity).max = s.hMax;
}

int ChartPictures::rescale(bool loaded)
{
    // Without a loaded day nothing was drawn, so no range can be adopted.
    if (!loaded)
        return 0;
    int changed = 0;
    for (Chart c : {Temperature, Humidity}) {
        // A picture waiting for its redraw has no shown range yet.
        if (!m_upToDate[c])
            continue;
        if (scale(c == Temperature ? ValueKind::Temperature : ValueKind::Humidity).adoptPending()) {
            m_upToDate[c] = false;
            // Temperature sets bit 1 and humidity bit 2; State is never included.
            changed |= 1 << c;
        }
    }
    return changed;
}
