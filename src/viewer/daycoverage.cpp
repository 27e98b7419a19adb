/*
 * Holds the coverage of each cabinet for the day file being viewed, greys the tabs of cabinets not
 * marked Data and shows a notice over the chart for the current one. read() resets every mark to
 * Data, repaints and starts the coverage walk on a worker through QtConcurrent. The watcher's
 * finished signal, delivered on this object's thread, calls apply(), which stores the results,
 * repaints the tabs and notice, and emits marked().
 */
#include "viewer/daycoverage.h"

#include "report/reportstyle.h"
#include "report/summary.h"
#include "report/summarytable.h"
#include "viewer/statfile.h"

#include <QLabel>
#include <QTabBar>
#include <QtConcurrent/QtConcurrentRun>

using report::DayCoverage;

DayCoverageMarks::DayCoverageMarks(QTabBar *tabs, QWidget *chart, QObject *parent)
    : QObject(parent), m_tabs(tabs), m_notice(new QLabel(chart))
{
    m_notice->setObjectName(QStringLiteral("coverageNotice"));
    // The notice lets mouse events pass through to the chart beneath it.
    m_notice->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_notice->setStyleSheet(QStringLiteral("QLabel { background: %1; color: black; border: 1px solid %2; padding: 4px; }")
                                .arg(reportstyle::noData.name(), reportstyle::grid.name()));
    m_notice->move(8, 8);
    m_notice->hide();
    // Data means no mark, so cabinets without a result show their tabs normally.
    m_coverage.fill(DayCoverage::Data);
    connect(&m_watcher, &QFutureWatcherBase::finished, this, [this] { apply(m_watcher.result()); });
}

void DayCoverageMarks::read(const StatFile &file)
{
    // Reset and repaint at once, so the previous day's greys do not stay on screen while the
    // worker runs.
    m_coverage.fill(DayCoverage::Data);
    markTabs();
    showFor(m_shownCabinet);
    // The worker keeps its own copy: the image is shared, not copied, and
    // stays valid whatever the viewer loads next. A result for a file no
    // longer shown never arrives: the watcher drops it with its future.
    m_watcher.setFuture(QtConcurrent::run([copy = file] { return report::coverageOfFile(copy); }));
}

void DayCoverageMarks::apply(const QList<report::CabinetCoverage> &coverage)
{
    // Each result overwrites the mark of its cabinet, and cabinets absent from the list keep Data.
    for (const report::CabinetCoverage &c : coverage)
        m_coverage[size_t(c.cabinet)] = c.coverage;
    markTabs();
    showFor(m_shownCabinet);
    emit marked();
}

DayCoverage DayCoverageMarks::of(int cabinet) const
{
    // Cabinet 0 and numbers beyond the array count as Data.
    return cabinet > 0 && cabinet < int(m_coverage.size()) ? m_coverage[size_t(cabinet)] : DayCoverage::Data;
}

void DayCoverageMarks::markTabs()
{
    const QColor normal = m_tabs->palette().color(QPalette::WindowText);
    const QColor grey = m_tabs->palette().color(QPalette::Disabled, QPalette::WindowText);
    for (int i = 0; i < m_tabs->count(); ++i) {
        // A tab caption that is not a number parses as 0 and so counts as Data.
        const DayCoverage k = of(m_tabs->tabText(i).toInt());
        m_tabs->setTabTextColor(i, k == DayCoverage::Data ? normal : grey);
        // Tabs marked Data get an empty tool tip, which clears any tip from an earlier day.
        m_tabs->setTabToolTip(i, k == DayCoverage::Data ? QString() : report::coverageSentence(k));
    }
}

void DayCoverageMarks::showFor(int cabinet)
{
    // Remembered so that read() and apply() refresh the notice for the same cabinet.
    m_shownCabinet = cabinet;
    const DayCoverage k = of(cabinet);
    if (k == DayCoverage::Data) {
        m_notice->hide();
        return;
    }
    m_notice->setText(QStringLiteral("Шкаф %1. %2").arg(cabinet).arg(report::coverageSentence(k)));
    // adjustSize() fits the label to the new text, e.g. "Шкаф 5." followed by the coverage
    // sentence.
    m_notice->adjustSize();
    m_notice->show();
}
