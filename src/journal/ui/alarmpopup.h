#pragma once
#include <QWidget>

class QLabel;

// The notice of a new alarm that stays on top of the desktop until someone
// looks at the journal or closes it; it also serves where there is no tray.
class AlarmPopup : public QWidget
{
    Q_OBJECT
public:
    explicit AlarmPopup(QWidget *parent = nullptr);
    void showNotice(const QString &text, int unacknowledged, bool muted);
    QString text() const;

Q_SIGNALS:
    void openJournal();
    void muteRequested(int minutes);

private:
    QLabel *text_ = nullptr;
    QLabel *count_ = nullptr;
};
