#pragma once
#include "journal/journalstore.h"

#include <QDateTime>
#include <QTimer>
#include <QWidget>
#include <memory>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QTableWidget;

// "Журнал аварий": the episodes, newest first, with cabinet, state, start,
// end and duration; filters by cabinet, kind and date; acknowledgement of
// alarms (who, when); export to CSV; a double click asks to show the
// cabinet's day at the episode's start.
class AlarmJournalWindow : public QWidget
{
    Q_OBJECT
public:
    static constexpr int maxRows = 5000;   // the newest; older ones through the filters or incubator-cli

    explicit AlarmJournalWindow(QWidget *parent = nullptr);

    // The journal to read; reopened when the setting changes.
    bool setJournal(const QString &url, QString *error);
    QString journalText() const;
    // Alarms and silences of the site nobody has acknowledged; none when the journal cannot be read.
    std::optional<int> unacknowledged(const QString &site);
    // Who acknowledges when nobody is asked (tests, screenshots): the name is not asked for.
    void setOperatorName(const QString &name) { operatorName_ = name; }

    QTableWidget *table() const { return table_; }
    const QList<EpisodeRecord> &shown() const { return rows_; }
    EpisodeFilter filter() const;
    void setCabinetFilter(int cabinet);   // -1: all

    // Acknowledges the selected alarms and silences; the number acknowledged.
    int acknowledgeSelected();
    bool exportCsv(const QString &path, QString *error);

Q_SIGNALS:
    void viewRequested(int cabinet, const QDateTime &at);
    void acknowledged();

public Q_SLOTS:
    void refresh();
    void refreshSoon();   // many writes in a row refresh once

private:
    void buildWindow();
    void ackClick();
    void csvClick();

    std::unique_ptr<JournalStore> store_ = std::make_unique<JournalStore>();
    QString url_;
    QString operatorName_;
    QString lastName_;
    QList<EpisodeRecord> rows_;
    QTimer refreshTimer_;
    QComboBox *cabinet_ = nullptr;
    QComboBox *kind_ = nullptr;
    QCheckBox *period_ = nullptr;
    QDateEdit *from_ = nullptr;
    QDateEdit *to_ = nullptr;
    QTableWidget *table_ = nullptr;
    QLabel *status_ = nullptr;
};
