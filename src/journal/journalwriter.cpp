/*
 * Moves journal writing off the caller's thread. JournalWriter owns a QThread and, after start, a
 * worker moved onto it, and reaches the worker only through invokeMethod: queued for post,
 * blocking for start, flush and destruction. The worker keeps unwritten events in one ordered list
 * and passes all of it to each write attempt. A failure emits writeFailed and arms a 5 s
 * single-shot timer whose timeout tries again.
 */
#include "journalwriter.h"

#include "journalstore.h"

#include <QElapsedTimer>
#include <QTimer>

// Lives on the writer's thread; everything it touches is its own.
class JournalWriterWorker : public QObject
{
public:
    explicit JournalWriterWorker(JournalWriter &owner) : owner_(owner)
    {
        retry_.setSingleShot(true);
        retry_.setInterval(retryMs);
        connect(&retry_, &QTimer::timeout, this, [this] { writePending(); });
    }

    bool open(QString *error, QList<OpenEpisode> *open)
    {
        if (!store_.open(owner_.url_, error))
            return false;
        if (open) {
            const auto episodes = store_.openEpisodes(owner_.site_, error);
            if (!episodes)
                return false;
            *open = *episodes;
        }
        return true;
    }

    // Over the cap, the oldest events are dropped first, as many as arrive: 999,990 pending plus
    // 20 new drops 20 and leaves 1,000,000.
    void add(const QList<JournalEvent> &events)
    {
        if (pending_.size() + events.size() > maxPending) {
            emit owner_.writeFailed(QStringLiteral("журнал недоступен слишком долго: старые записи отброшены"));
            pending_.remove(0, qMin(pending_.size(), events.size()));
        }
        pending_ += events;
        writePending();
    }

    bool writePending()
    {
        if (pending_.isEmpty())
            return true;
        QString error;
        // Reopens a connection that an earlier failure closed, before writing.
        if (!store_.isOpen() && !store_.open(owner_.url_, &error)) {
            fail(error);
            return false;
        }
        QElapsedTimer clock;
        clock.start();
        const bool ok = store_.write(owner_.site_, pending_, &error);
        const qint64 us = clock.nsecsElapsed() / 1000;
        if (!ok) {
            // A server that went away is reached again on the next try.
            store_.database().db().close();
            fail(error);
            return false;
        }
        // Only the worker updates these counters, so this load-then-store keeps the true maximum.
        if (us > owner_.longestUs_.loadRelaxed())
            owner_.longestUs_.storeRelaxed(us);
        owner_.batches_.fetchAndAddRelaxed(1);
        // The list is cleared only on success, so a failed list is retried whole, with later
        // events appended behind it in order.
        pending_.clear();
        emit owner_.written();
        return true;
    }

    bool idle() const { return pending_.isEmpty(); }

private:
    static constexpr int retryMs = 5000;
    static constexpr qsizetype maxPending = 1000000;

    void fail(const QString &error)
    {
        emit owner_.writeFailed(error);
        if (!retry_.isActive())
            retry_.start();
    }

    JournalWriter &owner_;
    JournalStore store_;
    QList<JournalEvent> pending_;
    QTimer retry_;
};

JournalWriter::JournalWriter(QString url, QString site, QObject *parent)
    : QObject(parent), url_(std::move(url)), site_(std::move(site))
{
    thread_.setObjectName(QStringLiteral("journal writer"));
}

// Blocking calls wait on the writer thread, so the destructor must not run on that thread; the
// worker is deleted on the thread it lives on.
JournalWriter::~JournalWriter()
{
    if (worker_) {
        flush();
        QMetaObject::invokeMethod(worker_, [this] { delete worker_; }, Qt::BlockingQueuedConnection);
        worker_ = nullptr;
    }
    thread_.quit();
    thread_.wait();
}

// A second call returns true without reopening and without filling open; error and open are
// written while the caller waits.
bool JournalWriter::start(QString *error, QList<OpenEpisode> *open)
{
    if (worker_)
        return true;
    thread_.start();
    worker_ = new JournalWriterWorker(*this);
    worker_->moveToThread(&thread_);
    bool ok = false;
    QMetaObject::invokeMethod(worker_, [&] { ok = worker_->open(error, open); }, Qt::BlockingQueuedConnection);
    return ok;
}

void JournalWriter::post(const QList<JournalEvent> &events)
{
    if (!worker_ || events.isEmpty())
        return;
    QMetaObject::invokeMethod(worker_, [w = worker_, events] { w->add(events); }, Qt::QueuedConnection);
}

// Queued calls run in order, so this runs after every add posted before it; it returns false
// before start.
bool JournalWriter::flush()
{
    if (!worker_)
        return false;
    bool idle = false;
    QMetaObject::invokeMethod(worker_, [&] { idle = worker_->writePending() && worker_->idle(); },
                              Qt::BlockingQueuedConnection);
    return idle;
}
