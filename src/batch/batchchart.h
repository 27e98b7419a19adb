#pragma once
#include "batch/batchviewport.h"

#include <QColor>
#include <QList>
#include <QRect>
#include <QString>
#include <memory>

class QPainter;

// The batch chart, painted onto any QPainter: a ruler of days of incubation
// with their dates; temperature and humidity against their set points with
// the tolerance band; a strip marking out-of-tolerance runs and alarms; days
// without data shaded and named. Other batches can be laid over it, each in
// its own colour with a legend entry.
namespace batch {

class Batch;

struct Overlay
{
    std::shared_ptr<const Batch> batch;
    qint64 offset = 0;   // its slot = the chart's slot - offset
    QColor colour;
    QString legend;
};

// The offset that lays `other` over `main` day of incubation on day of
// incubation (hour on hour from their origins).
qint64 incubationOffset(const Batch &main, const Batch &other);

// Distinct colours for overlays, by their order.
QColor overlayColour(int index);

struct ChartLayout
{
    QRect ruler, temperature, humidity, marks;
    static ChartLayout of(const QRect &rect);
};

void paintBatchChart(QPainter &p, const QRect &rect, const Batch &main, const QString &mainLegend,
                     const QList<Overlay> &overlays, const BatchViewport &view);

// The batch slot under column x of the chart's rect (clamped to the view).
qint64 slotAtX(const QRect &rect, const BatchViewport &view, int x);

}  // namespace batch
