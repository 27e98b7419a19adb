/*
 * Draws the cabinet grid with its colour legend beneath it, and offers a popup menu for the
 * cabinet under the pointer. Reports arriving through Link::boxLine are stored in table_, and
 * cabinetReportsLost empties it. The paint panel draws table_ using blinkPhase_, which Timer1
 * flips every half second. A press selects a cell. The release arms menuDelay_, which pops the
 * menu only after the double-click interval. A double click stops that timer and asks for
 * statistics instead. The temporary-control actions send their request as an exchange on
 * link_.exchanges(), and a failure is reported to the operator followed by refreshRequested.
 */
#include "cabinetgrid.h"

#include "cabinetgridpainter.h"
#include "link/link.h"
#include "link/operatorui.h"
#include "temporarycontrol.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <QVBoxLayout>

// The paint panel itself: selection on press, the menu on release (once a
// double click can no longer follow).
class GridPanel : public QWidget
{
public:
    explicit GridPanel(CabinetGrid &grid) : grid_(grid)
    {
        setObjectName(QStringLiteral("GTX"));
        setMinimumSize(160, 209);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    }

protected:
    bool event(QEvent *e) override
    {
        // Tool tips appear only over cabinets 1 to shownCabinets (30). Anywhere else they are
        // hidden, and returning true keeps QWidget from showing a tip of its own.
        if (e->type() == QEvent::ToolTip) {
            auto *help = static_cast<QHelpEvent *>(e);
            const int cabinet = cabinetAt(help->pos(), size());
            if (cabinet >= 1 && cabinet <= CabinetTable::shownCabinets)
                QToolTip::showText(help->globalPos(),
                                   cabinetStateText(cabinet, grid_.table_.state(cabinet))
                                       + QStringLiteral("\nДвойной щелчок: статистика шкафа; правая кнопка: меню"),
                                   this);
            else
                QToolTip::hideText();
            return true;
        }
        return QWidget::event(e);
    }
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // The whole panel is first filled with the colour of an absent cabinet, and the cells are
        // painted over it.
        painter.fillRect(rect(), cabinetcolours::silver);
        paintCabinetGrid(painter, size(), grid_.table_, grid_.blinkPhase_);
    }
    void mousePressEvent(QMouseEvent *e) override { grid_.select(e->position().toPoint()); }
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        // The release that ends a double click opens nothing.
        if (std::exchange(doubleClicked_, false))
            return;
        // A single click's release only arms the delayed menu; a second press within the interval
        // can still cancel it.
        grid_.openMenu(e->position().toPoint());
    }
    void mouseDoubleClickEvent(QMouseEvent *e) override
    {
        // A double click arrives after the first click's release has already armed the menu, so
        // stopping the timer here keeps that menu from opening.
        grid_.menuDelay_.stop();
        doubleClicked_ = true;
        grid_.select(e->position().toPoint());
        // The double click is the menu's "Загрузить статистику", and off when it is.
        if (grid_.N2->isEnabled())
            grid_.N2Click();
    }

private:
    CabinetGrid &grid_;
    bool doubleClicked_ = false;
};

namespace {

QLabel *legendPanel(const QString &caption, const QColor &fill, const QColor &text)
{
    auto *label = new QLabel(caption);
    label->setAutoFillBackground(true);
    QPalette p = label->palette();
    p.setColor(QPalette::Window, fill);
    p.setColor(QPalette::WindowText, text);
    label->setPalette(p);
    label->setFrameShape(QFrame::Panel);
    label->setFrameShadow(QFrame::Raised);
    label->setContentsMargins(6, 3, 6, 3);
    QFont f = label->font();
    f.setBold(true);
    label->setFont(f);
    return label;
}

}  // namespace

// The actions and timers created here are used by the panel's event handlers, which reach them
// through the friend declaration.
CabinetGrid::CabinetGrid(Link &link, OperatorUi &ui, QWidget *parent) : QWidget(parent), link_(link), ui_(ui)
{
    using namespace cabinetcolours;
    GTX = new GridPanel(*this);

    auto *legend = new QVBoxLayout;
    legend->setSpacing(2);
    legend->addWidget(legendPanel(QStringLiteral("Шкаф отсутствует"), silver, grey));
    legend->addWidget(legendPanel(QStringLiteral("Подключен"), moneyGreen, navy));
    legend->addWidget(legendPanel(QStringLiteral("Подключен - авария"), moneyGreen, red));
    legend->addWidget(legendPanel(QStringLiteral("Времменно контр."), white, navy));
    legend->addWidget(legendPanel(QStringLiteral("Времменно контр. - авария"), white, red));
    legend->addWidget(legendPanel(QStringLiteral("Контролируется"), yellow, navy));
    legend->addWidget(legendPanel(QStringLiteral("Контролируется - авария"), yellow, red));

    // The legend under the grid keeps the main window narrow enough for a
    // screen 1024 pixels wide.
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(GTX, 1);
    layout->addLayout(legend);

    pop = new QMenu(this);
    N11 = pop->addAction(QStringLiteral("ШКАФ №1"));
    N11->setEnabled(false);
    pop->setDefaultAction(N11);
    pop->addSeparator();
    N3 = pop->addAction(QStringLiteral("Поставить на временный контроль"), this, &CabinetGrid::N3Click);
    N1 = pop->addAction(QStringLiteral("Снять с временного контроля"), this, &CabinetGrid::N1Click);
    pop->addSeparator();
    N2 = pop->addAction(QStringLiteral("Загрузить статистику"), this, &CabinetGrid::N2Click);
    // Each of them talks to the collector: off while a long exchange holds it.
    for (QAction *action : {N3, N1, N2})
        bindToLongExchanges(link_.exchanges(), action);

    // A menu opened at the first click would take the second one of a double click.
    menuDelay_.setSingleShot(true);
    // Press, release (timer armed), press (double click stops the timer), release (skipped): so
    // the menu opens only when no second click follows within this interval.
    menuDelay_.setInterval(QApplication::doubleClickInterval());
    connect(&menuDelay_, &QTimer::timeout, this, [this] { pop->popup(menuPoint_); });

    // Each tick flips blinkPhase_. numberColour draws an alarmed cabinet's number red in phase 0
    // and black in phase 1, so the number blinks once a second.
    Timer1.setInterval(500);
    connect(&Timer1, &QTimer::timeout, this, &CabinetGrid::Timer1Timer);
    Timer1.start();

    connect(&link_, &Link::boxLine, this, &CabinetGrid::onBoxLine);
    // When the collector's reports stop, the grid shows every cabinet as absent rather than
    // keeping stale states.
    connect(&link_, &Link::cabinetReportsLost, this, &CabinetGrid::gtxrTimer);
}

void CabinetGrid::onBoxLine(const QByteArray &report)
{
    // apply returns StoredAfterRepaint only for cabinet 64. The immediate repaint, instead of a
    // queued update, draws the finished cycle at once.
    if (table_.apply(report) == CabinetTable::Report::StoredAfterRepaint)
        GTX->repaint();   // the end of a cycle shows the states as they are
}

void CabinetGrid::gtxrTimer()
{
    // Every state becomes 0, which draws as silver cells with grey numbers.
    table_.clear();
    GTX->update();
}

void CabinetGrid::Timer1Timer()
{
    // XOR with 1 alternates the phase between 0 and 1.
    blinkPhase_ ^= 1;
    GTX->update();
}

void CabinetGrid::select(QPoint point)
{
    selectedCabinet_ = cabinetAt(point, GTX->size());
    N11->setText(QStringLiteral("-- ШКАФ №") + QString::number(selectedCabinet_) + QStringLiteral(" --"));
}

void CabinetGrid::openMenu(QPoint point)
{
    showTemporaryAction();
    // The position is mapped to screen coordinates and kept, because the menu opens later from the
    // timer rather than from this event.
    menuPoint_ = GTX->mapToGlobal(point + QPoint(5, 5));
    menuDelay_.start();
}

void CabinetGrid::showTemporaryAction()
{
    // Only the temporary-control action that changes something is offered.
    const bool temporary = table_.state(selectedCabinet_) & temporaryMonitoringBit;
    N3->setVisible(!temporary);
    N1->setVisible(temporary);
}

void CabinetGrid::openMenuFor(int cabinet, QPoint globalPos)
{
    // Unlike a click on the grid, this takes the cabinet directly, with no hit test, and pops the
    // menu at once without waiting for a double click.
    selectedCabinet_ = cabinet;
    N11->setText(QStringLiteral("-- ШКАФ №") + QString::number(cabinet) + QStringLiteral(" --"));
    showTemporaryAction();
    pop->popup(globalPos);
}

void CabinetGrid::temporaryControl(bool on)
{
    // The cabinet is captured before the exchange runs, so a later click that changes the
    // selection cannot redirect the request.
    const int cabinet = selectedCabinet_;
    link_.exchanges().run([this, cabinet, on] {
        if (setTemporaryControl(link_, cabinet, on))
            return;
        ui_.message(QStringLiteral("Ошибка во время общения с устройством!"), QStringLiteral("Ошибка"),
                    OperatorUi::Icon::Warning);
        Q_EMIT refreshRequested();
    }, {}, this);
}

void CabinetGrid::N3Click() { temporaryControl(true); }
void CabinetGrid::N1Click() { temporaryControl(false); }
// The signal carries the selection current at click time; a double click has just set it through
// select.
void CabinetGrid::N2Click() { Q_EMIT loadStatisticsRequested(selectedCabinet_); }
