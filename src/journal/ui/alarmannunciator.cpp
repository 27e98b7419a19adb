/*
 * Announces new alarms and silences through a tray badge, a tooltip, a balloon, a popup and a
 * repeating sound. count_ is the count shown: onRecorded raises it at once from the events, and
 * recount replaces it with the journal's figure. muteFor and the unmute timer decide whether the
 * sound repeats. Each path ends by bringing the sound, tray and popup into line with count_.
 */
#include "alarmannunciator.h"

#include "alarmpopup.h"

#include <QApplication>
#include <QMenu>
#include <QPainter>
#include <QSystemTrayIcon>

namespace {

// A round badge, red with the count while alarms wait, green otherwise.
QIcon badge(int count)
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(count ? QColor(255, 0, 0) : QColor(192, 220, 192));
    p.setPen(QPen(QColor(0, 0, 128), 2));
    p.drawEllipse(2, 2, 28, 28);
    if (count) {
        QFont f = p.font();
        f.setBold(true);
        // Two-digit counts get a smaller font to fit the 32-pixel badge; above 99 the badge reads
        // 99+.
        f.setPixelSize(count > 9 ? 13 : 18);
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(QRect(0, 0, 32, 32), Qt::AlignCenter, count > 99 ? QStringLiteral("99+") : QString::number(count));
    }
    return QIcon(pixmap);
}

}  // namespace

AlarmAnnunciator::AlarmAnnunciator(QObject *parent)
    : QObject(parent), sound_([] { QApplication::beep(); })
{
    repeat_.setInterval(repeatMs);
    connect(&repeat_, &QTimer::timeout, this, [this] { sound_(); });
    // Fires when a mute runs out, so the repeating sound resumes if alarms still wait.
    unmute_.setSingleShot(true);
    connect(&unmute_, &QTimer::timeout, this, &AlarmAnnunciator::updateSound);

    // The menu and the popup are given no parent here, so the destructor deletes them.
    menu_ = new QMenu;
    menu_->addAction(QStringLiteral("Журнал аварий"), this, &AlarmAnnunciator::openJournalRequested);
    auto *mute = menu_->addMenu(QStringLiteral("Выключить звук"));
    for (int minutes : {5, 15, 60})
        mute->addAction(QStringLiteral("на %1 мин").arg(minutes), this, [this, minutes] { muteFor(minutes); });
    // muteFor(0) sets the mute end to now, so muted() turns false at once.
    mute->addAction(QStringLiteral("Включить звук"), this, [this] { muteFor(0); });
    tray_ = new QSystemTrayIcon(badge(0), this);
    tray_->setContextMenu(menu_);
    connect(tray_, &QSystemTrayIcon::activated, this, &AlarmAnnunciator::openJournalRequested);
    connect(tray_, &QSystemTrayIcon::messageClicked, this, &AlarmAnnunciator::openJournalRequested);
    updateTray();
    if (QSystemTrayIcon::isSystemTrayAvailable())
        tray_->show();
    popup_ = new AlarmPopup;
    connect(popup_, &AlarmPopup::openJournal, this, &AlarmAnnunciator::openJournalRequested);
    connect(popup_, &AlarmPopup::muteRequested, this, &AlarmAnnunciator::muteFor);
}

AlarmAnnunciator::~AlarmAnnunciator()
{
    delete popup_;
    delete menu_;
}

void AlarmAnnunciator::muteFor(int minutes)
{
    // A new call replaces any earlier mute, whether shorter or longer.
    mutedUntil_ = QDateTime::currentDateTime().addSecs(qint64(minutes) * 60);
    if (minutes > 0)
        unmute_.start(minutes * 60 * 1000);
    else
        unmute_.stop();
    updateSound();
    updateTray();
    updatePopup();
}

void AlarmAnnunciator::onRecorded(const QList<JournalEvent> &events)
{
    QStringList news;
    for (const JournalEvent &e : events) {
        // Only starts are announced; ends and changes never sound or notify, and absence starts
        // are skipped.
        if (e.type != JournalEvent::Type::EpisodeStarted)
            continue;
        if (e.kind == EpisodeKind::Alarm)
            news << QStringLiteral("Шкаф №%1: %2").arg(e.cabinet).arg(stateText(e.cabinet, e.newState));
        else if (e.kind == EpisodeKind::Silence)
            news << QStringLiteral("Сборщик статистики молчит");
    }
    if (news.isEmpty())
        return;
    lastNotice_ = news.join(u'\n');
    // The journal may not have the new episode yet: count it in until it does.
    count_ = qMax(count_ + int(news.size()), counter_ ? counter_() : 0);
    Q_EMIT countChanged(count_);
    // The first sound plays now; the repeat timer follows every 3 s.
    if (!muted())
        sound_();
    updateSound();
    updateTray();
    if (tray_->isVisible())
        tray_->showMessage(QStringLiteral("Авария"), lastNotice_, QSystemTrayIcon::Critical, 10000);
    popup_->showNotice(lastNotice_, count_, muted());
}

void AlarmAnnunciator::recount()
{
    const int count = counter_ ? counter_() : 0;
    // An unchanged count leaves the sound, tray and popup alone.
    if (count == count_)
        return;
    count_ = count;
    Q_EMIT countChanged(count_);
    updateSound();
    updateTray();
    updatePopup();
}

// Only refreshes a popup that is already shown; a new popup appears only from onRecorded.
void AlarmAnnunciator::updatePopup()
{
    if (count_ == 0)
        popup_->hide();
    else if (popup_->isVisible())
        popup_->showNotice(popup_->text(), count_, muted());
}

void AlarmAnnunciator::updateSound()
{
    // Restarting an active timer would delay the next sound, so a running timer is left as it is.
    const bool on = count_ > 0 && !muted();
    if (on && !repeat_.isActive())
        repeat_.start();
    else if (!on)
        repeat_.stop();
}

void AlarmAnnunciator::updateTray()
{
    tray_->setIcon(badge(count_));
    QString tip = count_ ? QStringLiteral("Неквитированных аварий: %1").arg(count_) : QStringLiteral("Аварий нет");
    if (muted())
        tip += QStringLiteral("\nЗвук выключен до %1").arg(mutedUntil_.toString(QStringLiteral("HH:mm")));
    tray_->setToolTip(tip);
}
