/*
 * Provides the firmware window: a modal dialog with two start buttons, a log memo and two block
 * gauges, wired to one FirmwareUpdate. The procedures' log lines reach the memo through
 * LogOperator, while questions and status pass on to the program's interface. The window supplies
 * the update's gauge callbacks, its running callback that locks the buttons and closing, and
 * cabinet presence from a CabinetRoll. A click first shows a summary question and then queues the
 * procedure on the link's exchange queue under one fixed key.
 */
#include "tflash.h"

#include "cabinets/cabinetroll.h"
#include "firmwareupdate.h"
#include "link/link.h"
#include "link/operatorui.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTextCursor>
#include <QVBoxLayout>

namespace {

// This is only the starting range; setGaugeMaximum replaces it for each update.
constexpr int designGaugeMaximum = 31;
// setMaximumBlockCount drops the oldest lines once the memo passes this count.
constexpr int keptLogLines = 10000;

QProgressBar *makeGauge(const char *name)
{
    auto *bar = new QProgressBar;
    bar->setObjectName(QLatin1String(name));
    bar->setRange(0, designGaugeMaximum);
    bar->setValue(0);
    bar->setTextVisible(true);
    bar->setFormat(QStringLiteral("%p%"));
    bar->setAlignment(Qt::AlignCenter);
    return bar;
}

}  // namespace

// The procedures' log goes straight into this window's memo; everything else
// they show or ask goes to the program's operator interface.
class TFlash::LogOperator : public OperatorUi
{
public:
    LogOperator(TFlash &window, OperatorUi &ui) : window_(window), ui_(ui) {}

    void setStatus(const QString &text) override { ui_.setStatus(text); }
    void setProgress(int percent, const QString &text) override { ui_.setProgress(percent, text); }
    void setBusy(bool busy) override { ui_.setBusy(busy); }
    bool ask(const QString &question, const QString &caption, Icon icon) override
    {
        return ui_.ask(question, caption, icon);
    }
    void message(const QString &text, const QString &caption, Icon icon) override
    {
        ui_.message(text, caption, icon);
    }
    void flashLog(const QString &line) override { window_.appendLog(line); }
    // The appended text continues the last line rather than starting a new one.
    void flashLogAppend(const QString &text) override { window_.appendToLastLine(text); }

private:
    TFlash &window_;
    OperatorUi &ui_;
};

// The update is handed the LogOperator rather than ui, which is how its log lines land in this
// window's memo.
TFlash::TFlash(Link &link, OperatorUi &ui, QWidget *parent)
    : QDialog(parent), link_(link), logUi_(std::make_unique<LogOperator>(*this, ui)),
      update_(std::make_unique<FirmwareUpdate>(link, *logUi_))
{
    setObjectName(QStringLiteral("Flash"));
    setWindowTitle(QStringLiteral("Перешивка ПО"));
    setModal(true);
    resize(700, 480);

    head = new QLabel(QStringLiteral("<b>ВНИМАНИЕ!!!</b><br>"
                                     "Используйте данную функцию крайне осторожно!<br>"
                                     "Если с устройством возникли проблемы - выключите его, нажмите кнопку "
                                     "[Перешить ПО] и включите устройство."));
    head->setObjectName(QStringLiteral("head"));
    head->setTextFormat(Qt::RichText);
    head->setAlignment(Qt::AlignCenter);
    head->setWordWrap(false);
    head->setContentsMargins(0, 4, 0, 8);

    Enum = new QPushButton(QStringLiteral("Перешить ПО (ШКАФ+ИНДИКАТОР)"));
    Enum->setObjectName(QStringLiteral("Enum"));
    sbf = new QPushButton(QStringLiteral("Перешить ПО (СБОРЩИК)"));
    sbf->setObjectName(QStringLiteral("sbf"));
    // With autoDefault off, pressing Enter in the dialog does not start a procedure.
    for (QPushButton *b : {Enum, sbf})
        b->setAutoDefault(false);
    connect(Enum, &QPushButton::clicked, this, &TFlash::EnumClick);
    connect(sbf, &QPushButton::clicked, this, &TFlash::sbfClick);

    disp = new QPlainTextEdit;
    disp->setObjectName(QStringLiteral("disp"));
    disp->setReadOnly(true);
    disp->setMaximumBlockCount(keptLogLines);
    disp->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    disp->setLineWrapMode(QPlainTextEdit::WidgetWidth);

    progr1 = makeGauge("progr1");
    progr = makeGauge("progr");

    closeButton = new QPushButton(QStringLiteral("Закрыть"));
    closeButton->setObjectName(QStringLiteral("close"));
    closeButton->setAutoDefault(false);
    connect(closeButton, &QPushButton::clicked, this, &TFlash::closeClick);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(Enum);
    buttons->addWidget(sbf);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(closeButton);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(head);
    layout->addLayout(buttons);
    layout->addWidget(disp, 1);
    layout->addWidget(progr1);
    layout->addWidget(progr);
    layout->addLayout(bottom);

    update_->setGaugeMaximum = [this](FlashGauge which, int maximum) {
        // Kept at least 1, because a QProgressBar with a 0..0 range shows a busy indicator instead
        // of a gauge.
        gauge(which == FlashGauge::Indicator)->setMaximum(qMax(1, maximum));
    };
    update_->setGaugeValue = [this](FlashGauge which, int value) {
        // QProgressBar ignores values outside its range, so clamping makes an overshoot show a
        // full gauge instead of leaving the old value in place.
        QProgressBar *bar = gauge(which == FlashGauge::Indicator);
        bar->setValue(qBound(bar->minimum(), value, bar->maximum()));
    };
    update_->runningChanged = [this](bool running) { setRunning(running); };
    // The roll is parented to the window and goes with it.
    roll_ = new CabinetRoll(link, this);
    // Without presence, a silent bus would pass for a written one; with it, an address nobody
    // reports ends Unconfirmed instead of Written.
    update_->reportedPresent = [this](int address) { return roll_->present(address); };
}

TFlash::~TFlash() = default;

// true selects the indicator gauge progr1, and false selects the main-unit gauge progr.
QProgressBar *TFlash::gauge(bool indicator) const
{
    return indicator ? progr1 : progr;
}

void TFlash::appendLog(const QString &line)
{
    disp->appendPlainText(line);
    // Scrolls to the bottom after each line so the latest step stays visible.
    disp->verticalScrollBar()->setValue(disp->verticalScrollBar()->maximum());
}

void TFlash::appendToLastLine(const QString &text)
{
    // Inserting at the document's end adds no paragraph break, so the text lands on the last line
    // shown.
    QTextCursor cursor(disp->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(text);
    disp->verticalScrollBar()->setValue(disp->verticalScrollBar()->maximum());
}

void TFlash::FormActivate()
{
    progr->setValue(0);
    disp->clear();
    progr->setValue(0);
    progr1->setValue(0);
}

void TFlash::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Reopening the window while an update runs keeps its log and gauges; otherwise they start
    // empty.
    if (!update_->running())
        FormActivate();
}

void TFlash::setRunning(bool running)
{
    // Close is locked too; closeEvent and reject check running() as well, which covers the
    // title-bar button and Escape.
    Enum->setEnabled(!running);
    sbf->setEnabled(!running);
    closeButton->setEnabled(!running);
}

namespace {
const QString firmwareKey = QStringLiteral("firmware");   // one update at a time, also while it waits
}

// An update is one exchange that holds the port from its first command to
// its last: a refresh or a clock question asked for meanwhile waits for its end.
QString TFlash::cabinetQuestion() const
{
    QStringList lines;
    // Summarises the single address busAddress_. A failed image check returns an empty question.
    if (!update_->cabinetSummary({busAddress_}, &lines))
        return {};
    const QString warning = roll_->absenceWarning({busAddress_});
    // The absence warning is added after a blank line, and only when the roll returns one.
    if (!warning.isEmpty())
        lines << QString() << warning;
    return lines.join(u'\n') + QStringLiteral("\n\nЗаписать?");
}

QString TFlash::collectorQuestion() const
{
    QStringList lines;
    if (!update_->collectorSummary(&lines))
        return {};
    return lines.join(u'\n') + QStringLiteral("\n\nЗаписать?");
}

void TFlash::EnumClick()
{
    if (update_->running())
        return;
    // The converter may remake the images first; what it makes is checked
    // again before a byte is sent, so only the files as they are can be shown.
    const QString question = cabinetQuestion();
    // An empty question means an image failed its checks. No question is asked then, and the
    // procedure is still queued.
    if (!question.isEmpty() && !logUi_->ask(question, QStringLiteral("Перешить ПО (ШКАФ+ИНДИКАТОР)?"),
                                            OperatorUi::Icon::Question))
        return;
    // The procedure runs inside the link's exchange queue under firmwareKey with the window as
    // context. The buttons follow its start and end through runningChanged.
    link_.exchanges().run([this] { update_->updateCabinets(busAddress_); }, firmwareKey, this, ExchangeQueue::Span::Long);
}

void TFlash::sbfClick()
{
    if (update_->running())
        return;
    const QString question = collectorQuestion();
    if (!question.isEmpty()
        && !logUi_->ask(question, QStringLiteral("Перешить ПО (СБОРЩИК)?"), OperatorUi::Icon::Question))
        return;
    // A kernel that never got in step leaves its two lines on screen: the
    // window stays open for them to be read.
    link_.exchanges().run([this] { update_->updateCollector(); }, firmwareKey, this, ExchangeQueue::Span::Long);
}

void TFlash::closeClick()
{
    // The Close button only closes the window when no update is running.
    if (!update_->running())
        QDialog::reject();
}

void TFlash::closeEvent(QCloseEvent *event)
{
    if (update_->running())
        event->ignore();
    else
        QDialog::closeEvent(event);
}

void TFlash::reject()
{
    // reject is also reached by Escape, so it needs the same guard as closing.
    if (!update_->running())
        QDialog::reject();
}
