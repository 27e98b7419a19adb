/*
 * Keeps a window of count slots from first inside [0, total). Every change goes through clamp,
 * which first bounds count to between min(minimumSlots, total) and total, then bounds first so the
 * window ends by total.
 */
#include "batch/batchviewport.h"

#include <algorithm>
#include <cmath>

void BatchViewport::setTotal(qint64 slots)
{
    m_total = std::max<qint64>(0, slots);
    showAll();
}

void BatchViewport::showAll()
{
    m_first = 0;
    m_count = m_total;
}

void BatchViewport::show(qint64 first, qint64 count)
{
    m_first = first;
    m_count = count;
    clamp();
}

void BatchViewport::scrollBy(qint64 slots)
{
    m_first += slots;
    clamp();
}

void BatchViewport::zoom(double factor, double at)
{
    if (!(factor > 0) || m_total == 0)
        return;
    at = std::clamp(at, 0.0, 1.0);
    const double anchor = double(m_first) + at * double(m_count);
    // For example, with 8640 slots shown from 0, a factor of 2 at 0.5 keeps the anchor at 4320,
    // leaves 4320 slots and moves first to 2160.
    const auto count = qint64(std::llround(double(m_count) / factor));
    const qint64 clampedCount = std::clamp(count, std::min(minimumSlots, m_total), m_total);
    m_count = clampedCount;
    m_first = qint64(std::llround(anchor - at * double(clampedCount)));
    clamp();
}

void BatchViewport::clamp()
{
    m_count = std::clamp(m_count, std::min(minimumSlots, m_total), m_total);
    m_first = std::clamp<qint64>(m_first, 0, m_total - m_count);
}
