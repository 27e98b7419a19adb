/*
 * A window that lists journal episodes from its own JournalStore, filtered by cabinet, kind and
 * date range, with acknowledgement and CSV export. refresh reads the episodes into rows_ and
 * rebuilds the table from them. Double-click, acknowledge and export all work on rows_, so they
 * see what the table last showed. The filter controls refresh at once, while refreshSoon gathers
 * outside changes behind a 500 ms timer.
 */
#include "alarmjournalwindow.h"

#include "common/savefile.h"
#include "journal/episodecsv.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

enum Column { CabinetColumn, KindColumn, StateColumn, StartColumn, EndColumn, DurationColumn, AckColumn, SiteColumn };

// Only alarms and silences that are still unacknowledged qualify; absences are never acknowledged
// from here, so they are neither shown in red nor counted.
bool acknowledgeable(const EpisodeRecord &e)
{
    return !e.acknowledged() && (e.kind == EpisodeKind::Alarm || e.kind == EpisodeKind::Silence);
}

}  // namespace

AlarmJournalWindow::AlarmJournalWindow(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setWindowTitle(QStringLiteral("Журнал аварий"));
    buildWindow();
    // Single-shot, so many refreshSoon calls within 500 ms end in one refresh.
    refreshTimer_.setSingleShot(true);
    refreshTimer_.setInterval(500);
    connect(&refreshTimer_, &QTimer::timeout, this, &AlarmJournalWindow::refresh);
    resize(900, 520);
}

void AlarmJournalWindow::buildWindow()
{
    auto *top = new QHBoxLayout;
    cabinet_ = new QComboBox;
    // The item data carries the filter: -1 for every cabinet, 0 for the collector, 1..63 for one
    // cabinet; filter() reads it back.
    cabinet_->addItem(QStringLiteral("Все шкафы"), -1);
    cabinet_->addItem(QStringLiteral("Сборщик"), 0);
    for (int n = 1; n <= 63; ++n)
        cabinet_->addItem(QStringLiteral("Шкаф №%1").arg(n), n);
    kind_ = new QComboBox;
    // Data 0 means every kind; the other items carry the EpisodeKind value.
    kind_->addItem(QStringLiteral("Все события"), 0);
    for (EpisodeKind k : {EpisodeKind::Alarm, EpisodeKind::Absence, EpisodeKind::Silence})
        kind_->addItem(episodeCaption(k), int(k));
    period_ = new QCheckBox(QStringLiteral("За период с"));
    from_ = new QDateEdit(QDate::currentDate().addDays(-7));
    to_ = new QDateEdit(QDate::currentDate());
    for (QDateEdit *d : {from_, to_}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    }
    auto *ack = new QPushButton(QStringLiteral("Квитировать"));
    auto *csv = new QPushButton(QStringLiteral("Экспорт в CSV..."));
    top->addWidget(cabinet_);
    top->addWidget(kind_);
    top->addWidget(period_);
    top->addWidget(from_);
    top->addWidget(new QLabel(QStringLiteral("по")));
    top->addWidget(to_);
    top->addStretch();
    top->addWidget(ack);
    top->addWidget(csv);

    table_ = new QTableWidget(0, 8);
    table_->setHorizontalHeaderLabels({QStringLiteral("Шкаф"), QStringLiteral("Событие"), QStringLiteral("Состояние"),
                                       QStringLiteral("Начало"), QStringLiteral("Конец"),
                                       QStringLiteral("Длительность"), QStringLiteral("Квитировано"),
                                       QStringLiteral("Площадка")});
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->verticalHeader()->hide();
    table_->setWordWrap(false);
    table_->horizontalHeader()->setStretchLastSection(true);
    status_ = new QLabel;

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(table_);
    layout->addWidget(status_);

    for (QComboBox *c : {cabinet_, kind_})
        connect(c, &QComboBox::currentIndexChanged, this, &AlarmJournalWindow::refresh);
    connect(period_, &QCheckBox::toggled, this, &AlarmJournalWindow::refresh);
    connect(from_, &QDateEdit::dateChanged, this, &AlarmJournalWindow::refresh);
    connect(to_, &QDateEdit::dateChanged, this, &AlarmJournalWindow::refresh);
    connect(ack, &QPushButton::clicked, this, &AlarmJournalWindow::ackClick);
    connect(csv, &QPushButton::clicked, this, &AlarmJournalWindow::csvClick);
    // The row index matches rows_ because refresh fills the table in rows_ order and sorting is
    // not enabled here.
    connect(table_, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
        if (row >= 0 && row < rows_.size())
            Q_EMIT viewRequested(rows_[row].cabinet, QDateTime::fromMSecsSinceEpoch(rows_[row].startedMs));
    });
}

bool AlarmJournalWindow::setJournal(const QString &url, QString *error)
{
    // A fresh store replaces any earlier one. refresh runs even when opening failed, so the status
    // line then reports the journal as not open.
    store_ = std::make_unique<JournalStore>();
    url_ = url;
    const bool ok = store_->open(url, error);
    refresh();
    return ok;
}

QString AlarmJournalWindow::journalText() const
{
    // Needs setJournal to have run first, because store_ is null until then.
    return store_->location().display();
}

std::optional<int> AlarmJournalWindow::unacknowledged(const QString &site)
{
    // Returns nullopt when the journal is closed or the read fails; no reason is kept.
    return store_->isOpen() ? store_->unacknowledged(site, nullptr) : std::nullopt;
}

EpisodeFilter AlarmJournalWindow::filter() const
{
    EpisodeFilter f;
    // Reads only the newest maxRows, so a long journal never fills the table whole.
    f.limit = maxRows;
    const int cabinet = cabinet_->currentData().toInt();
    if (cabinet >= 0)
        f.cabinet = cabinet;
    if (const int kind = kind_->currentData().toInt())
        f.kind = EpisodeKind(kind);
    if (period_->isChecked()) {
        f.fromMs = from_->date().startOfDay().toMSecsSinceEpoch();
        // The end is the start of the day after to_, so that whole day is included: with both
        // dates on the same day, the range runs from that day's start to the next day's start.
        f.toMs = to_->date().addDays(1).startOfDay().toMSecsSinceEpoch();
    }
    return f;
}

void AlarmJournalWindow::setCabinetFilter(int cabinet)
{
    // For an unknown cabinet, findData returns -1, which qMax turns into index 0, meaning every
    // cabinet.
    cabinet_->setCurrentIndex(qMax(0, cabinet_->findData(cabinet)));
}

void AlarmJournalWindow::refreshSoon()
{
    // A hidden window is brought up to date when it is shown.
    if (isVisible() && !refreshTimer_.isActive())
        refreshTimer_.start();
}

void AlarmJournalWindow::refresh()
{
    QString error;
    // When the read fails or the journal is closed, the status line shows why, while rows_ and the
    // table keep their previous contents.
    const auto rows = store_->isOpen() ? store_->episodes(filter(), &error) : std::nullopt;
    if (!rows) {
        status_->setText(error.isEmpty() ? QStringLiteral("Журнал не открыт") : error);
        return;
    }
    rows_ = *rows;
    // One moment is used for every row, so the durations of open episodes are measured against the
    // same now.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    table_->setRowCount(int(rows_.size()));
    int open = 0;
    for (int r = 0; r < rows_.size(); ++r) {
        const EpisodeRecord &e = rows_[r];
        const QStringList texts{episodetext::cabinet(e.cabinet),
                                episodeCaption(e.kind),
                                stateText(e.cabinet, e.state),
                                episodetext::time(e.startedMs),
                                episodetext::end(e),
                                episodetext::durationOf(e, now),
                                e.acknowledged() ? e.ackBy + u' ' + episodetext::time(*e.ackMs) : QString(),
                                e.site};
        for (int c = 0; c < texts.size(); ++c) {
            auto *item = new QTableWidgetItem(texts[c]);
            if (acknowledgeable(e))
                item->setForeground(QColor(255, 0, 0));
            table_->setItem(r, c, item);
        }
        // Counts only the rows shown, so the figure is bounded by maxRows and the filter.
        open += acknowledgeable(e);
    }
    table_->resizeColumnsToContents();
    status_->setText(QStringLiteral("Журнал: %1; событий: %2, неквитированных аварий: %3")
                         .arg(journalText())
                         .arg(rows_.size())
                         .arg(open));
}

int AlarmJournalWindow::acknowledgeSelected()
{
    QList<qint64> ids;
    // Rows outside rows_ or not acknowledgeable are skipped; if none remain, nothing is asked and
    // 0 is returned.
    for (const QModelIndex &index : table_->selectionModel()->selectedRows())
        if (index.row() < rows_.size() && acknowledgeable(rows_[index.row()]))
            ids << rows_[index.row()].id;
    if (ids.isEmpty())
        return 0;
    // A set operatorName_ is used without asking; otherwise the dialog offers the last name typed,
    // and cancel or a blank answer stops here.
    QString who = operatorName_;
    if (who.isEmpty()) {
        bool ok = false;
        who = QInputDialog::getText(this, QStringLiteral("Квитирование"), QStringLiteral("Кто квитирует аварию?"),
                                    QLineEdit::Normal, lastName_, &ok)
                  .trimmed();
        if (!ok || who.isEmpty())
            return 0;
        lastName_ = who;
    }
    int done = 0;
    QString error;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // acknowledge returns false for an episode someone acknowledged meanwhile, so done counts only
    // new acknowledgements.
    for (qint64 id : ids)
        done += store_->acknowledge(id, who, now, &error);
    refresh();
    // The signal goes out only when at least one episode changed.
    if (done)
        Q_EMIT acknowledged();
    return done;
}

void AlarmJournalWindow::ackClick()
{
    acknowledgeSelected();
}

bool AlarmJournalWindow::exportCsv(const QString &path, QString *error)
{
    // Exports rows_, the rows last shown under the current filter and row limit, with durations
    // measured at export time.
    return savefile::save(path, episodetext::csv(rows_, QDateTime::currentMSecsSinceEpoch()), error);
}

void AlarmJournalWindow::csvClick()
{
    const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Экспорт журнала аварий"),
                                                      QStringLiteral("journal.csv"),
                                                      QStringLiteral("CSV (*.csv)"));
    if (path.isEmpty())
        return;
    QString error;
    if (!exportCsv(path, &error))
        QMessageBox::warning(this, QStringLiteral("Ошибка"), error);
}
