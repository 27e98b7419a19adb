/*
 * Edits where the alarm journal lives. check opens a JournalStore on the typed location that lives
 * only for that check, and shows either where the journal was found or the error. The location the
 * program uses does not change here: the caller reads url() after exec and decides what to do with
 * it.
 */
#include "journalsettingsdialog.h"

#include "journal/journalstore.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

JournalSettingsDialog::JournalSettingsDialog(const QString &url, QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Журнал аварий — настройки"));
    url_ = new QLineEdit(url);
    url_->setPlaceholderText(QStringLiteral("journal.sqlite в рабочей папке"));
    url_->setMinimumWidth(420);
    result_ = new QLabel;
    result_->setWordWrap(true);
    auto *hint = new QLabel(QStringLiteral("Общий журнал нескольких ПК: postgresql://пользователь:пароль@сервер:5432/база"));
    hint->setWordWrap(true);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    auto *check = buttons->addButton(QStringLiteral("Проверить"), QDialogButtonBox::ActionRole);
    auto *form = new QFormLayout(this);
    form->addRow(QStringLiteral("База данных:"), url_);
    form->addRow(hint);
    form->addRow(result_);
    form->addRow(buttons);
    connect(check, &QPushButton::clicked, this, &JournalSettingsDialog::check);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

QString JournalSettingsDialog::url() const
{
    // The text is trimmed so that spaces around a pasted URL do not make it a different location.
    return url_->text().trimmed();
}

void JournalSettingsDialog::check()
{
    // The store is local to this check; nothing it opens is handed to the rest of the program.
    JournalStore store;
    QString error;
    result_->setText(store.open(url(), &error) ? QStringLiteral("Журнал доступен: %1").arg(store.location().display())
                                               : error);
}
