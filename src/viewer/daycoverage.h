#pragma once
#include "report/cabinetsummary.h"

#include <QString>
#include <array>

class QLabel;
class QTabBar;
class QWidget;
class StatFile;

// Which cabinets of a day file had no data all day, and why, so that the
// viewer marks their tabs and says it over the charts instead of drawing an
// empty day that looks like a quiet one.
class DayCoverageMarks
{
public:
    void read(const StatFile &file);
    void clear() { m_coverage.fill(report::DayCoverage::Data); }
    report::DayCoverage of(int cabinet) const;

    // Greys the tab of each cabinet without data and names the reason in
    // its tool tip; the caption stays the cabinet's number.
    void markTabs(QTabBar *tabs) const;
    // A notice in the corner of a chart, hidden until showNotice.
    static QLabel *createNotice(QWidget *chart);
    // Shows the reason over the charts while such a cabinet is current.
    void showNotice(QLabel *notice, int cabinet) const;

private:
    std::array<report::DayCoverage, 64> m_coverage{};
};
