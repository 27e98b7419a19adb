#pragma once
#include <QDateTime>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QTime>
#include <QTimer>
#include <functional>

class BatchRead;
class FileLists;
class Link;
class QSettings;

// What automatic collection does; off unless the operator turns it on.
struct AutoCollectSettings
{
    bool enabled = false;
    QTime dailyAt{6, 0};

    static AutoCollectSettings load(QSettings &settings);
    void save(QSettings &settings) const;
    bool operator==(const AutoCollectSettings &) const = default;
};

// One automatic run, as its history keeps it.
struct AutoCollectRun
{
    QDateTime started;
    QString trigger;        // "подключение", "по расписанию"
    int newFiles = 0;       // new card files found
    QStringList read;
    QStringList failures;   // "NAME: why"
    bool listed = true;     // false: the collector sent no directory

    // One line for the settings file and back.
    QString toLine() const;
    static std::optional<AutoCollectRun> fromLine(const QString &line);
};

// Reads every new card file without a person: when the link connects to a
// collector and then every day at a set time. It lists the card as one
// exchange and reads the new files with the batch, one exchange a file, so
// whatever the operator starts meanwhile runs between two files.
class AutoCollector : public QObject
{
    Q_OBJECT
public:
    static constexpr int historySize = 20;
    // The port closed for at least this long and opened again: a new
    // connection. Shorter gaps are the program's own reopens.
    static constexpr int reconnectGapMs = 10000;

    AutoCollector(Link &link, FileLists &lists, BatchRead &batch, QObject *parent = nullptr);

    void setSettings(const AutoCollectSettings &settings);
    const AutoCollectSettings &settings() const { return settings_; }
    // The wall clock for the daily run; the system's unless told.
    void setClock(std::function<QDateTime()> now) { now_ = std::move(now); }

    // Milliseconds from `now` to the next `at`, today or tomorrow.
    static qint64 msUntil(const QDateTime &now, QTime at);

    // Lists the card and reads its new files; false when a run or another
    // batch is going on.
    bool runNow(const QString &trigger);
    bool running() const { return running_; }

    const QList<AutoCollectRun> &history() const { return history_; }
    void setHistory(const QList<AutoCollectRun> &history);

    static const QString connectTrigger;
    static const QString dailyTrigger;

Q_SIGNALS:
    void runFinished(const AutoCollectRun &run);

private:
    void onPortOpened();
    void onStateChanged(int state);
    void listAndRead();
    void onBatchFinished();
    void armDaily();
    void end();

    Link &link_;
    FileLists &lists_;
    BatchRead &batch_;
    AutoCollectSettings settings_;
    std::function<QDateTime()> now_;
    QTimer daily_;
    QElapsedTimer closedFor_;
    QString connectedPath_;
    bool running_ = false;
    bool reading_ = false;
    AutoCollectRun current_;
    QList<AutoCollectRun> history_;
};
