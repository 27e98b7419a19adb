/*
 * Builds the service page from three parts: a fixed table of the sensor's parameter rows with
 * read, write and file buttons and an address choice; a measurement tab with live readouts and
 * mode buttons; and a terminal with search and poll. Each bus action is wrapped as an exchange and
 * run through the link's exchange queue, and the work itself is done by SensorService. The table's
 * value column is the page's copy of the record: rows() reads it, and setRows writes it back after
 * a read or a file load. Frame texts arrive from MeasurementMonitor through showFrame, and
 * terminal lines come from the link.
 */
#include "servicepage.h"

#include "link/link.h"
#include "sensorfile.h"

#include <QCheckBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

const QString measurementKey = QStringLiteral("measurement");

QPushButton *button(const QString &caption, const char *name)
{
    // The button starts without a parent; the layout it is added to makes the page its owner.
    auto *b = new QPushButton(caption);
    b->setObjectName(QLatin1String(name));
    return b;
}

// A read-only, fixed-pitch field for one measured figure; width is only a minimum, and the layout
// may widen it.
QLineEdit *readout(const char *name, int width)
{
    auto *e = new QLineEdit;
    e->setObjectName(QLatin1String(name));
    e->setReadOnly(true);
    e->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    e->setMinimumWidth(width);
    return e;
}

}  // namespace

ServicePage::ServicePage(Link &link, OperatorUi &ui, QWidget *parent)
    : QWidget(parent), link_(link), ui_(ui), service_(link, ui), monitor_(link), filePath_(sensorfile::defaultPath())
{
    setObjectName(QStringLiteral("ServicePage"));
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(buildParameters());
    auto *right = new QVBoxLayout;
    right->addWidget(buildMeasurements());
    right->addWidget(buildTerminal(), 1);
    layout->addLayout(right, 1);

    // Terminal exists by now because buildTerminal ran above; connecting to a null receiver would
    // fail.
    connect(&link, &Link::terminalLine, Terminal, &QPlainTextEdit::appendPlainText);
    // showFrame only copies the texts the monitor prepared into the readouts.
    connect(&monitor_, &MeasurementMonitor::frameShown, this, &ServicePage::showFrame);
}

QWidget *ServicePage::buildParameters()
{
    auto *panel = new QWidget;
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);

    v = new QTableWidget(SensorRecord::rowCount, 2);
    v->setObjectName(QStringLiteral("v"));
    v->setHorizontalHeaderLabels({QStringLiteral("Параметр"), QStringLiteral("Значение")});
    v->verticalHeader()->hide();
    v->verticalHeader()->setDefaultSectionSize(v->fontMetrics().height() + 6);
    v->horizontalHeader()->setStretchLastSection(true);
    // The list's design widths, widened where this font needs more room
    // for the longest name or value.
    const QFontMetrics metrics = v->fontMetrics();
    // 102 and 114 are the lower limits. A longer name, or the long float text, plus 12 px of
    // padding raises them.
    int nameWidth = 102;
    for (const QString &name : sensorRowNames())
        nameWidth = qMax(nameWidth, metrics.horizontalAdvance(name) + 12);
    const int valueWidth = qMax(114, metrics.horizontalAdvance(QStringLiteral("-3,402823e+38")) + 12);
    v->setColumnWidth(0, nameWidth);
    v->setColumnWidth(1, valueWidth);
    v->setSelectionMode(QAbstractItemView::SingleSelection);
    v->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    v->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    const QStringList names = sensorRowNames();
    for (int row = 0; row < SensorRecord::rowCount; ++row) {
        auto *name = new QTableWidgetItem(names[row]);
        name->setFlags(Qt::ItemIsEnabled);
        v->setItem(row, 0, name);
        // Empty value cells are created here because setRows and rows() call item(row, 1) without
        // a null check.
        v->setItem(row, 1, new QTableWidgetItem);
    }
    // Filled only after every item exists.
    setRows(initialSensorRows());
    // All sixteen rows in sight: the list is short and maps to the record.
    const int height = v->horizontalHeader()->sizeHint().height()
                       + SensorRecord::rowCount * v->verticalHeader()->defaultSectionSize() + 2 * v->frameWidth();
    // With scroll bars off, the fixed size fits the header, every row and both frame edges
    // exactly.
    v->setFixedHeight(height);
    v->setFixedWidth(nameWidth + valueWidth + 2 * v->frameWidth());
    // No cell starts as current, so nothing is selected when the page opens.
    v->setCurrentCell(-1, -1);
    column->addWidget(v);

    readD = button(QStringLiteral("Считатать"), "readD");
    writeD = button(QStringLiteral("Записать"), "writeD");
    Button12 = button(QStringLiteral("В файл"), "Button12");
    Button5 = button(QStringLiteral("Из файла"), "Button5");
    auto *buttons = new QGridLayout;
    buttons->addWidget(readD, 0, 0);
    buttons->addWidget(writeD, 0, 1);
    buttons->addWidget(Button12, 1, 0);
    buttons->addWidget(Button5, 1, 1);
    column->addLayout(buttons);

    CheckBox1 = new QCheckBox(QStringLiteral("Использовать адресацию"));
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    num = new QSpinBox;
    num->setObjectName(QStringLiteral("num"));
    // 63 is SensorService::broadcastAddress. The box starts disabled at that value, so commands go
    // to every device until addressing is ticked.
    num->setRange(1, 63);
    num->setValue(63);
    num->setEnabled(false);
    auto *addressing = new QHBoxLayout;
    addressing->addWidget(CheckBox1);
    addressing->addWidget(num);
    addressing->addStretch(1);
    column->addLayout(addressing);

    firmwareSlot_ = new QWidget;
    firmwareSlot_->setObjectName(QStringLiteral("firmwareSlot"));
    auto *slotLayout = new QHBoxLayout(firmwareSlot_);
    slotLayout->setContentsMargins(0, 0, 0, 0);
    column->addWidget(firmwareSlot_);

    Button14 = button(QStringLiteral("Порт"), "Button14");
    auto *portRow = new QHBoxLayout;
    portRow->addWidget(Button14);
    portRow->addStretch(1);
    column->addLayout(portRow);
    column->addStretch(1);

    connect(readD, &QPushButton::clicked, this, &ServicePage::readDClick);
    connect(writeD, &QPushButton::clicked, this, &ServicePage::writeDClick);
    connect(Button12, &QPushButton::clicked, this, &ServicePage::Button12Click);
    connect(Button5, &QPushButton::clicked, this, &ServicePage::Button5Click);
    connect(CheckBox1, &QCheckBox::clicked, this, &ServicePage::CheckBox1Click);
    connect(Button14, &QPushButton::clicked, this, &ServicePage::portRequested);
    for (QWidget *control : {readD, writeD, Button14})
        bindToLongExchanges(link_.exchanges(), control);
    return panel;
}

QWidget *ServicePage::buildMeasurements()
{
    tabs = new QTabWidget;
    tabs->setObjectName(QStringLiteral("tabs"));
    auto *page = new QWidget;
    auto *grid = new QGridLayout(page);

    extt = readout("extt", 80);
    Edit1 = readout("Edit1", 110);
    hum = readout("hum", 80);
    Edit2 = readout("Edit2", 110);
    Edit4 = readout("Edit4", 80);
    Button4 = button(QStringLiteral("0"), "Button4");
    Button4->setMaximumWidth(40);
    intt = readout("intt", 80);
    Edit3 = readout("Edit3", 110);
    wr = new QCheckBox(QStringLiteral("Записывать в файл"));
    wr->setObjectName(QStringLiteral("wr"));

    grid->addWidget(extt, 0, 0);
    grid->addWidget(Edit1, 0, 1);
    grid->addWidget(hum, 1, 0);
    grid->addWidget(Edit2, 1, 1);
    grid->addWidget(Edit4, 1, 2);
    grid->addWidget(Button4, 1, 3);
    grid->addWidget(intt, 2, 0);
    grid->addWidget(Edit3, 2, 1);
    grid->addWidget(wr, 2, 2, 1, 2);
    grid->setColumnStretch(4, 1);

    mes = button(QStringLiteral("Включить режим измерений"), "mes");
    Button7 = button(QStringLiteral("Выключить режим измерений"), "Button7");
    Button1 = button(QStringLiteral("Сброс датчика"), "Button1");
    auto *modes = new QHBoxLayout;
    modes->addWidget(mes);
    modes->addWidget(Button7);
    modes->addWidget(Button1);
    modes->addStretch(1);
    grid->addLayout(modes, 3, 0, 1, 5);
    grid->setRowStretch(4, 1);

    tabs->addTab(page, QStringLiteral("Измерения"));

    connect(Button4, &QPushButton::clicked, this, &ServicePage::Button4Click);
    // The check box switches the link's frame recording directly, without an exchange.
    connect(wr, &QCheckBox::toggled, &link_, &Link::setRecordingFrames);
    connect(mes, &QPushButton::clicked, this, &ServicePage::mesClick);
    connect(Button7, &QPushButton::clicked, this, &ServicePage::Button7Click);
    connect(Button1, &QPushButton::clicked, this, &ServicePage::Button1Click);
    bindToLongExchanges(link_.exchanges(), mes);
    bindToLongExchanges(link_.exchanges(), Button1);
    // The button that ends measurement mode is the one control of the held collector.
    bindToLongExchanges(link_.exchanges(), Button7, measurementKey);
    return tabs;
}

QWidget *ServicePage::buildTerminal()
{
    auto *panel = new QWidget;
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    Terminal = new QPlainTextEdit;
    Terminal->setObjectName(QStringLiteral("Terminal"));
    Terminal->setReadOnly(true);
    Terminal->setMaximumBlockCount(terminalLines);
    Terminal->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Terminal->setLineWrapMode(QPlainTextEdit::NoWrap);
    column->addWidget(Terminal, 1);

    Button8 = button(QStringLiteral("Поиск..."), "Button8");
    Button9 = button(QStringLiteral("Опрос..."), "Button9");
    auto *row = new QHBoxLayout;
    row->addWidget(Button8);
    row->addWidget(Button9);
    row->addStretch(1);
    column->addLayout(row);

    connect(Button8, &QPushButton::clicked, this, &ServicePage::dirsRefresh);
    connect(Button9, &QPushButton::clicked, this, &ServicePage::Button9Click);
    bindToLongExchanges(link_.exchanges(), Button8);
    bindToLongExchanges(link_.exchanges(), Button9);
    return panel;
}

int ServicePage::busAddress() const
{
    // Returns the spin box value whether or not the box is enabled, so with addressing off this is
    // 63.
    return num->value();
}

QStringList ServicePage::rows() const
{
    QStringList texts;
    for (int row = 0; row < SensorRecord::rowCount; ++row)
        texts << v->item(row, 1)->text();
    return texts;
}

void ServicePage::setRows(const QStringList &rows)
{
    // Rows the list doesn't reach are left as they are, and extra entries are ignored.
    for (int row = 0; row < SensorRecord::rowCount && row < rows.size(); ++row)
        v->item(row, 1)->setText(rows[row]);
}

void ServicePage::exchange(std::function<void()> action, const QString &key, ExchangeQueue::Span span)
{
    // Hands the action to the link's exchange queue together with the key, this page and the span.
    link_.exchanges().run(std::move(action), key, this, span);
}

void ServicePage::readDClick()
{
    exchange([this] {
        // The address is read when the queue reaches this action, not at the click.
        const SensorService::ReadResult read = service_.readRecord(busAddress());
        if (read.outcome == SensorService::ReadOutcome::Good
            || read.outcome == SensorService::ReadOutcome::BadChecksum) {
            QStringList texts = rows();
            showRecord(read.record, texts);
            setRows(texts);
        }
    }, {}, ExchangeQueue::Span::Long);
}

void ServicePage::writeDClick()
{
    // rows() is also read when the exchange runs; writeRecord checks every row before sending.
    exchange([this] { service_.writeRecord(busAddress(), rows()); }, {}, ExchangeQueue::Span::Long);
}

void ServicePage::Button12Click()
{
    // The file doesn't touch the bus, so saving happens straight away, outside the queue.
    sensorfile::save(filePath_, rows(), ui_);
}

void ServicePage::Button5Click()
{
    QStringList texts = rows();
    // load works on a copy, and the table is written only on success, so a failed open or an
    // oversized file leaves the table unchanged.
    if (sensorfile::load(filePath_, texts, ui_))
        setRows(texts);
}

void ServicePage::CheckBox1Click()
{
    // Only a value the operator could have set is remembered, since the disabled box holds 63.
    if (num->isEnabled())
        rememberedAddress_ = num->value();
    const bool ticked = CheckBox1->isChecked();
    num->setEnabled(ticked);
    // Ticking brings back the last chosen address; unticking switches to broadcast.
    num->setValue(ticked ? rememberedAddress_ : SensorService::broadcastAddress);
}

// Measurement mode is one exchange from switching on to switching off: the
// collector passes the sensor's frames through its bridge, and anything sent
// meanwhile would go to the sensor. What is asked for in between waits.
void ServicePage::mesClick()
{
    exchange([this] {
        service_.startMeasurement(busAddress());
        // keep() is called inside the running exchange, and the hold it returns stays in
        // measurement_ after the action ends, until Button7Click releases it.
        measurement_ = link_.exchanges().keep();
    }, measurementKey, ExchangeQueue::Span::Long);
}

void ServicePage::Button7Click()
{
    // While the hold is alive, stopping is done directly rather than queued. The hold is released
    // only after the stop, so queued work can't reach the still-bridged sensor.
    if (measurement_.held()) {
        service_.stopMeasurement();
        measurement_.release();
        return;
    }
    // With no hold (measurement never started from here, or already ended), the stop is queued
    // like any other exchange.
    exchange([this] { service_.stopMeasurement(); });
}

void ServicePage::Button4Click()
{
    // Restarts the monitor's averaging; no bus traffic.
    monitor_.restartAverage();
}

void ServicePage::Button1Click()
{
    exchange([this] { service_.resetSensor(busAddress()); });
}

void ServicePage::dirsRefresh()
{
    // Cleared before queueing, so the search answers start on an empty terminal.
    Terminal->clear();
    exchange([this] { service_.search(); });
}

void ServicePage::Button9Click()
{
    exchange([this] { service_.poll(); });
}

void ServicePage::showFrame(const FrameTexts &t)
{
    // Each FrameTexts field fills the readout of the same name.
    extt->setText(t.extt);
    Edit1->setText(t.Edit1);
    hum->setText(t.hum);
    Edit2->setText(t.Edit2);
    Edit4->setText(t.Edit4);
    intt->setText(t.intt);
    Edit3->setText(t.Edit3);
}
