/*
 * Adapts the program's collector Link to GsmLink by forwarding each call to the link. Waits become
 * a link wait on a deadline, and "%ZEV: " lines reach an exchange through a signal connection.
 */
#include "collectorgsmlink.h"

#include <QDeadlineTimer>

#include "gsm/gsmexchange.h"
#include "link/link.h"

CollectorGsmLink::CollectorGsmLink(Link &link) : link_(link)
{
}

bool CollectorGsmLink::sendGsmText(const QByteArray &text)
{
    return link_.request(cmd::GsmText, text);
}

bool CollectorGsmLink::closing() const
{
    return link_.closing();
}

void CollectorGsmLink::wait(int ms)
{
    const QDeadlineTimer deadline(ms);
    link_.waitUntil([&deadline] { return deadline.hasExpired(); });
}

ExchangeQueue *CollectorGsmLink::exchanges()
{
    return &link_.exchanges();
}

void CollectorGsmLink::runExchange(std::function<void()> job, const QString &key, const QObject *context,
                                   ExchangeQueue::Span span)
{
    link_.exchanges().run(std::move(job), key, context, span);
}

QMetaObject::Connection CollectorGsmLink::deliverTo(GsmExchange &exchange)
{
    // The link is the context object, so the connection ends with the link or with a disconnect
    // through the returned handle.
    return QObject::connect(&link_, &Link::zevLine, &link_,
                            [&exchange](const QByteArray &line) { exchange.onZevLine(line); });
}
