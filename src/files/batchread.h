#pragma once
#include "batchprogress.h"
#include "cardlist.h"

#include <QElapsedTimer>
#include <QObject>
#include <QStringList>
#include <functional>

class FileTransfer;
class Link;
class OperatorUi;

// Reads a list of card files into the cache, each file as one exchange of
// the link: whatever asks for the collector while a file is read (the
// operator's request, a timer's) runs between two files, and the batch goes
// on after it. A batch the operator started can instead hold the collector
// from its first file to its last. A file with a verified part in the cache
// goes on from it.
// Progress for the whole batch goes to the operator's gauge and to
// progressChanged().
class BatchRead : public QObject
{
    Q_OBJECT
public:
    struct Result
    {
        QStringList read;       // names read whole
        QStringList failures;   // "NAME: why", one a file
        bool aborted = false;   // "Прервать"
        bool declined = false;  // the operator declined to repeat a failed read
        bool closing = false;
        QString abortText;      // what the aborted read kept, for the operator
    };

    BatchRead(Link &link, FileTransfer &transfer, OperatorUi &ui, QObject *parent = nullptr);

    // A run without a person: no question after failed repeats, no message
    // for a refused name; every outcome goes into the result.
    void setUnattended(bool unattended) { unattended_ = unattended; }
    bool unattended() const { return unattended_; }
    // A file whose repeats were declined does not end the batch (always so
    // when unattended).
    void setKeepGoing(bool keepGoing) { keepGoing_ = keepGoing; }
    // The whole batch as one exchange instead of one a file.
    void setOneExchange(bool one) { oneExchange_ = one; }
    // The clock the progress goes by; a steady clock unless told.
    void setClock(std::function<qint64()> nowMs) { clock_ = std::move(nowMs); }

    // Starts reading; false when a batch is already running or there is
    // nothing to read.
    bool start(const QList<CardEntry> &entries);
    // Ends the batch: the file being read stops at once and keeps its
    // verified part, no further file starts.
    void abort();

    bool running() const { return running_; }
    const BatchProgress &progress() const { return progress_; }
    const Result &result() const { return result_; }

Q_SIGNALS:
    void started();
    void progressChanged();
    void fileRead(const QString &name, bool whole);
    void finished();

private:
    void queueNext();
    bool readNext();   // true when another file follows
    void finish();
    qint64 now() const { return clock_(); }

    Link &link_;
    FileTransfer &transfer_;
    OperatorUi &ui_;
    QList<CardEntry> entries_;
    int next_ = 0;
    bool running_ = false;
    bool stopping_ = false;
    bool unattended_ = false;
    bool keepGoing_ = false;
    bool oneExchange_ = false;
    BatchProgress progress_;
    Result result_;
    QElapsedTimer steady_;
    std::function<qint64()> clock_;
};
