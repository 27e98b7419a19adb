#pragma once
#include "batch/batchspan.h"

#include <QList>
#include <QString>
#include <QWidget>
#include <memory>

class BatchChartWidget;
class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QScrollBar;
class QSpinBox;

namespace batch {
class Batch;
}

// "Партия": one cabinet across the days of a batch, chosen by dates or by
// the placement of its task, with other cabinets or its previous placement
// laid over it and the batch report saved as PDF or CSV.
class BatchWindow : public QWidget
{
    Q_OBJECT
public:
    explicit BatchWindow(QString cacheFolder = QStringLiteral("cache"), QString dataFolder = QStringLiteral("data"),
                         QWidget *parent = nullptr);

    // Shows the cabinet over the dates; false with a message when the range
    // is unusable.
    bool showDates(int cabinet, QDate from, QDate to);
    // Shows the placement of the cabinet's task that covers the date (or
    // started last before it); false when there is none.
    bool showPlacement(int cabinet, QDate date);
    // Cabinets laid over the same days, and the previous placement laid over
    // on the day of incubation.
    void setCompared(const QList<int> &cabinets, bool previousPlacement);

    BatchChartWidget *chart() const { return m_chart; }
    const batch::Batch *batch() const { return m_batch.get(); }
    QString lastMessage() const { return m_message; }

    bool saveReportPdf(const QString &path);
    bool saveReportCsv(const QString &path);

signals:
    // A double click on a day: open it in the day viewer.
    void dayRequested(const QString &fileName, int cabinet);

private:
    void showClick();
    void placementClick();
    void compareChanged();
    void saveReportClick();
    bool showSpan(int cabinet, const batch::BatchSpan &span, const QString &label, int placement);
    void refreshOverlays();
    void syncScrollBar();
    void tell(const QString &text);

    QString m_cacheFolder;
    QString m_dataFolder;
    QSpinBox *m_cabinet;
    QDateEdit *m_from;
    QDateEdit *m_to;
    QLineEdit *m_compare;
    QCheckBox *m_previous;
    QLabel *m_status;
    BatchChartWidget *m_chart;
    QScrollBar *m_scroll;
    std::shared_ptr<const batch::Batch> m_batch;
    QList<batch::Placement> m_placements;
    int m_placement = -1;   // index into m_placements when showing one
    QString m_message;
};
