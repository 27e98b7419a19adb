#pragma once
#include <QtGlobal>

// Which batch slots the chart shows: from the whole batch down to a few
// minutes, where every ten-second slot is several pixels wide. Every change
// keeps the range inside the batch.
class BatchViewport
{
public:
    static constexpr qint64 minimumSlots = 36;   // six minutes

    void setTotal(qint64 slots);   // shows everything
    qint64 total() const { return m_total; }
    qint64 first() const { return m_first; }
    qint64 count() const { return m_count; }

    void showAll();
    void show(qint64 first, qint64 count);
    void scrollBy(qint64 slots);
    // Zooms by factor (> 1 shows less) keeping the slot under `at` (0..1
    // across the chart) where it is.
    void zoom(double factor, double at = 0.5);

    // The slot at a fraction 0..1 across the chart.
    qint64 slotAt(double at) const { return m_first + qint64(at * double(m_count)); }

    bool operator==(const BatchViewport &) const = default;

private:
    void clamp();
    qint64 m_total = 0;
    qint64 m_first = 0;
    qint64 m_count = 0;
};
