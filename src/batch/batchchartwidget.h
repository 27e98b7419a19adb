#pragma once
#include "batch/batchchart.h"
#include "batch/batchviewport.h"

#include <QDate>
#include <QWidget>
#include <memory>

namespace batch {
class Batch;
}

// The batch chart on screen. Wheel scrolls, Ctrl+wheel zooms around the
// pointer, a drag pans; arrows and Page Up/Down scroll, +/− zoom, Home/End
// jump to the ends, 0 shows the whole batch. A double click on a day with
// data asks for that day in the day viewer.
class BatchChartWidget : public QWidget
{
    Q_OBJECT
public:
    explicit BatchChartWidget(QWidget *parent = nullptr);

    void setBatch(std::shared_ptr<const batch::Batch> batch, const QString &legend);
    void setOverlays(const QList<batch::Overlay> &overlays);
    const QList<batch::Overlay> &overlays() const { return m_overlays; }
    const batch::Batch *batch() const { return m_batch.get(); }

    const BatchViewport &view() const { return m_view; }
    void setView(qint64 first, qint64 count);

    QSize sizeHint() const override { return {1200, 600}; }

signals:
    void viewChanged();
    void dayRequested(const QString &fileName, int cabinet);

protected:
    void paintEvent(QPaintEvent *) override;
    void wheelEvent(QWheelEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;

private:
    double fractionAt(int x) const;
    void changed(const BatchViewport &before);

    std::shared_ptr<const batch::Batch> m_batch;
    QString m_legend;
    QList<batch::Overlay> m_overlays;
    BatchViewport m_view;
    int m_dragX = -1;
    qint64 m_dragFirst = 0;
};
