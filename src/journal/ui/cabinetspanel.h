#pragma once
#include "cabinets/cabinettable.h"

#include <QTimer>
#include <QWidget>
#include <functional>

class Link;

// Every cabinet the collector reports, 1 to 63, in the grid's colours, each
// cell with its number and its state in words; the tooltip tells when the
// state last changed. A click opens the grid's menu for that cabinet.
class CabinetsPanel : public QWidget
{
    Q_OBJECT
public:
    static constexpr int columns = 9;
    static constexpr int rows = 7;

    explicit CabinetsPanel(Link &link, QWidget *parent = nullptr);

    // When a cabinet's state last changed, ms since the epoch (0: not known).
    void setLastChange(std::function<qint64(int cabinet)> lastChange) { lastChange_ = std::move(lastChange); }
    void setMenu(std::function<void(int cabinet, QPoint globalPos)> menu) { menu_ = std::move(menu); }

    const CabinetTable &table() const { return table_; }
    void report(const QByteArray &text);   // a "%BOX: " line from its blank on
    int cabinetAt(QPoint point) const;      // 0 outside the cells
    QRect cellRect(int cabinet) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    bool event(QEvent *event) override;

private:
    CabinetTable table_;
    int blinkPhase_ = 0;
    QTimer blink_;
    std::function<qint64(int)> lastChange_;
    std::function<void(int, QPoint)> menu_;
};
