#include "report/summarysort.h"

#include "report/summarymodel.h"

SummarySort::SummarySort(QObject *parent) : QSortFilterProxyModel(parent)
{
    setDynamicSortFilter(true);   // a recount with other tolerances keeps the order's rule
}

void SummarySort::sortWorstFirst()
{
    m_worstFirst = true;
    invalidate();
    sort(0, Qt::AscendingOrder);
}

void SummarySort::sortByColumn(int column, Qt::SortOrder order)
{
    m_worstFirst = false;
    invalidate();
    sort(column, order);
}

bool SummarySort::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    const int leftCabinet = left.data(SummaryModel::CabinetRole).toInt();
    const int rightCabinet = right.data(SummaryModel::CabinetRole).toInt();
    if (m_worstFirst) {
        const int leftSeverity = left.data(SummaryModel::SeverityRole).toInt();
        const int rightSeverity = right.data(SummaryModel::SeverityRole).toInt();
        if (leftSeverity != rightSeverity)
            return leftSeverity > rightSeverity;   // ascending puts the worst on top
        return leftCabinet < rightCabinet;
    }
    const double a = left.data(SummaryModel::SortRole).toDouble();
    const double b = right.data(SummaryModel::SortRole).toDouble();
    if (a != b)
        return a < b;
    // Equal cells keep cabinet order whichever way the column is sorted.
    return sortOrder() == Qt::AscendingOrder ? leftCabinet < rightCabinet : leftCabinet > rightCabinet;
}
