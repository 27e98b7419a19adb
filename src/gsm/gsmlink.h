#pragma once
#include <QByteArray>
#include <QObject>
#include <QString>
#include <functional>

#include "link/exchangequeue.h"

// What the settings exchange needs of the collector link. The program's link
// implements it over the real request discipline; tests script it.
class GsmLink
{
public:
    virtual ~GsmLink() = default;

    // Passes text to the GSM module: one request with `text` as its argument
    // (its bytes, then their crc16 low byte first), command 9, flush, and the
    // wait for "%A"/"%N". True when the collector acknowledged in time.
    virtual bool sendGsmText(const QByteArray &text) = 0;

    // True once the program is closing: every wait ends and nothing more is sent.
    virtual bool closing() const = 0;

    // Waits about `ms` milliseconds while events keep being processed, so
    // that "%ZEV: " lines keep arriving; ends early when the program closes.
    virtual void wait(int ms);

    // Who grants the collector, for the controls that follow its long
    // exchanges; none when the link is scripted.
    virtual ExchangeQueue *exchanges() { return nullptr; }

    // Runs `job` as one exchange with the collector: at once when nothing
    // else talks to it, otherwise in its turn. A job whose key is already
    // running or waiting is dropped.
    // `context` gone by the job's turn: the job is dropped.
    // A long one (a write) keeps the controls that would start another off.
    virtual void runExchange(std::function<void()> job, const QString & /*key*/ = {},
                             const QObject * /*context*/ = nullptr,
                             ExchangeQueue::Span /*span*/ = ExchangeQueue::Span::Short)
    {
        job();
    }
};
