#pragma once
#include <QDialog>

class QLineEdit;
class QLabel;

// "Журнал аварий — настройки": where the journal lives. Empty keeps it in
// journal.sqlite in the working folder; a PostgreSQL URL shares it between
// PCs. "Проверить" opens the journal (creating or updating its tables) and
// says whether that worked.
class JournalSettingsDialog : public QDialog
{
    Q_OBJECT
public:
    explicit JournalSettingsDialog(const QString &url, QWidget *parent = nullptr);
    QString url() const;

private:
    void check();

    QLineEdit *url_ = nullptr;
    QLabel *result_ = nullptr;
};
