#pragma once
#include <QDateTime>
#include <QObject>
#include <memory>

class AlarmAnnunciator;
class AlarmJournalWindow;
class CabinetGrid;
class CabinetsPanel;
class JournalRecorder;
class JournalWriter;
class Link;
class QMainWindow;
class QTabWidget;

// The alarm journal in the program: records the link's report cycles, shows
// the journal window, makes alarms heard, adds the all-cabinets page and keeps
// the count of unacknowledged alarms in the main window's caption.
class JournalUi : public QObject
{
    Q_OBJECT
public:
    JournalUi(Link &link, QMainWindow &mainWindow, QTabWidget &pages, CabinetGrid *grid, QString site);
    ~JournalUi() override;

    // Opens the journal named in the settings (or `url`) and starts recording into it.
    bool start(QString *error);
    bool switchTo(const QString &url, QString *error);

    AlarmJournalWindow *window() const { return window_; }
    AlarmAnnunciator *annunciator() const { return annunciator_; }
    CabinetsPanel *panel() const { return panel_; }
    JournalRecorder *recorder() const { return recorder_.get(); }

    void showJournal();
    void settingsClick();

Q_SIGNALS:
    // A double click on an episode: show this cabinet's day at that time.
    void viewRequested(int cabinet, const QDateTime &at);

private:
    void updateCaption(int count);
    int countUnacknowledged();

    Link &link_;
    QMainWindow &main_;
    QString site_;
    QString url_;
    QString baseCaption_;
    std::unique_ptr<JournalWriter> writer_;
    std::unique_ptr<JournalRecorder> recorder_;
    AlarmJournalWindow *window_ = nullptr;
    AlarmAnnunciator *annunciator_ = nullptr;
    CabinetsPanel *panel_ = nullptr;
};
