#include "exchangequeue.h"

#include <QTimer>
#include <QVariant>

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

bool ExchangeQueue::run(Job job, const QString &key, const QObject *context, Span span)
{
    if (!job || keyed(key))
        return false;
    // Those already waiting go first, even when the collector is free at
    // this moment: their turn has been scheduled, not yet taken.
    if (held_ || !pending_.empty()) {
        pending_.push_back({std::move(job), key, context, context != nullptr, span});
        scheduleNext();
        return false;
    }
    const ExchangeGrant grant(*this, key, span);
    job();
    return true;
}

ExchangeHold ExchangeQueue::keep()
{
    if (!held_ || kept_)
        return {};
    kept_ = true;
    return ExchangeHold(this);
}

void ExchangeQueue::clear()
{
    pending_.clear();
}

bool ExchangeQueue::acquire(const QString &key, Span span)
{
    if (held_)
        return false;
    held_ = true;
    holderKey_ = key;
    span_ = span;
    Q_EMIT busyChanged(true);
    if (span_ == Span::Long)
        Q_EMIT longRunningChanged(true);
    return true;
}

void ExchangeQueue::release()
{
    const bool wasLong = span_ == Span::Long;
    held_ = false;
    kept_ = false;
    span_ = Span::Short;
    holderKey_.clear();
    Q_EMIT busyChanged(false);
    if (wasLong)
        Q_EMIT longRunningChanged(false);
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
        const ExchangeGrant grant(*this, next.key, next.span);
        next.job();
    }
}

ExchangeGrant::ExchangeGrant(ExchangeQueue &queue, const QString &key, ExchangeQueue::Span span) : queue_(queue)
{
    granted_ = queue_.acquire(key, span);
    if (granted_)
        queue_.jobRunning_ = true;
}

ExchangeGrant::~ExchangeGrant()
{
    // A kept exchange goes on; its hold releases the collector.
    if (!granted_)
        return;
    queue_.jobRunning_ = false;
    if (!queue_.kept_)
        queue_.release();
}

ExchangeHold &ExchangeHold::operator=(ExchangeHold &&other) noexcept
{
    if (this != &other) {
        release();
        queue_ = std::exchange(other.queue_, nullptr);
    }
    return *this;
}

void ExchangeHold::release()
{
    ExchangeQueue *queue = std::exchange(queue_, nullptr);
    if (!queue)
        return;
    // Released before its job returned: the job's end releases the collector.
    if (queue->jobRunning_)
        queue->kept_ = false;
    else
        queue->release();
}

void bindToLongExchanges(ExchangeQueue &queue, QObject *control, const QString &ownKey)
{
    const auto update = [&queue, control, ownKey] {
        const bool ownExchange = !ownKey.isEmpty() && queue.holder() == ownKey;
        control->setProperty("enabled", QVariant(!queue.longRunning() || ownExchange));
    };
    QObject::connect(&queue, &ExchangeQueue::longRunningChanged, control, update);
    update();
}
