#pragma once
#include <QObject>
#include <QPointer>
#include <QString>
#include <deque>
#include <functional>
#include <utility>

class ExchangeHold;

// Grants the collector to one exchange at a time: a request, a file read with
// its repeats, a task upload, a GSM settings exchange, or a foreground exchange
// that holds the port. Waits process events, so timers and window events run
// inside a running exchange; whatever asks for the collector then waits its
// turn here and runs when the exchanges before it have ended, in order.
//
// An exchange never asks again for itself: code that already holds the
// collector calls the request functions directly.
class ExchangeQueue : public QObject
{
    Q_OBJECT
public:
    using Job = std::function<void()>;
    // A long exchange keeps the collector for seconds or more (reading files,
    // writing the task, a firmware update, a GSM write, sensor service): the
    // controls that would start another one are off while it runs.
    enum class Span { Short, Long };

    explicit ExchangeQueue(QObject *parent = nullptr);
    ~ExchangeQueue() override;

    // An exchange holds the collector.
    bool busy() const { return held_; }
    // What the running exchange is (its key); empty when free or unkeyed.
    QString holder() const { return holderKey_; }
    // Exchanges waiting for their turn.
    qsizetype waiting() const { return qsizetype(pending_.size()); }
    bool longRunning() const { return held_ && span_ == Span::Long; }

    // Runs `job` holding the collector: at once when it is free, otherwise
    // after the exchanges asked for before it. A job with a key is dropped
    // while one with the same key runs or waits: a second refresh or clock
    // question behind the first would only repeat it. True when the job ran
    // before this returned. A job whose `context` is gone by its turn is
    // dropped, as a queued call to a deleted object is.
    bool run(Job job, const QString &key = {}, const QObject *context = nullptr, Span span = Span::Short);

    // Called by a running job whose exchange goes on after it returns
    // (measurement mode): the collector stays held until the hold is released.
    // Outside a job, or when the exchange is kept already, the hold is empty.
    ExchangeHold keep();

    // Forgets the waiting exchanges; the program is closing.
    void clear();

Q_SIGNALS:
    void busyChanged(bool busy);
    void longRunningChanged(bool running);

private:
    friend class ExchangeGrant;
    friend class ExchangeHold;

    bool acquire(const QString &key, Span span);
    void release();
    void scheduleNext();
    void runNext();
    bool keyed(const QString &key) const;

    struct Pending
    {
        Job job;
        QString key;
        QPointer<const QObject> context;
        bool hasContext = false;
        Span span = Span::Short;
    };
    std::deque<Pending> pending_;
    bool held_ = false;
    bool scheduled_ = false;
    bool kept_ = false;
    bool jobRunning_ = false;
    Span span_ = Span::Short;
    QString holderKey_;
};

// The collector held for as long as this lives, when it was free. Code that
// runs outside the queue (the command-line tool, a test) takes one around its
// requests; granted() says whether it got the collector.
class ExchangeGrant
{
public:
    explicit ExchangeGrant(ExchangeQueue &queue, const QString &key = {},
                           ExchangeQueue::Span span = ExchangeQueue::Span::Short);
    ~ExchangeGrant();
    ExchangeGrant(const ExchangeGrant &) = delete;
    ExchangeGrant &operator=(const ExchangeGrant &) = delete;

    bool granted() const { return granted_; }

private:
    ExchangeQueue &queue_;
    bool granted_ = false;
};

// The collector kept by an exchange beyond its job; released when this is
// released or destroyed.
class ExchangeHold
{
public:
    ExchangeHold() = default;
    ~ExchangeHold() { release(); }
    ExchangeHold(ExchangeHold &&other) noexcept : queue_(std::exchange(other.queue_, nullptr)) {}
    ExchangeHold &operator=(ExchangeHold &&other) noexcept;
    ExchangeHold(const ExchangeHold &) = delete;
    ExchangeHold &operator=(const ExchangeHold &) = delete;

    bool held() const { return queue_ != nullptr; }
    void release();

private:
    friend class ExchangeQueue;
    explicit ExchangeHold(ExchangeQueue *queue) : queue_(queue) {}

    QPointer<ExchangeQueue> queue_;
};

// Keeps `control` (a widget or an action: anything with an "enabled"
// property) off while a long exchange holds the collector, since it would
// start another one. The control that ends the exchange holding under
// `ownKey` stays usable during it.
void bindToLongExchanges(ExchangeQueue &queue, QObject *control, const QString &ownKey = {});
