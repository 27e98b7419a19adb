#pragma once
#include "report/cabinetsummary.h"

#include <QFutureWatcher>
#include <QList>
#include <QObject>
#include <array>

class QLabel;
class QTabBar;
class QWidget;
class StatFile;

// Which cabinets of a day file had no data all day, and why, so that the
// viewer greys their tabs and says it over the charts instead of drawing an
// empty day that looks like a quiet one. The file is walked on a worker
// thread after the load, so that opening a day costs no more than before;
// the marks follow a moment later.
class DayCoverageMarks : public QObject
{
    Q_OBJECT
public:
    // tabs: the viewer's cabinet tabs, captioned with the cabinets' numbers;
    // chart: where the notice goes, in its top left corner.
    DayCoverageMarks(QTabBar *tabs, QWidget *chart, QObject *parent = nullptr);

    // Forgets the marks of the day before and starts on this one.
    void read(const StatFile &file);
    // Shows or hides the notice for the cabinet now current.
    void showFor(int cabinet);
    report::DayCoverage of(int cabinet) const;

signals:
    void marked();   // the marks of the last file read are in place

private:
    void apply(const QList<report::CabinetCoverage> &coverage);
    void markTabs();

    QTabBar *m_tabs;
    QLabel *m_notice;
    int m_shownCabinet = 0;
    std::array<report::DayCoverage, 64> m_coverage{};
    QFutureWatcher<QList<report::CabinetCoverage>> m_watcher;
};
