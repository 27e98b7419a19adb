/*
 * Presents a DayReport to Qt item views. Rows are the report's cabinets and columns come from
 * tableColumns(); each cell's text, background, font and tooltip are derived from that column's
 * text and mark functions. setReport replaces the stored copy inside a model reset. Custom roles
 * give views the cabinet number, the first out-of-tolerance slot, the mark, a numeric sort key and
 * a severity for the whole day.
 */
#include "report/summarymodel.h"

#include "report/reportstyle.h"
#include "report/summarytable.h"

#include <QFont>
#include <limits>

using namespace report;

namespace {

// A day with no reading under a task is the worst there is: nothing shows
// what the eggs went through. A cabinet standing empty without a task is
// not a fault; its day ranks by its alarms like any other.
int severity(const CabinetSummary &c)
{
    // For Data and NoTask the score is out-of-tolerance slots plus alarm slots, e.g. 30 + 12 = 42.
    // The other coverages fall through to the int maximum, so they rank above every day that has
    // readings.
    switch (c.coverage()) {
    case DayCoverage::Data:
    case DayCoverage::NoTask:
        return c.outOfToleranceSlots() + c.alarmSlotsTotal();
    case DayCoverage::NoReadings:
    case DayCoverage::NoTaskNoReadings:
    case DayCoverage::Apart:
        break;
    }
    return std::numeric_limits<int>::max();
}

}  // namespace

void SummaryModel::setReport(const DayReport &report)
{
    // Views drop their indexes at the reset, before the row count can change under them.
    beginResetModel();
    m_report = report;
    endResetModel();
}

int SummaryModel::rowCount(const QModelIndex &parent) const
{
    // A flat table: a valid parent has no children.
    return parent.isValid() ? 0 : int(m_report.cabinets.size());
}

int SummaryModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(tableColumns().size());
}

QVariant SummaryModel::data(const QModelIndex &index, int role) const
{
    // IndexIsValid also requires the index to belong to this model and lie within rowCount and
    // columnCount, so the .at() calls below stay in range.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    const CabinetSummary &c = m_report.cabinets.at(index.row());
    const TableColumn &column = tableColumns().at(index.column());
    switch (role) {
    case Qt::DisplayRole:
        return column.text(c);
    case Qt::TextAlignmentRole:
        // Only the first column is centred; every other column is right-aligned.
        return int((index.column() == 0 ? Qt::AlignHCenter : Qt::AlignRight) | Qt::AlignVCenter);
    case Qt::BackgroundRole:
        if (const QColor color = reportstyle::markColor(column.mark(c)); color.isValid())
            return color;
        return {};
    case Qt::FontRole:
        if (column.mark(c) != Mark::None) {
            QFont bold;
            bold.setBold(true);
            return bold;
        }
        return {};
    case Qt::ToolTipRole:
        if (column.mark(c) == Mark::OutOfTolerance && c.firstOutOfToleranceSlot >= 0)
            return QStringLiteral("Первый выход за допуск в %1").arg(slotTime(c.firstOutOfToleranceSlot));
        if (column.mark(c) == Mark::NoData)
            return coverageSentence(c.coverage());
        return column.toolTip;
    case CabinetRole:
        return c.cabinet;
    case FirstOutOfToleranceSlotRole:
        return c.firstOutOfToleranceSlot;
    case MarkRole:
        return int(column.mark(c));
    case SortRole: {
        // Cells read "12.5", "+0.3" or "4.0 (2)": their first number orders them.
        bool ok = false;
        // The text before the first space is parsed, e.g. "4.0 (2)" gives 4.0. An empty cell fails
        // the parse and gets the lowest double, so it sorts before every number in ascending
        // order.
        const double v = column.text(c).section(u' ', 0, 0).toDouble(&ok);
        return ok ? v : std::numeric_limits<double>::lowest();
    }
    case SeverityRole:
        return severity(c);
    default:
        return {};
    }
}

QVariant SummaryModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headers and sections out of range are left to the base class.
    if (orientation != Qt::Horizontal || section < 0 || section >= tableColumns().size())
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return tableColumns().at(section).title;
    if (role == Qt::ToolTipRole)
        return tableColumns().at(section).toolTip;
    return {};
}
