/*
 * Shows one cabinet's batch on a chart. The batch can be chosen by dates or by a placement in the
 * cabinet's task, compared with other cabinets or with the previous placement, and saved as a PDF
 * or CSV report. Every way of showing a batch ends in showSpan, which loads from a freshly
 * refreshed cache, remembers the placement index, sets the controls and rebuilds the overlays. The
 * scroll bar counts minutes and follows the chart's viewport under a signal blocker. tell keeps
 * the last message so a failed save can show it.
 */
#include "batch/batchwindow.h"

#include "batch/batchchartwidget.h"
#include "batch/batchreport.h"
#include "batch/batchseries.h"
#include "tasks/taskdata.h"
#include "viewer/cachefolder.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSpinBox>
#include <QVBoxLayout>

using namespace batch;

namespace {

// "13, 14" or "13 14" -> 13, 14; anything else is left out.
QList<int> cabinetList(const QString &text)
{
    QList<int> list;
    const QStringList parts = text.split(QRegularExpression(QStringLiteral("[,;\\s]+")), Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        bool ok = false;
        const int n = part.toInt(&ok);
        // Parts that are not numbers, numbers outside 1..63 and repeats are dropped, so "13, x,
        // 13" gives just 13.
        if (ok && n >= 1 && n <= 63 && !list.contains(n))
            list.append(n);
    }
    return list;
}

}  // namespace

BatchWindow::BatchWindow(QString cacheFolder, QString dataFolder, QWidget *parent)
    : QWidget(parent), m_cacheFolder(std::move(cacheFolder)), m_dataFolder(std::move(dataFolder))
{
    setWindowTitle(QStringLiteral("Партия"));
    m_cabinet = new QSpinBox;
    m_cabinet->setRange(1, 63);
    // By default the range ends today and starts 20 days earlier.
    m_from = new QDateEdit(QDate::currentDate().addDays(-20));
    m_to = new QDateEdit(QDate::currentDate());
    for (QDateEdit *e : {m_from, m_to}) {
        e->setCalendarPopup(true);
        e->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    }
    auto *show = new QPushButton(QStringLiteral("Показать"));
    auto *placement = new QPushButton(QStringLiteral("По заданию"));
    placement->setToolTip(QStringLiteral("Закладка из задания шкафа, идущая в день «с»"));
    m_compare = new QLineEdit;
    m_compare->setPlaceholderText(QStringLiteral("например 13, 14"));
    m_compare->setMaximumWidth(140);
    m_previous = new QCheckBox(QStringLiteral("Предыдущая закладка"));
    auto *report = new QPushButton(QStringLiteral("Отчёт…"));

    auto *bar = new QHBoxLayout;
    bar->addWidget(new QLabel(QStringLiteral("Шкаф")));
    bar->addWidget(m_cabinet);
    bar->addWidget(new QLabel(QStringLiteral("с")));
    bar->addWidget(m_from);
    bar->addWidget(new QLabel(QStringLiteral("по")));
    bar->addWidget(m_to);
    bar->addWidget(show);
    bar->addWidget(placement);
    bar->addSpacing(16);
    bar->addWidget(new QLabel(QStringLiteral("Сравнить со шкафами")));
    bar->addWidget(m_compare);
    bar->addWidget(m_previous);
    bar->addStretch();
    bar->addWidget(report);

    m_chart = new BatchChartWidget;
    m_scroll = new QScrollBar(Qt::Horizontal);
    m_status = new QLabel;
    m_status->setWordWrap(true);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(m_chart, 1);
    layout->addWidget(m_scroll);
    layout->addWidget(m_status);

    connect(show, &QPushButton::clicked, this, &BatchWindow::showClick);
    connect(placement, &QPushButton::clicked, this, &BatchWindow::placementClick);
    connect(m_compare, &QLineEdit::editingFinished, this, &BatchWindow::compareChanged);
    connect(m_previous, &QCheckBox::toggled, this, &BatchWindow::compareChanged);
    connect(report, &QPushButton::clicked, this, &BatchWindow::saveReportClick);
    connect(m_chart, &BatchChartWidget::viewChanged, this, &BatchWindow::syncScrollBar);
    connect(m_chart, &BatchChartWidget::dayRequested, this, &BatchWindow::dayRequested);
    connect(m_scroll, &QScrollBar::valueChanged, this, [this](int value) {
        // The scroll bar counts minutes: a batch of slots would not fit an int.
        m_chart->setView(qint64(value) * 6, m_chart->view().count());
    });
    resize(1400, 760);
}

void BatchWindow::tell(const QString &text)
{
    m_message = text;
    m_status->setText(text);
}

bool BatchWindow::showDates(int cabinet, QDate from, QDate to)
{
    // Placement index -1 marks a batch chosen by dates, which has no previous placement.
    return showSpan(cabinet, BatchSpan::ofDates(from, to), QString(), -1);
}

bool BatchWindow::showPlacement(int cabinet, QDate date)
{
    QString error;
    // The placements are kept so that refreshOverlays can later take the one before m_placement.
    if (!readPlacements(TaskDataFolder(m_dataFolder), cabinet, &m_placements, &error)) {
        tell(error);
        return false;
    }
    const int at = placementAt(m_placements, date);
    if (at < 0) {
        tell(QStringLiteral("В задании шкафа №%1 нет закладки к %2").arg(cabinet).arg(shortDate(date)));
        return false;
    }
    return showSpan(cabinet, m_placements.at(at).span(), m_placements.at(at).name, at);
}

bool BatchWindow::showSpan(int cabinet, const BatchSpan &span, const QString &label, int placement)
{
    // Invalid dates also fail here, under the same message.
    if (!span.isValid()) {
        tell(QStringLiteral("Дата «с» позже даты «по»"));
        return false;
    }
    if (span.dayCount() > maxBatchDays) {
        tell(QStringLiteral("Партия длиннее %1 дней").arg(maxBatchDays));
        return false;
    }
    CacheFolder cache(m_cacheFolder);
    // Refreshed on each show, so files that arrived since the last refresh are found.
    cache.refresh();
    auto b = std::make_shared<Batch>(loadBatch(cache, cabinet, span, report::Tolerances::load()));
    b->label = label;
    m_batch = b;
    m_placement = placement;
    // The controls are set from what was loaded, so a placement's span appears in the date edits.
    m_cabinet->setValue(cabinet);
    m_from->setDate(span.from);
    m_to->setDate(span.to);
    m_chart->setBatch(m_batch, QStringLiteral("Шкаф №%1").arg(cabinet));
    // Overlays are rebuilt after the chart has the new batch, because they use its span,
    // tolerances and placement.
    refreshOverlays();
    setWindowTitle(QStringLiteral("Партия: ") + reportTitle(*b));
    QStringList gaps;
    for (const DayGap &g : b->gaps)
        gaps.append(g.text);
    tell(gaps.isEmpty() ? QString() : QStringLiteral("Нет данных: ") + gaps.join(QStringLiteral("; ")));
    return true;
}

void BatchWindow::setCompared(const QList<int> &cabinets, bool previousPlacement)
{
    QStringList texts;
    for (int c : cabinets)
        texts.append(QString::number(c));
    m_compare->setText(texts.join(QStringLiteral(", ")));
    // The blocker stops the toggled signal from running refreshOverlays a second time; the one
    // call follows.
    const QSignalBlocker block(m_previous);
    m_previous->setChecked(previousPlacement);
    refreshOverlays();
}

void BatchWindow::compareChanged()
{
    refreshOverlays();
}

void BatchWindow::refreshOverlays()
{
    QList<Overlay> overlays;
    if (!m_batch) {
        m_chart->setOverlays(overlays);
        return;
    }
    CacheFolder cache(m_cacheFolder);
    cache.refresh();
    // Overlays use the main batch's tolerances rather than loading them again, so every line is
    // judged alike.
    const report::Tolerances tolerances = m_batch->tolerances;
    for (int c : cabinetList(m_compare->text())) {
        // The main cabinet is skipped; it is already on the chart.
        if (c == m_batch->cabinet)
            continue;
        // Other cabinets use the main batch's span with offset 0, so their dates line up with it.
        auto other = std::make_shared<const Batch>(loadBatch(cache, c, m_batch->span, tolerances));
        overlays.append({other, 0, overlayColour(int(overlays.size())), QStringLiteral("Шкаф №%1").arg(c)});
    }
    if (m_previous->isChecked()) {
        // Only a batch chosen as placement 1 or later has a placement before it. Index 0 has none,
        // and -1 means the batch was chosen by dates.
        if (m_placement > 0) {
            const Placement &p = m_placements.at(m_placement - 1);
            auto other = std::make_shared<const Batch>(loadBatch(cache, m_batch->cabinet, p.span(), tolerances));
            // Unlike cabinet overlays, this one takes an offset computed from both batches,
            // because the previous placement covers other dates.
            overlays.append({other, incubationOffset(*m_batch, *other), overlayColour(int(overlays.size())),
                             QStringLiteral("Предыдущая: %1 с %2").arg(p.name, shortDate(p.startDate))});
        } else {
            tell(QStringLiteral("Предыдущая закладка видна, когда партия выбрана по заданию"));
        }
    }
    m_chart->setOverlays(overlays);
}

void BatchWindow::showClick()
{
    showDates(m_cabinet->value(), m_from->date(), m_to->date());
}

void BatchWindow::placementClick()
{
    showPlacement(m_cabinet->value(), m_from->date());
}

void BatchWindow::syncScrollBar()
{
    const BatchViewport &v = m_chart->view();
    const QSignalBlocker block(m_scroll);
    // Minutes from the first slot to the last possible first slot. A four-day batch of 34560 slots
    // viewed 8640 at a time gives 0..4320.
    m_scroll->setRange(0, int((v.total() - v.count()) / 6));
    m_scroll->setPageStep(std::max(1, int(v.count() / 6)));
    // A single step is a tenth of the visible range, and never less than one minute.
    m_scroll->setSingleStep(std::max(1, int(v.count() / 60)));
    m_scroll->setValue(int(v.first() / 6));
}

bool BatchWindow::saveReportPdf(const QString &path)
{
    QString message;
    // Without a batch, message stays empty and the status line is cleared.
    if (!m_batch || !writePdf(*m_batch, path, &message)) {
        tell(message);
        return false;
    }
    return true;
}

bool BatchWindow::saveReportCsv(const QString &path)
{
    QString message;
    if (!m_batch || !writeCsv(*m_batch, path, &message)) {
        tell(message);
        return false;
    }
    return true;
}

void BatchWindow::saveReportClick()
{
    if (!m_batch)
        return;
    QString filter;
    const QString path = QFileDialog::getSaveFileName(
        this, QStringLiteral("Сохранить отчёт по партии"),
        QStringLiteral("partiya-%1.pdf").arg(m_batch->cabinet),
        QStringLiteral("PDF (*.pdf);;CSV (*.csv)"), &filter);
    if (path.isEmpty())
        return;
    // Either a .csv name or the CSV filter picks CSV; anything else is written as PDF.
    const bool csv = path.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive) || filter.startsWith(QStringLiteral("CSV"));
    if (!(csv ? saveReportCsv(path) : saveReportPdf(path)))
        QMessageBox::warning(this, QStringLiteral("Ошибка"), m_message);
}
