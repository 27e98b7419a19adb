/*
 * A window showing a day's summary table, one row per cabinet. showSummary keeps the file and its
 * names, then recompute builds a DayReport using the spin boxes' tolerances and gives it to
 * SummaryModel, which is viewed through SummarySort. A tolerance edit goes through setTolerances:
 * the value is sanitised, written back without signals, saved, and the summary is recomputed.
 * Print, PDF and CSV output all use the model's current report. Failures are shown through
 * OperatorUi when one is set, otherwise in message boxes.
 */
#include "report/daysummaryview.h"

#include "link/operatorui.h"
#include "report/reportstyle.h"
#include "report/summarycsv.h"
#include "report/summarymodel.h"
#include "report/summarypages.h"
#include "report/summarysort.h"
#include "viewer/windowstyle.h"
#include "viewer/statdocument.h"

#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

using report::Tolerances;

namespace {

// The object name lets the box be found by name. Range, step, decimals and unit suffix vary
// between temperature and humidity.
QDoubleSpinBox *toleranceBox(const QString &name, double low, double high, double step, int decimals,
                             const QString &suffix, QWidget *parent)
{
    auto *box = new QDoubleSpinBox(parent);
    box->setObjectName(name);
    box->setRange(low, high);
    box->setSingleStep(step);
    box->setDecimals(decimals);
    box->setSuffix(suffix);
    // Recompute once the value is entered, not at every keystroke.
    box->setKeyboardTracking(false);
    return box;
}

QLabel *swatch(const QColor &color, const QString &text, QWidget *parent)
{
    auto *label = new QLabel(parent);
    // A coloured block four non-breaking spaces wide, then the text, escaped so characters such as
    // "<" show literally.
    label->setText(QStringLiteral("<span style=\"background-color:%1\">&nbsp;&nbsp;&nbsp;&nbsp;</span>&nbsp;%2")
                       .arg(color.name(), text.toHtmlEscaped()));
    return label;
}

}  // namespace

DaySummaryView::DaySummaryView(QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("DaySummary"));
    setWindowTitle(QStringLiteral("Сводка за день"));

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(6, 4, 6, 4);

    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("title"));
    QFont titleFont = font();
    // For example, a 10 pt window font gives a 12.5 pt bold title.
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.25);
    titleFont.setBold(true);
    m_title->setFont(titleFont);
    column->addWidget(m_title);

    auto *bar = new QHBoxLayout;
    const Tolerances saved = Tolerances::load();
    bar->addWidget(new QLabel(QStringLiteral("Допуск температуры ±"), this));
    m_tTolerance = toleranceBox(QStringLiteral("temperatureTolerance"), Tolerances::minTemperature,
                                Tolerances::maxTemperature, 0.05, 2, QStringLiteral(" °C"), this);
    // The saved values are set before valueChanged is connected further down, so opening the
    // window neither saves nor recomputes.
    m_tTolerance->setValue(saved.temperature);
    bar->addWidget(m_tTolerance);
    bar->addSpacing(12);
    bar->addWidget(new QLabel(QStringLiteral("Допуск влажности ±"), this));
    m_hTolerance = toleranceBox(QStringLiteral("humidityTolerance"), Tolerances::minHumidity,
                                Tolerances::maxHumidity, 0.5, 1, QStringLiteral(" %"), this);
    m_hTolerance->setValue(saved.humidity);
    bar->addWidget(m_hTolerance);
    bar->addSpacing(12);
    auto *print = windowstyle::textButton(QStringLiteral("print"), QStringLiteral("Печать"), this);
    auto *pdf = windowstyle::textButton(QStringLiteral("savePdf"), QStringLiteral("Сохранить PDF"), this);
    auto *csv = windowstyle::textButton(QStringLiteral("saveCsv"), QStringLiteral("Сохранить CSV"), this);
    auto *close = windowstyle::textButton(QStringLiteral("close"), QStringLiteral("Закрыть"), this);
    windowstyle::describe(print, QStringLiteral("Напечатать сводку"), QKeySequence::Print);
    windowstyle::describe(pdf, QStringLiteral("Сохранить сводку в PDF"));
    windowstyle::describe(csv, QStringLiteral("Сохранить сводку в таблицу CSV"), QKeySequence::Save);
    bar->addWidget(print);
    bar->addWidget(pdf);
    bar->addWidget(csv);
    bar->addWidget(close);
    bar->addStretch(1);
    column->addLayout(bar);

    m_model = new SummaryModel(this);
    m_table = new QTableView(this);
    m_table->setObjectName(QStringLiteral("summaryTable"));
    m_sorted = new SummarySort(this);
    m_sorted->setSourceModel(m_model);
    m_table->setModel(m_sorted);
    // The header sorts by the column clicked (again: the other way); the
    // arrow shows only once the operator has chosen a column.
    m_table->horizontalHeader()->setSectionsClickable(true);
    m_table->horizontalHeader()->setSortIndicatorShown(false);
    connect(m_table->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        QHeaderView *header = m_table->horizontalHeader();
        // again holds only when the header is already sorting by this column rather than worst
        // first. Example: the first click on a column after opening sorts ascending, the second
        // descending, the third ascending again.
        const bool again = !m_sorted->worstFirst() && m_sorted->sortColumn() == column;
        const Qt::SortOrder order = again && m_sorted->sortOrder() == Qt::AscendingOrder ? Qt::DescendingOrder
                                                                                            : Qt::AscendingOrder;
        m_sorted->sortByColumn(column, order);
        header->setSortIndicator(column, order);
        header->setSortIndicatorShown(true);
    });
    // The table opens worst first, with no header arrow.
    m_sorted->sortWorstFirst();
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // A step smaller than the system's font, so more columns fit a screen.
    QFont tableFont = font();
    tableFont.setPointSizeF(tableFont.pointSizeF() * 0.9);
    m_table->setFont(tableFont);
    m_table->verticalHeader()->hide();
    // Row height is the table font's line height plus 4 pixels.
    m_table->verticalHeader()->setDefaultSectionSize(m_table->fontMetrics().height() + 4);
    m_table->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    m_table->setWordWrap(false);
    column->addWidget(m_table, 1);

    auto *legend = new QHBoxLayout;
    for (const reportstyle::LegendEntry &entry : reportstyle::legend()) {
        legend->addWidget(swatch(entry.color, entry.text, this));
        legend->addSpacing(12);
    }
    legend->addWidget(new QLabel(QStringLiteral("Двойной щелчок по строке открывает график шкафа "
                                                "на первом выходе за допуск"), this));
    legend->addStretch(1);
    // Stays empty unless the file had damaged records.
    m_warning = new QLabel(this);
    m_warning->setObjectName(QStringLiteral("warning"));
    m_warning->setStyleSheet(QStringLiteral("color: #C00000"));
    legend->addWidget(m_warning);
    column->addLayout(legend);

    // Both boxes send the current pair. With keyboard tracking off, this happens once per entered
    // value.
    connect(m_tTolerance, &QDoubleSpinBox::valueChanged, this,
            [this] { setTolerances({m_tTolerance->value(), m_hTolerance->value()}); });
    connect(m_hTolerance, &QDoubleSpinBox::valueChanged, this,
            [this] { setTolerances({m_tTolerance->value(), m_hTolerance->value()}); });
    connect(print, &QToolButton::clicked, this, &DaySummaryView::printClick);
    connect(pdf, &QToolButton::clicked, this, &DaySummaryView::pdfClick);
    connect(csv, &QToolButton::clicked, this, &DaySummaryView::csvClick);
    connect(close, &QToolButton::clicked, this, &QWidget::close);
    connect(m_table, &QTableView::doubleClicked, this, &DaySummaryView::rowActivated);

    resize(1500, 820);
    // Focus on the table so the arrow keys move through rows straight away.
    m_table->setFocus();
}

DaySummaryView::~DaySummaryView() = default;

void DaySummaryView::showSummary(const StatFile &file, const QString &fileName, const QString &dateText)
{
    // The file is kept so that a tolerance change can re-summarise without reading the file again.
    m_file = file;
    m_fileName = fileName;
    m_dateText = dateText;
    recompute();
}

const report::DayReport &DaySummaryView::report() const
{
    return m_model->report();
}

Tolerances DaySummaryView::tolerances() const
{
    return {m_tTolerance->value(), m_hTolerance->value()};
}

void DaySummaryView::setTolerances(const Tolerances &tolerances)
{
    const Tolerances t = Tolerances::sanitized(tolerances.temperature, tolerances.humidity);
    {
        // Blocking signals stops these setValue calls from re-entering setTolerances through
        // valueChanged, which would save and recompute a second time.
        const QSignalBlocker blockT(m_tTolerance), blockH(m_hTolerance);
        m_tTolerance->setValue(t.temperature);
        m_hTolerance->setValue(t.humidity);
    }
    t.save();
    // recompute reads the tolerances back from the boxes, so they must be set before this call.
    recompute();
}

void DaySummaryView::recompute()
{
    const report::DayReport r = report::makeReport(m_file, m_fileName, m_dateText, tolerances());
    m_model->setReport(r);
    // Column widths depend on the new figures, so they are fitted again after every report.
    m_table->resizeColumnsToContents();
    setWindowTitle(QStringLiteral("[%1] - %2").arg(m_fileName, report::reportTitle(r)));
    // Both parts are escaped because the title label is rendered as rich text.
    m_title->setText(QStringLiteral("%1&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;<span style=\"font-weight:normal\">Файл: %2</span>")
                         .arg(report::reportTitle(r).toHtmlEscaped(), m_fileName.toHtmlEscaped()));
    m_warning->setText(r.damagedRecords ? StatDocument::damageMessage(r.damagedRecords) : QString());
}

void DaySummaryView::rowActivated(const QModelIndex &i)
{
    // The index comes from the sorted view. Cabinet and slot are read by role, so the row's place
    // in the sort does not matter. A slot of -1 is passed on as it is.
    if (i.isValid())
        emit openCabinetAt(i.data(SummaryModel::CabinetRole).toInt(),
                           i.data(SummaryModel::FirstOutOfToleranceSlotRole).toInt());
}

void DaySummaryView::showMessage(const QString &text, bool warning)
{
    const QString caption = warning ? QStringLiteral("Ошибка") : QStringLiteral("Сводка за день");
    // An OperatorUi, when one is set, takes every message in place of a message box.
    if (m_operator)
        m_operator->message(text, caption, warning ? OperatorUi::Icon::Warning : OperatorUi::Icon::Information);
    else if (warning)
        QMessageBox::warning(this, caption, text);
    else
        QMessageBox::information(this, caption, text);
}

bool DaySummaryView::saveCsv(const QString &path, csv::Dialect dialect)
{
    QString message;
    // On failure, writeCsv leaves the reason in message.
    if (report::writeCsv(report(), path, &message, dialect))
        return true;
    showMessage(message, true);
    return false;
}

bool DaySummaryView::savePdf(const QString &path)
{
    QString message;
    if (report::writePdf(report(), path, &message))
        return true;
    showMessage(message, true);
    return false;
}

bool DaySummaryView::print(QPrinter *printer)
{
    // paintReport gives no reason, so a fixed text is shown.
    if (report::paintReport(*printer, report()))
        return true;
    showMessage(QStringLiteral("Не удалось напечатать сводку"), true);
    return false;
}

QString DaySummaryView::suggestedName(const char *extension) const
{
    // "09-03-05.INC" with "pdf" gives "09-03-05_svodka.pdf". completeBaseName drops only the last
    // suffix.
    return QStringLiteral("%1_svodka.%2").arg(QFileInfo(m_fileName).completeBaseName(), QLatin1String(extension));
}

void DaySummaryView::printClick()
{
    QPrinter printer(QPrinter::HighResolution);
    // The page is set up before the dialog opens, so the dialog starts with these settings.
    report::setUpPage(printer);
    printer.setDocName(report::reportTitle(report()));
    QPrintDialog dialog(&printer, this);
    dialog.setWindowTitle(QStringLiteral("Печать сводки"));
    // A cancelled dialog prints nothing.
    if (dialog.exec() == QDialog::Accepted)
        print(&printer);
}

void DaySummaryView::pdfClick()
{
    const QString out = QFileDialog::getSaveFileName(this, QStringLiteral("Сохранить PDF"), suggestedName("pdf"),
                                                     QStringLiteral("PDF (*.pdf)"));
    // An empty name means the save dialog was cancelled.
    if (!out.isEmpty())
        savePdf(out);
}

void DaySummaryView::csvClick()
{
    // The Excel filter is preselected. The filter the operator leaves chosen decides the CSV
    // dialect.
    QString filter = csv::excelFilter();
    const QString out = QFileDialog::getSaveFileName(this, QStringLiteral("Сохранить CSV"), suggestedName("csv"),
                                                     csv::saveFilters(), &filter);
    if (!out.isEmpty())
        saveCsv(out, csv::dialectOfFilter(filter));
}
