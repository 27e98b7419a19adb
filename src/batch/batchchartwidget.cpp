/*
 * Shows the batch chart in a widget and turns wheel, key and mouse input into viewport changes.
 * Each input copies the viewport, changes it, then calls changed(). changed() repaints and emits
 * viewChanged only when the viewport really differs, so an input that leaves the view as it was
 * neither repaints nor signals.
 */
#include "batch/batchchartwidget.h"

#include "batch/batchseries.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <cmath>

using namespace batch;

BatchChartWidget::BatchChartWidget(QWidget *parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    // The paint event covers the whole rect on both of its paths, so Qt need not clear the
    // background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(400, 250);
}

void BatchChartWidget::setBatch(std::shared_ptr<const Batch> batch, const QString &legend)
{
    m_batch = std::move(batch);
    m_legend = legend;
    // A null batch empties the viewport. viewChanged is emitted without comparing, because the
    // batch itself changed.
    m_view.setTotal(m_batch ? m_batch->slotCount() : 0);
    update();
    emit viewChanged();
}

void BatchChartWidget::setOverlays(const QList<Overlay> &overlays)
{
    m_overlays = overlays;
    update();
}

void BatchChartWidget::setView(qint64 first, qint64 count)
{
    const BatchViewport before = m_view;
    m_view.show(first, count);
    changed(before);
}

void BatchChartWidget::changed(const BatchViewport &before)
{
    if (m_view == before)
        return;
    update();
    emit viewChanged();
}

double BatchChartWidget::fractionAt(int x) const
{
    const ChartLayout l = ChartLayout::of(rect());
    // Clamped to the full 0..1, since it serves as a zoom anchor rather than a slot.
    return std::clamp(double(x - l.ruler.left()) / std::max(1, l.ruler.width()), 0.0, 1.0);
}

void BatchChartWidget::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    if (!m_batch) {
        p.fillRect(rect(), palette().window());
        p.drawText(rect(), Qt::AlignCenter, QStringLiteral("Выберите шкаф и дни партии"));
        return;
    }
    paintBatchChart(p, rect(), *m_batch, m_legend, m_overlays, m_view);
}

void BatchChartWidget::wheelEvent(QWheelEvent *e)
{
    const BatchViewport before = m_view;
    // One notch is 120 units of angleDelta. Without Ctrl a notch scrolls a tenth of the visible
    // span, rolling forward moving to earlier slots; with Ctrl it zooms by 1.25 per notch around
    // the pointer.
    const double notches = e->angleDelta().y() / 120.0;
    if (e->modifiers() & Qt::ControlModifier)
        m_view.zoom(std::pow(1.25, notches), fractionAt(int(e->position().x())));
    else
        m_view.scrollBy(-qint64(notches * double(m_view.count()) / 10));
    changed(before);
    e->accept();
}

void BatchChartWidget::keyPressEvent(QKeyEvent *e)
{
    const BatchViewport before = m_view;
    const qint64 step = std::max<qint64>(1, m_view.count() / 20);
    switch (e->key()) {
    case Qt::Key_Left: m_view.scrollBy(-step); break;
    case Qt::Key_Right: m_view.scrollBy(step); break;
    case Qt::Key_PageUp: m_view.scrollBy(-m_view.count()); break;
    case Qt::Key_PageDown: m_view.scrollBy(m_view.count()); break;
    case Qt::Key_Home: m_view.scrollBy(-m_view.total()); break;
    case Qt::Key_End: m_view.scrollBy(m_view.total()); break;
    case Qt::Key_Plus:
    case Qt::Key_Equal: m_view.zoom(1.5); break;
    case Qt::Key_Minus: m_view.zoom(1 / 1.5); break;
    case Qt::Key_0: m_view.showAll(); break;
    default: QWidget::keyPressEvent(e); return;
    }
    changed(before);
}

void BatchChartWidget::mousePressEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton) {
        m_dragX = int(e->position().x());
        m_dragFirst = m_view.first();
        setCursor(Qt::ClosedHandCursor);
    }
}

void BatchChartWidget::mouseMoveEvent(QMouseEvent *e)
{
    // An m_dragX of −1 means no drag is in progress.
    if (m_dragX < 0)
        return;
    const ChartLayout l = ChartLayout::of(rect());
    const double slotsPerPixel = double(m_view.count()) / std::max(1, l.ruler.width());
    const BatchViewport before = m_view;
    // The offset is measured from where the drag began, not from the last move, so rounding never
    // accumulates; dragging right shows earlier slots.
    m_view.show(m_dragFirst - std::llround((e->position().x() - m_dragX) * slotsPerPixel), m_view.count());
    changed(before);
}

void BatchChartWidget::mouseReleaseEvent(QMouseEvent *)
{
    m_dragX = -1;
    unsetCursor();
}

void BatchChartWidget::mouseDoubleClickEvent(QMouseEvent *e)
{
    if (!m_batch)
        return;
    const qint64 slot = slotAtX(rect(), m_view, int(e->position().x()));
    // Slots that fall outside the day list, and days without a file, are ignored.
    const int day = int(slot / slotsPerDay);
    if (day >= 0 && day < m_batch->days.size() && !m_batch->days.at(day).fileName.isEmpty())
        emit dayRequested(m_batch->days.at(day).fileName, m_batch->cabinet);
}
