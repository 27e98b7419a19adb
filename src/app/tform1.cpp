/*
 * Builds the main window: two tool bars, three tabbed pages (files, ZEV-GSM settings, service) and
 * a status bar whose label and progress bar back the operator interface. Construction only lays
 * out the widgets and restores the saved port. attachLink later connects the link's signals to the
 * tool bars, status bar and terminal, and creates the file page, cabinet grid and device clock.
 * attachWindows then hands over the port, firmware, task and viewer windows that the buttons open.
 * Activation refreshes the file lists, port changes go through Button14Click, and closing saves
 * the port choice and emits closed.
 */
#include "tform1.h"

#include "batch/batchwindow.h"
#include "cabinets/cabinetgrid.h"
#include "cabinets/deviceclock.h"
#include "files/filespage.h"
#include "viewer/tviewer.h"
#include "link/link.h"
#include "ports/tportselect.h"
#include "firmware/tflash.h"
#include "helpwindows.h"
#include "widgetoperator.h"
#include "windowgeometry.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A status bar panel that reports clicks (the GSM activity panel hides on one).
class ClickableLabel : public QLabel
{
public:
    using QLabel::QLabel;
    // Called before the label's own press handling; an empty function is skipped.
    std::function<void()> onClick;

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        if (onClick)
            onClick();
        QLabel::mousePressEvent(event);
    }
};

}  // namespace

TForm1::TForm1(bool serviceMode, QWidget *parent) : QMainWindow(parent), serviceMode_(serviceMode)
{
    setObjectName(QStringLiteral("Form1"));
    buildToolBars();
    buildPages();
    buildStatusBar();
    // Made after buildStatusBar, because it takes the Status and Progress widgets created there.
    operator_ = std::make_unique<WidgetOperator>(this, Status, Progress);
    // Comes last, because it selects the files page that buildPages created.
    FormCreate();
}

TForm1::~TForm1() = default;

OperatorUi &TForm1::operatorUi()
{
    return *operator_;
}

void TForm1::buildToolBars()
{
    bar1 = addToolBar(QStringLiteral("spSkinToolBar1"));
    bar1->setObjectName(QStringLiteral("spSkinToolBar1"));
    bar1->setMovable(false);
    bar1->addAction(QStringLiteral("Редактор заданий"), this, &TForm1::Button15Click)
        ->setToolTip(QStringLiteral("Профили инкубации, задания шкафов и запись задания в устройство"));
    QAction *batchAction = bar1->addAction(QStringLiteral("Партия"), this, [this] {
        // At most one batch window exists: a later click finds the existing child and brings it
        // forward.
        auto *batch = findChild<BatchWindow *>();
        if (!batch) {
            batch = new BatchWindow(QStringLiteral("cache"), QStringLiteral("data"), this);
            // Parented to the main window so it goes away with it, yet shown as a window of its
            // own.
            batch->setWindowFlag(Qt::Window);
            connect(batch, &BatchWindow::dayRequested, this, [this](const QString &name, int cabinet) {
                // Requests that arrive before attachWindows supplies the viewer are dropped.
                if (!viewer_)
                    return;
                viewer_->show();
                viewer_->raise();
                viewer_->openFile(name, cabinet);
            });
        }
        batch->show();
        batch->raise();
    });
    batchAction->setToolTip(QStringLiteral("Партия одного шкафа за несколько дней: график, наложения и отчет"));
    bar1->addSeparator();
    portAction_ = bar1->addAction(QStringLiteral("Выбрать порт подключения устройства сбора"), this, &TForm1::Button14Click);
    portAction_->setObjectName(QStringLiteral("portAction"));
    portAction_->setToolTip(QStringLiteral("Порт, к которому подключено устройство сбора, или автономный режим"));
    bar1->addSeparator();
    // Help: the guide answers F1 in every window of the program.
    auto *guide = new QAction(QStringLiteral("Руководство"), this);
    guide->setObjectName(QStringLiteral("guideAction"));
    guide->setShortcut(QKeySequence::HelpContents);
    // The action is added to this window as well as to the menu, because a shortcut only fires for
    // an action attached to a widget.
    guide->setShortcutContext(Qt::ApplicationShortcut);
    connect(guide, &QAction::triggered, this, &TForm1::guideClick);
    addAction(guide);
    auto *about = new QAction(QStringLiteral("О программе"), this);
    about->setObjectName(QStringLiteral("aboutAction"));
    connect(about, &QAction::triggered, this, [this] { showAbout(this); });
    auto *help = new QToolButton;
    help->setObjectName(QStringLiteral("help"));
    help->setText(QStringLiteral("Справка"));
    help->setToolTip(QStringLiteral("Краткое руководство (F1) и сведения о версии"));
    help->setPopupMode(QToolButton::InstantPopup);
    auto *helpMenu = new QMenu(help);
    helpMenu->addAction(guide);
    helpMenu->addAction(about);
    help->setMenu(helpMenu);
    bar1->addWidget(help);
    // F5 as the "Обновить" button of the file lists.
    auto *refresh = new QAction(QStringLiteral("Обновить списки файлов"), this);
    refresh->setObjectName(QStringLiteral("refreshAction"));
    refresh->setShortcut(QKeySequence::Refresh);
    connect(refresh, &QAction::triggered, this, [this] {
        // F5 does nothing until attachLink has made the file page.
        if (files_)
            files_->dirClick();
    });
    addAction(refresh);

    bar2 = addToolBar(QStringLiteral("spSkinToolBar2"));
    bar2->setObjectName(QStringLiteral("spSkinToolBar2"));
    bar2->setMovable(false);
    clockAction_ = bar2->addAction(QStringLiteral("Часы / календарь"));
    clockAction_->setObjectName(QStringLiteral("Button11"));
    clockAction_->setToolTip(QStringLiteral("Сравнить часы устройства с часами компьютера и переустановить их"));
    time = new QLineEdit;
    time->setObjectName(QStringLiteral("time"));
    time->setReadOnly(true);
    time->setToolTip(QStringLiteral("Дата и время, которые сообщает устройство сбора"));
    // Room for the collector's clock text ("24/05/17,14:03:59+08") in the font in use.
    time->setFixedWidth(time->fontMetrics().horizontalAdvance(QStringLiteral("00/00/00,00:00:00+00")) + 16);
    bar2->addWidget(time);
    bar2->addSeparator();
    card = new QToolButton;
    card->setObjectName(QStringLiteral("card"));
    card->setText(QStringLiteral("Карта SD "));
    card->setToolTip(QStringLiteral("Состояние карты SD в устройстве сбора"));
    bar2->addWidget(card);
    bar2->addSeparator();
    rule = new QToolButton;
    rule->setObjectName(QStringLiteral("rule"));
    rule->setText(QStringLiteral("Задание"));
    rule->setToolTip(QStringLiteral("Состояние задания в устройстве сбора"));
    bar2->addWidget(rule);
}

void TForm1::buildPages()
{
    // The tab order is fixed: 0 is files, 1 is ZEV-GSM settings, 2 is service; the --page option
    // in main counts on it.
    spSkinPageControl1 = new QTabWidget;
    spSkinPageControl1->setObjectName(QStringLiteral("spSkinPageControl1"));

    spSkinTabSheet1 = new QWidget;
    spSkinTabSheet1->setObjectName(QStringLiteral("spSkinTabSheet1"));
    filesLayout_ = new QHBoxLayout(spSkinTabSheet1);
    spSkinPageControl1->addTab(spSkinTabSheet1, QStringLiteral("Файлы"));

    zevTab = new QWidget;
    zevTab->setObjectName(QStringLiteral("zevTab"));
    // Stays empty until setGsmPage puts the settings page in it.
    new QVBoxLayout(zevTab);
    spSkinPageControl1->addTab(zevTab, QStringLiteral("Настройка системы ZEV-GSM"));

    spSkinTabSheet2 = new QWidget;
    spSkinTabSheet2->setObjectName(QStringLiteral("spSkinTabSheet2"));
    auto *service = new QVBoxLayout(spSkinTabSheet2);
    auto *portButton = new QPushButton(QStringLiteral("Порт"));
    // Kept so that attachLink can disable it during long exchanges.
    portButton_ = portButton;
    portButton->setObjectName(QStringLiteral("Button14"));
    connect(portButton, &QPushButton::clicked, this, &TForm1::Button14Click);
    serviceRow_ = new QHBoxLayout;
    serviceRow_->addWidget(portButton);
    serviceRow_->addStretch(1);
    service->addLayout(serviceRow_);
    // The port button and Terminal are placeholders that setServicePage removes once the service
    // page arrives.
    Terminal = new QPlainTextEdit;
    Terminal->setObjectName(QStringLiteral("Terminal"));
    Terminal->setReadOnly(true);
    Terminal->setMaximumBlockCount(5000);   // a chatty device must not eat the memory
    service->addWidget(Terminal, 1);
    spSkinPageControl1->addTab(spSkinTabSheet2, QStringLiteral("Настройки"));

    setCentralWidget(spSkinPageControl1);
}

void TForm1::buildStatusBar()
{
    auto *gwLabel = new ClickableLabel(QStringLiteral("Общение с GSM модулем"));
    gwLabel->onClick = [this] { gwClick(); };
    gw = gwLabel;
    gw->setObjectName(QStringLiteral("gw"));
    // Shown only while the link reports GSM traffic through gsmTalkingChanged.
    gw->hide();
    Status = new QLabel;
    Status->setObjectName(QStringLiteral("Status"));
    Progress = new QProgressBar;
    Progress->setObjectName(QStringLiteral("Progress"));
    Progress->setRange(0, 100);
    Progress->setValue(0);
    Progress->setTextVisible(true);
    // Wide enough for "Файл k из n", the sizes, the rate and the time left.
    Progress->setMinimumWidth(460);
    Progress->setMaximumWidth(520);
    statusBar()->addWidget(gw);
    // Status takes the spare width, and the progress bar stays at the right edge.
    statusBar()->addWidget(Status, 1);
    statusBar()->addPermanentWidget(Progress);
}

void TForm1::FormCreate()
{
    choice_ = loadPortChoice();
    const QScreen *screen = QGuiApplication::primaryScreen();
    // Without a primary screen, the window is sized for 1024x768 and left wherever it is placed.
    const QSize available = screen ? screen->size() : QSize(1024, 768);
    resize(initialWindowSize(available));
    // Moves the window by the difference of the two centres: an available area centred at (960,
    // 520) and a window whose rect centre is (599, 399) put the window at (361, 121).
    if (screen)
        move(screen->availableGeometry().center() - rect().center());
    spSkinPageControl1->setCurrentWidget(spSkinTabSheet1);
    setWindowTitle(mainWindowCaption());
}

void TForm1::overridePort(const PortChoice &choice)
{
    choice_ = choice;
    overridden_ = true;
    // In main this runs before attachLink, so link_ is still null here and attachLink applies the
    // stored choice.
    if (link_)
        link_->setPort(choice_.path, choice_.friendly);
}

void TForm1::attachLink(Link *link)
{
    link_ = link;
    // This is the choice loaded in FormCreate, or the one from overridePort.
    link_->setPort(choice_.path, choice_.friendly);
    connect(link_, &Link::gsmTalkingChanged, gw, &QWidget::setVisible);
    connect(link_, &Link::cardCaption, card, &QToolButton::setText);
    connect(link_, &Link::ruleCaption, rule, &QToolButton::setText);
    // Connected after the setText connections, so the new caption is already in the button when
    // the tool bars are measured again.
    for (auto signal : {&Link::cardCaption, &Link::ruleCaption})
        connect(link_, signal, this, [this] { arrangeToolBars(width()); });
    connect(link_, &Link::timeReported, time, &QLineEdit::setText);
    connect(link_, &Link::terminalLine, Terminal, &QPlainTextEdit::appendPlainText);

    files_ = new FilesPage(*link_, *operator_);
    files_->restoreAutoCollect();
    filesLayout_->addWidget(files_, 1);
    connect(files_, &FilesPage::startDirElapsed, this, &TForm1::portSettled);
    GTX = new CabinetGrid(*link_, *operator_);
    // The grid is capped and gets no stretch, so the file page takes the rest of the row.
    GTX->setMaximumWidth(420);
    filesLayout_->addWidget(GTX, 0);
    connect(GTX, &CabinetGrid::loadStatisticsRequested, files_, &FilesPage::loadCabinetStatistics);
    connect(GTX, &CabinetGrid::refreshRequested, files_, &FilesPage::dirClick);

    clock_ = new DeviceClock(*link_, *operator_, this);
    connect(clockAction_, &QAction::triggered, clock_, &DeviceClock::Button11Click);
    // Choosing a port or setting the clock would wait behind a long exchange
    // or break into it: both are off while one runs.
    for (QObject *control : {static_cast<QObject *>(clockAction_), static_cast<QObject *>(portAction_),
                             static_cast<QObject *>(portButton_)})
        if (control)
            bindToLongExchanges(link_->exchanges(), control);
}

void TForm1::attachWindows(TFlash *flash, TportSelect *portSelect, QWidget *rule, TViewer *viewer)
{
    viewer_ = viewer;
    // Needs attachLink to have created the file page first; otherwise file view requests are never
    // connected to the viewer.
    if (files_ && viewer_)
        connect(files_, &FilesPage::viewRequested, viewer_, [this](const QString &name, int cabinet) {
            viewer_->show();
            viewer_->raise();
            viewer_->openFile(name, cabinet);
        });
    flash_ = flash;
    portSelect_ = portSelect;
    rule_ = rule;
    // From here on, operator log lines go to the firmware window's log, either as new lines or
    // appended to the last line.
    operator_->setLogSink([flash](const QString &line) { flash->appendLog(line); },
                          [flash](const QString &text) { flash->appendToLastLine(text); });
}

void TForm1::resizeEvent(QResizeEvent *event)
{
    arrangeToolBars(event->size().width());
    QMainWindow::resizeEvent(event);
}

void TForm1::arrangeToolBars(int windowWidth)
{
    // The two tool bars share a row while it holds them; on a narrow window,
    // with large fonts or long state texts the second goes below instead of
    // hiding buttons.
    const bool oneRow = bar1->sizeHint().width() + bar2->sizeHint().width() <= windowWidth;
    // Acts only when the current layout disagrees with the width. For example, bars of 500 and 400
    // in an 850-wide window give oneRow false, and a break is inserted only if none is there yet.
    // With a break already present nothing changes, so repeated resizes do no extra work.
    if (oneRow == toolBarBreak(bar2)) {
        if (oneRow)
            removeToolBarBreak(bar2);
        else
            insertToolBarBreak(bar2);
    }
}

void TForm1::guideClick()
{
    // One guide window is made on first use and kept as a child of the main window, so later
    // presses only show it again.
    if (!guide_)
        guide_ = new GuideWindow(this);
    guide_->show();
    guide_->raise();
    guide_->activateWindow();
}

bool TForm1::event(QEvent *event)
{
    // Without a window manager the window is never activated; its first
    // showing counts as the first activation.
    if (event->type() == QEvent::WindowActivate || (event->type() == QEvent::Show && !shownOnce_)) {
        // After this, Show events no longer count; only activations do.
        shownOnce_ = true;
        FormActivate();
    }
    return QMainWindow::event(event);
}

void TForm1::FormActivate()
{
    if (files_)
        files_->updateFileButtons();
    // The service tab is visible only when the program was started in service mode, and this is
    // applied again on each activation.
    spSkinPageControl1->setTabVisible(spSkinPageControl1->indexOf(spSkinTabSheet2), serviceMode_);
    if (link_)
        link_->startPump();
    // Every return to the main window relists the cache and asks for the card's directory.
    if (files_)
        files_->refreshFileLists();
}

void TForm1::Button14Click()
{
    if (!portSelect_)
        return;
    // While the port dialog is open, the link does not open its port; the suspension is lifted
    // afterwards whatever the outcome.
    if (link_)
        link_->setOpenSuspended(true);
    portSelect_->setChoice(choice_.path, choice_.friendly);
    portSelect_->EnumClick();
    // Only an accepted dialog with a different path or name counts as a change; accepting the same
    // choice leaves choiceChanged_ as it was.
    if (portSelect_->exec() == QDialog::Accepted
        && (portSelect_->choicePath() != choice_.path || portSelect_->choiceFriendly() != choice_.friendly)) {
        choice_ = {portSelect_->choicePath(), portSelect_->choiceFriendly()};
        choiceChanged_ = true;
    }
    if (link_) {
        link_->setOpenSuspended(false);
        // Called after every dialog, even a cancelled one, with whatever the current choice is.
        link_->changePort(choice_.path, choice_.friendly);
    }
}

void TForm1::Button15Click()
{
    // Nothing happens before attachWindows supplies the task editor.
    if (!rule_)
        return;
    rule_->show();
    rule_->raise();
    rule_->activateWindow();
}

void TForm1::gwClick()
{
    if (link_)
        link_->hideGsmPanel();
    // The label comes back when the link next reports GSM traffic.
    gw->hide();
}

void TForm1::closeEvent(QCloseEvent *event)
{
    if (link_)
        link_->setClosing();
    QString error;
    // Without --port the choice is always saved. With --port, it is saved only when the operator
    // picked another port during the run, so a one-off port from the command line is not stored.
    if ((!overridden_ || choiceChanged_) && !savePortChoice(choice_, &error))
        operatorUi().message(error, QStringLiteral("Ошибка"), OperatorUi::Icon::Warning);
    // Closing goes ahead even when saving failed; the operator only sees the message.
    QMainWindow::closeEvent(event);
    // main quits the application on this signal, because closing the last window does not.
    Q_EMIT closed();
}

void TForm1::setGsmPage(QWidget *page)
{
    // No margins, so the settings page fills the whole tab.
    zevTab->layout()->setContentsMargins(0, 0, 0, 0);
    zevTab->layout()->addWidget(page);
}

void TForm1::setServicePage(QWidget *page)
{
    QLayout *layout = spSkinTabSheet2->layout();
    // Empties the service tab: its widgets and the widgets of the inner row are deleted later from
    // the event loop, and each layout item, the inner row included, is deleted at once.
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *w = item->widget())
            w->deleteLater();
        else if (QLayout *inner = item->layout())
            while (QLayoutItem *innerItem = inner->takeAt(0)) {
                if (innerItem->widget())
                    innerItem->widget()->deleteLater();
                delete innerItem;
            }
        delete item;
    }
    // Both pointed into the cleared layout and must not be used again.
    Terminal = nullptr;
    serviceRow_ = nullptr;
    layout->addWidget(page);
}
