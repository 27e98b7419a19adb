/*
 * Wires the alarm journal into the main window. The constructor creates the journal window, the
 * annunciator and the all-cabinets page, adds the toolbar actions and connects the parts that live
 * for the whole session. For each journal location, switchTo builds the writer and recorder and
 * connects them. Writes reach the window and the annunciator through queued signals, and the
 * annunciator's count comes back into the main window's caption. Recording begins only when start
 * or switchTo is called.
 */
#include "journalui.h"

#include "alarmannunciator.h"
#include "alarmjournalwindow.h"
#include "cabinets/cabinetgrid.h"
#include "cabinetspanel.h"
#include "journal/journalrecorder.h"
#include "journal/journalsettings.h"
#include "journal/journalwriter.h"
#include "journalsettingsdialog.h"
#include "link/link.h"

#include <QMainWindow>
#include <QMessageBox>
#include <QTabWidget>
#include <QToolBar>

JournalUi::JournalUi(Link &link, QMainWindow &mainWindow, QTabWidget &pages, CabinetGrid *grid, QString site)
    : QObject(&mainWindow), link_(link), main_(mainWindow), site_(std::move(site))
{
    window_ = new AlarmJournalWindow(&mainWindow);
    annunciator_ = new AlarmAnnunciator(this);
    // The count comes from the journal first and falls back to the annunciator's own count when
    // the journal cannot be read.
    annunciator_->setCounter([this] { return countUnacknowledged(); });
    panel_ = new CabinetsPanel(link);
    pages.addTab(panel_, QStringLiteral("Все шкафы"));
    // Without a grid, clicks on the panel open no menu.
    if (grid)
        panel_->setMenu([grid](int cabinet, QPoint at) { grid->openMenuFor(cabinet, at); });
    // The recorder is looked up at call time because switchTo replaces it; before any recorder
    // exists the answer is 0.
    panel_->setLastChange([this](int cabinet) { return recorder_ ? recorder_->tracker().lastChangeMs(cabinet) : 0; });

    auto *bar = mainWindow.addToolBar(QStringLiteral("journalToolBar"));
    bar->addAction(QStringLiteral("Журнал аварий"), this, &JournalUi::showJournal);
    bar->addAction(QStringLiteral("Настройки журнала..."), this, &JournalUi::settingsClick);

    connect(window_, &AlarmJournalWindow::viewRequested, this, &JournalUi::viewRequested);
    connect(window_, &AlarmJournalWindow::acknowledged, annunciator_, &AlarmAnnunciator::recount);
    connect(annunciator_, &AlarmAnnunciator::openJournalRequested, this, &JournalUi::showJournal);
    connect(annunciator_, &AlarmAnnunciator::countChanged, this, &JournalUi::updateCaption);
}

JournalUi::~JournalUi() = default;

bool JournalUi::start(QString *error)
{
    return switchTo(loadJournalUrl(), error);
}

bool JournalUi::switchTo(const QString &url, QString *error)
{
    // The recorder goes before the writer it holds a pointer to, so it is never left pointing at a
    // destroyed writer.
    recorder_.reset();
    writer_.reset();
    url_ = url;
    writer_ = std::make_unique<JournalWriter>(url, site_);
    QList<OpenEpisode> open;
    // Even when the journal cannot be opened now, changes are kept and written once it can.
    const bool ok = writer_->start(error, &open);
    // The recorder is given the episodes the writer reports as still open, so it can carry on with
    // them.
    recorder_ = std::make_unique<JournalRecorder>(link_, writer_.get(), link_.timings().cabinetReportMs);
    recorder_->resume(open);
    connect(recorder_.get(), &JournalRecorder::recorded, annunciator_, &AlarmAnnunciator::onRecorded);
    // Queued, so the window and the annunciator hear of a write after the writer's own code has
    // returned; refreshSoon merges a run of writes into one refresh.
    connect(writer_.get(), &JournalWriter::written, window_, &AlarmJournalWindow::refreshSoon, Qt::QueuedConnection);
    connect(writer_.get(), &JournalWriter::written, annunciator_, &AlarmAnnunciator::recount, Qt::QueuedConnection);
    QString windowError;
    // The window's error is not reported; what switchTo returns depends on the writer alone.
    window_->setJournal(url, &windowError);
    annunciator_->recount();
    updateCaption(annunciator_->unacknowledged());
    return ok;
}

int JournalUi::countUnacknowledged()
{
    return window_->unacknowledged(site_).value_or(annunciator_->unacknowledged());
}

void JournalUi::updateCaption(int count)
{
    // The main window sets its own caption once; the count follows it.
    const QString title = main_.windowTitle();
    // Any count added earlier is cut off before the new one is appended, and a count of 0 leaves
    // the bare caption: "X — аварий: 3" with a count of 5 becomes "X — аварий: 5".
    const qsizetype mark = title.indexOf(QStringLiteral(" — аварий: "));
    const QString base = mark >= 0 ? title.left(mark) : title;
    main_.setWindowTitle(count ? base + QStringLiteral(" — аварий: %1").arg(count) : base);
}

void JournalUi::showJournal()
{
    window_->refresh();
    window_->show();
    window_->raise();
    window_->activateWindow();
}

void JournalUi::settingsClick()
{
    JournalSettingsDialog dialog(url_, &main_);
    // Nothing happens on cancel or when the location has not changed.
    if (dialog.exec() != QDialog::Accepted || dialog.url() == url_)
        return;
    QString error;
    // The switch goes ahead even when saving fails, so the new location is used now even though it
    // was not stored.
    if (!saveJournalUrl(dialog.url(), &error))
        QMessageBox::warning(&main_, QStringLiteral("Ошибка"), error);
    if (!switchTo(dialog.url(), &error))
        QMessageBox::warning(&main_, QStringLiteral("Ошибка"), error);
}
