#include "viewer/daycoverage.h"

#include "report/reportstyle.h"
#include "report/summary.h"
#include "report/summarytable.h"
#include "viewer/statfile.h"

#include <QLabel>
#include <QTabBar>

using report::DayCoverage;

void DayCoverageMarks::read(const StatFile &file)
{
    clear();
    // Coverage does not depend on the tolerances: the defaults will do.
    for (const report::CabinetSummary &c : report::summarizeFile(file, report::Tolerances()))
        m_coverage[size_t(c.cabinet)] = c.coverage();
}

DayCoverage DayCoverageMarks::of(int cabinet) const
{
    return cabinet > 0 && cabinet < int(m_coverage.size()) ? m_coverage[size_t(cabinet)] : DayCoverage::Data;
}

void DayCoverageMarks::markTabs(QTabBar *tabs) const
{
    const QColor normal = tabs->palette().color(QPalette::WindowText);
    const QColor grey = tabs->palette().color(QPalette::Disabled, QPalette::WindowText);
    for (int i = 0; i < tabs->count(); ++i) {
        const DayCoverage k = of(tabs->tabText(i).toInt());
        tabs->setTabTextColor(i, k == DayCoverage::Data ? normal : grey);
        tabs->setTabToolTip(i, k == DayCoverage::Data ? QString() : report::coverageSentence(k));
    }
}

QLabel *DayCoverageMarks::createNotice(QWidget *chart)
{
    auto *notice = new QLabel(chart);
    notice->setObjectName(QStringLiteral("coverageNotice"));
    notice->setAttribute(Qt::WA_TransparentForMouseEvents);
    notice->setStyleSheet(QStringLiteral("QLabel { background: %1; color: black; border: 1px solid %2; padding: 4px; }")
                              .arg(reportstyle::noData.name(), reportstyle::grid.name()));
    notice->move(8, 8);
    notice->hide();
    return notice;
}

void DayCoverageMarks::showNotice(QLabel *notice, int cabinet) const
{
    const DayCoverage k = of(cabinet);
    if (k == DayCoverage::Data) {
        notice->hide();
        return;
    }
    notice->setText(QStringLiteral("Шкаф %1. %2").arg(cabinet).arg(report::coverageSentence(k)));
    notice->adjustSize();
    notice->show();
}
