/*
 * Builds and shows the alarm notice that stays on top of other windows. The constructor lays out a
 * bold red title, the notice text, the unacknowledged count and three buttons, and wires the
 * buttons to the popup's signals. Each new alarm then goes through showNotice, which replaces the
 * text and the count and brings the window forward. As a tool window it has no taskbar entry of
 * its own.
 */
#include "alarmpopup.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

AlarmPopup::AlarmPopup(QWidget *parent) : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint)
{
    setWindowTitle(QStringLiteral("Авария"));
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(255, 235, 235));
    setPalette(p);
    auto *title = new QLabel(QStringLiteral("Авария"));
    QFont big = title->font();
    big.setBold(true);
    big.setPointSize(big.pointSize() + 4);
    title->setFont(big);
    title->setStyleSheet(QStringLiteral("color: rgb(255, 0, 0)"));
    text_ = new QLabel;
    text_->setWordWrap(true);
    count_ = new QLabel;
    auto *journal = new QPushButton(QStringLiteral("Журнал аварий"));
    auto *mute = new QPushButton(QStringLiteral("Выключить звук на 15 мин"));
    auto *close = new QPushButton(QStringLiteral("Закрыть"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(journal);
    buttons->addWidget(mute);
    buttons->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addWidget(text_);
    layout->addWidget(count_);
    layout->addLayout(buttons);
    // The notice hides itself before asking for the journal, so it is gone once the journal is on
    // its way.
    connect(journal, &QPushButton::clicked, this, [this] {
        hide();
        Q_EMIT openJournal();
    });
    // The mute button always asks for 15 minutes, as its caption says; what muting does is up to
    // the receiver of the signal.
    connect(mute, &QPushButton::clicked, this, [this] { Q_EMIT muteRequested(15); });
    connect(close, &QPushButton::clicked, this, &QWidget::hide);
    setMinimumWidth(380);
}

void AlarmPopup::showNotice(const QString &text, int unacknowledged, bool muted)
{
    text_->setText(text);
    count_->setText(QStringLiteral("Неквитированных аварий: %1%2")
                        .arg(unacknowledged)
                        .arg(muted ? QStringLiteral(" (звук выключен)") : QString()));
    // adjustSize fits the window to the new text before it is shown, and raise brings a notice
    // that is already open back over other windows.
    adjustSize();
    show();
    raise();
}

QString AlarmPopup::text() const
{
    return text_->text();
}
