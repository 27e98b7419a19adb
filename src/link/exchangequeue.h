#pragma once
#include <QObject>
#include <QPointer>
#include <QString>
#include <deque>
#include <functional>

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

    explicit ExchangeQueue(QObject *parent = nullptr);
    ~ExchangeQueue() override;

    // An exchange holds the collector.
    bool busy() const { return held_; }
    // What the running exchange is, for tests and the log; empty when free.
    QString holder() const { return holderKey_; }
    // Exchanges waiting for their turn.
    qsizetype waiting() const { return qsizetype(pending_.size()); }

    // Runs `job` holding the collector: at once when it is free, otherwise
    // after the exchanges asked for before it. A job with a key is dropped
    // while one with the same key runs or waits: a second refresh or clock
    // question behind the first would only repeat it. True when the job ran
    // before this returned. A job whose `context` is gone by its turn is
    // dropped, as a queued call to a deleted object is.
    bool run(Job job, const QString &key = {}, const QObject *context = nullptr);

    // Forgets the waiting exchanges; the program is closing.
    void clear();

Q_SIGNALS:
    void busyChanged(bool busy);

private:
    friend class ExchangeGrant;

    bool acquire(const QString &key);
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
    };
    std::deque<Pending> pending_;
    bool held_ = false;
    bool scheduled_ = false;
    QString holderKey_;
};

// The collector held for as long as this lives, when it was free. Code that
// runs outside the queue (the command-line tool, a test) takes one around its
// requests; granted() says whether it got the collector.
class ExchangeGrant
{
public:
    explicit ExchangeGrant(ExchangeQueue &queue, const QString &key = {});
    ~ExchangeGrant();
    ExchangeGrant(const ExchangeGrant &) = delete;
    ExchangeGrant &operator=(const ExchangeGrant &) = delete;

    bool granted() const { return granted_; }

private:
    ExchangeQueue &queue_;
    bool granted_ = false;
};
