#pragma once
#include "journalevent.h"

#include <QAtomicInteger>
#include <QObject>
#include <QThread>

class JournalWriterWorker;

// Writes the journal on a thread of its own with its own connection, so that
// whoever records (the pump, inside its tick) only hands the events over.
// What cannot be written (the server is away) is kept in order and written
// with the next batch or the next retry.
class JournalWriter : public QObject
{
    Q_OBJECT
public:
    JournalWriter(QString url, QString site, QObject *parent = nullptr);
    ~JournalWriter() override;

    // Opens the journal on the writer's thread and reads the episodes an
    // earlier run of this site left open; false with the reason otherwise.
    bool start(QString *error, QList<OpenEpisode> *open = nullptr);
    QString site() const { return site_; }
    QString url() const { return url_; }

    void post(const QList<JournalEvent> &events);
    // Waits until everything posted so far has been tried; true when nothing is left unwritten.
    bool flush();
    qint64 longestWriteUs() const { return longestUs_.loadRelaxed(); }
    qint64 batchesWritten() const { return batches_.loadRelaxed(); }

Q_SIGNALS:
    // From the writer's thread; connect queued.
    void writeFailed(const QString &error);
    void written();

private:
    friend class JournalWriterWorker;
    QString url_;
    QString site_;
    QThread thread_;
    JournalWriterWorker *worker_ = nullptr;
    QAtomicInteger<qint64> longestUs_ = 0;
    QAtomicInteger<qint64> batches_ = 0;
};
