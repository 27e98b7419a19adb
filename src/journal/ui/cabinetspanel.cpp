/*
 * Draws every cabinet the link reports in a 9 by 7 grid of cells. The states are kept in a
 * CabinetTable, which the link's box lines feed and which is cleared when the link loses the
 * cabinet reports. A half-second timer flips the blink phase so that alarm numbers blink.
 * Painting, clicks and tooltips all map cabinets to cells through cellRect. The menu and
 * last-change callbacks are set from outside and may be absent: then a click does nothing and the
 * tooltip says there was no change.
 */
#include "cabinetspanel.h"

#include "journal/cabinetstate.h"
#include "journal/episodecsv.h"
#include "link/link.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

CabinetsPanel::CabinetsPanel(Link &link, QWidget *parent) : QWidget(parent)
{
    // Each cell is at least 84 by 52 pixels, so the widget is at least 9×84 = 756 by 7×52 = 364.
    setMinimumSize(columns * 84, rows * 52);
    connect(&link, &Link::boxLine, this, &CabinetsPanel::report);
    connect(&link, &Link::cabinetReportsLost, this, [this] {
        // With the reports lost, every cell goes back to the table's empty state instead of
        // showing states that are out of date.
        table_.clear();
        update();
    });
    // Alarms blink as in the grid.
    connect(&blink_, &QTimer::timeout, this, [this] {
        blinkPhase_ ^= 1;
        update();
    });
    blink_.start(500);
}

void CabinetsPanel::report(const QByteArray &text)
{
    // The panel repaints only when the table says the report was stored and needs a repaint; every
    // other result leaves it as it is.
    if (table_.apply(text) == CabinetTable::Report::StoredAfterRepaint)
        update();
}

QRect CabinetsPanel::cellRect(int cabinet) const
{
    // A cabinet outside 1..63 gets an empty rect, which contains no point, so cabinetAt never
    // returns it.
    if (cabinet < 1 || cabinet > columns * rows)
        return {};
    // There are two pixels of margin on each side, and integer division leaves any remainder
    // unused at the right and bottom; for example, a width of 760 gives (760-4)/9 = 84 pixels per
    // column.
    const int w = (width() - 4) / columns;
    const int h = (height() - 4) / rows;
    const int i = cabinet - 1;
    // Cabinets run row by row: cabinet 10 is i = 9, which is column 0 of row 1.
    return {2 + (i % columns) * w, 2 + (i / columns) * h, w, h};
}

int CabinetsPanel::cabinetAt(QPoint point) const
{
    for (int n = 1; n <= columns * rows; ++n)
        if (cellRect(n).contains(point))
            return n;
    return 0;
}

void CabinetsPanel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    QFont numberFont = font();
    numberFont.setBold(true);
    numberFont.setPixelSize(qMax(10, cellRect(1).height() / 3));
    // The longest state word fits a cell's width.
    QFont textFont = font();
    const int room = cellRect(1).width() - 8;
    // Tries sizes from a sixth of the cell height (at least 8) down to 7 and keeps the first at
    // which the word fits; if none fits, the loop ends at 7.
    for (int px = qMax(8, cellRect(1).height() / 6); px >= 7; --px) {
        textFont.setPixelSize(px);
        if (QFontMetrics(textFont).horizontalAdvance(QStringLiteral("Контролируется")) <= room)
            break;
    }
    for (int n = 1; n <= columns * rows; ++n) {
        const QRect r = cellRect(n);
        const quint8 state = table_.state(n);
        p.fillRect(r, cabinetcolours::cellFill(state));
        p.setPen(QPen(cabinetcolours::white, 1));
        p.drawRect(r.adjusted(0, 0, -1, -1));
        // Cabinets 1 to 20 get a teal inner frame and the rest get a navy one.
        p.setPen(QPen(n <= 20 ? cabinetcolours::teal : cabinetcolours::navy, 1));
        p.drawRect(r.adjusted(1, 1, -2, -2));
        p.drawRect(r.adjusted(2, 2, -3, -3));
        const QColor ink = cabinetcolours::numberColour(state, blinkPhase_);
        p.setPen(ink);
        p.setFont(numberFont);
        const QRect top(r.left(), r.top() + 2, r.width(), r.height() / 2);
        p.drawText(top, Qt::AlignCenter, QString::number(n));
        p.setFont(textFont);
        // The words stay readable while the number blinks.
        p.setPen(cabinetstate::inAlarm(state) ? cabinetcolours::red : ink);
        const QRect bottom(r.left() + 3, r.top() + r.height() / 2, r.width() - 6, r.height() / 2 - 3);
        p.drawText(bottom, Qt::AlignCenter | Qt::TextWordWrap, cabinetstate::caption(state));
    }
}

void CabinetsPanel::mouseReleaseEvent(QMouseEvent *event)
{
    const int n = cabinetAt(event->position().toPoint());
    if (n && menu_)
        menu_(n, mapToGlobal(event->position().toPoint() + QPoint(5, 5)));
}

bool CabinetsPanel::event(QEvent *event)
{
    if (event->type() != QEvent::ToolTip)
        return QWidget::event(event);
    auto *help = static_cast<QHelpEvent *>(event);
    const int n = cabinetAt(help->pos());
    // Outside every cell, any open tooltip is hidden and the event counts as handled.
    if (!n) {
        QToolTip::hideText();
        return true;
    }
    // Without a callback the time is 0, which the tooltip reports as no change.
    const qint64 changed = lastChange_ ? lastChange_(n) : 0;
    QString text = QStringLiteral("Шкаф №%1: %2").arg(n).arg(cabinetstate::caption(table_.state(n)));
    text += changed ? QStringLiteral("\nизменилось %1").arg(episodetext::time(changed))
                    : QStringLiteral("\nизменений не было");
    QToolTip::showText(help->globalPos(), text, this);
    return true;
}
