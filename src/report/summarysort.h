#pragma once
#include <QSortFilterProxyModel>

// The order of the summary table's rows: worst first when the window opens
// (the most minutes out of tolerance and in alarm), then by whichever column
// the operator clicks, by the numbers the cells show. Ties keep cabinet order.
class SummarySort : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    explicit SummarySort(QObject *parent = nullptr);

    bool worstFirst() const { return m_worstFirst; }
    void sortWorstFirst();
    void sortByColumn(int column, Qt::SortOrder order);

protected:
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;

private:
    bool m_worstFirst = true;
};
