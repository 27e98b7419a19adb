/*
 * Builds the automatic-collection dialog from given settings and history: a check box and a time
 * editor that `settings()` reads back, and a read-only table of past runs. Nothing changes until
 * the caller takes `settings()` after the dialog is accepted.
 */
#include "autocollectdialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTimeEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

AutoCollectDialog::AutoCollectDialog(const AutoCollectSettings &settings, const QList<AutoCollectRun> &history,
                                     QWidget *parent)
    : QDialog(parent)
{
    // Object names let the widgets be found by name.
    setObjectName(QStringLiteral("autoCollectDialog"));
    setWindowTitle(QStringLiteral("Автоматический сбор статистики"));
    enabled_ = new QCheckBox(QStringLiteral("Считывать новые файлы при подключении и ежедневно"));
    enabled_->setObjectName(QStringLiteral("autoEnabled"));
    enabled_->setChecked(settings.enabled);
    at_ = new QTimeEdit(settings.dailyAt);
    at_->setObjectName(QStringLiteral("autoAt"));
    at_->setDisplayFormat(QStringLiteral("HH:mm"));

    history_ = new QTreeWidget;
    history_->setObjectName(QStringLiteral("autoHistory"));
    history_->setRootIsDecorated(false);
    history_->setHeaderLabels({QStringLiteral("Начало"), QStringLiteral("Повод"), QStringLiteral("Новых"),
                               QStringLiteral("Считано"), QStringLiteral("Ошибки")});
    history_->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    history_->header()->setStretchLastSection(true);
    // The history is kept oldest first; walking it backwards puts the newest run at the top.
    for (auto run = history.crbegin(); run != history.crend(); ++run) {
        // A run whose collector sent no directory has no failures of its own, so the column shows
        // a fixed message instead of an empty cell.
        const QString errors = run->listed ? run->failures.join(QStringLiteral("; "))
                                           : QStringLiteral("устройство не ответило списком файлов");
        auto *item = new QTreeWidgetItem({run->started.toString(QStringLiteral("dd.MM.yyyy HH:mm")), run->trigger,
                                          QString::number(run->newFiles), QString::number(run->read.size()), errors});
        // The count column's tooltip lists every file read, and the errors column's tooltip lists
        // the full failures one per line.
        item->setToolTip(3, run->read.join(QLatin1Char('\n')));
        item->setToolTip(4, run->failures.join(QLatin1Char('\n')));
        history_->addTopLevelItem(item);
    }

    auto *form = new QFormLayout;
    form->addRow(enabled_);
    form->addRow(QStringLiteral("Ежедневно в:"), at_);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(new QLabel(QStringLiteral("Последние запуски:")));
    // Stretch factor 1 gives the history table the space left when the dialog grows.
    layout->addWidget(history_, 1);
    layout->addWidget(buttons);
    resize(640, 360);
}

AutoCollectSettings AutoCollectDialog::settings() const
{
    // Returns the state of the widgets, whether or not the dialog was accepted.
    return {enabled_->isChecked(), at_->time()};
}
