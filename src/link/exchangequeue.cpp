#include "exchangequeue.h"

#include <QTimer>

ExchangeQueue::ExchangeQueue(QObject *parent) : QObject(parent)
{
}

ExchangeQueue::~ExchangeQueue() = default;

bool ExchangeQueue::keyed(const QString &key) const
{
    if (key.isEmpty())
        return false;
    if (held_ && holderKey_ == key)
        return true;
    for (const Pending &p : pending_)
        if (p.key == key)
            return true;
    return false;
}

bool ExchangeQueue::run(Job job, const QString &key, const QObject *context)
{
    if (!job || keyed(key))
        return false;
    // Those already waiting go first, even when the collector is free at
    // this moment: their turn has been scheduled, not yet taken.
    if (held_ || !pending_.empty()) {
        pending_.push_back({std::move(job), key, context, context != nullptr});
        scheduleNext();
        return false;
    }
    const ExchangeGrant grant(*this, key);
    job();
    return true;
}

void ExchangeQueue::clear()
{
    pending_.clear();
}

bool ExchangeQueue::acquire(const QString &key)
{
    if (held_)
        return false;
    held_ = true;
    holderKey_ = key;
    Q_EMIT busyChanged(true);
    return true;
}

void ExchangeQueue::release()
{
    held_ = false;
    holderKey_.clear();
    Q_EMIT busyChanged(false);
    scheduleNext();
}

void ExchangeQueue::scheduleNext()
{
    // The next exchange starts from the event loop, never inside the code
    // that released the collector: that code may still be on its way out of
    // a wait that an event handler interrupted.
    if (scheduled_ || held_ || pending_.empty())
        return;
    scheduled_ = true;
    QTimer::singleShot(0, this, &ExchangeQueue::runNext);
}

void ExchangeQueue::runNext()
{
    scheduled_ = false;
    if (held_ || pending_.empty())
        return;
    Pending next = std::move(pending_.front());
    pending_.pop_front();
    if (next.hasContext && !next.context) {
        scheduleNext();
        return;
    }
    {
        const ExchangeGrant grant(*this, next.key);
        next.job();
    }
}

ExchangeGrant::ExchangeGrant(ExchangeQueue &queue, const QString &key) : queue_(queue)
{
    granted_ = queue_.acquire(key);
}

ExchangeGrant::~ExchangeGrant()
{
    if (granted_)
        queue_.release();
}
