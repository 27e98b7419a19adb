#pragma once
#include "journal/journalevent.h"

#include <QDateTime>
#include <QObject>
#include <QTimer>
#include <functional>

class AlarmPopup;
class QAction;
class QMenu;
class QSystemTrayIcon;

// Makes an alarm heard: while any alarm or silence is unacknowledged the
// sound repeats (unless muted for a while), the tray icon shows the count and
// a notification tells what happened.
class AlarmAnnunciator : public QObject
{
    Q_OBJECT
public:
    static constexpr int repeatMs = 3000;

    explicit AlarmAnnunciator(QObject *parent = nullptr);
    ~AlarmAnnunciator() override;

    // The count of unacknowledged alarms, from the journal.
    void setCounter(std::function<int()> counter) { counter_ = std::move(counter); }
    void setSound(std::function<void()> sound) { sound_ = std::move(sound); }

    int unacknowledged() const { return count_; }
    bool sounding() const { return repeat_.isActive(); }
    bool muted() const { return QDateTime::currentDateTime() < mutedUntil_; }
    void muteFor(int minutes);
    QString lastNotice() const { return lastNotice_; }
    QSystemTrayIcon *tray() const { return tray_; }
    QMenu *menu() const { return menu_; }
    AlarmPopup *popup() const { return popup_; }

Q_SIGNALS:
    void countChanged(int count);
    void openJournalRequested();

public Q_SLOTS:
    // From the recorder: a new alarm or silence is announced at once.
    void onRecorded(const QList<JournalEvent> &events);
    // The journal changed (an acknowledgement): the count and the sound follow it.
    void recount();

private:
    void updateSound();
    void updateTray();
    void updatePopup();

    std::function<int()> counter_;
    std::function<void()> sound_;
    int count_ = 0;
    QDateTime mutedUntil_;
    QString lastNotice_;
    QTimer repeat_;
    QTimer unmute_;
    QSystemTrayIcon *tray_ = nullptr;
    QMenu *menu_ = nullptr;
    AlarmPopup *popup_ = nullptr;
};
