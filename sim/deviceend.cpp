/*
 * Models the collector's end of a serial line. Received bytes are fetched through takeInput_,
 * either on the poll timer or at once when polling is off, and handed to Collector::receive. The
 * collector's transmit output goes through answer(). While a delay applies or older answers are
 * still waiting, it is held in delayed_ until its due time. OutputPacer then lets it out at the
 * line rate as toHost.
 */
#include "deviceend.h"

#include "collector.h"

DeviceEnd::DeviceEnd(Collector &collector, TakeInput takeInput, QObject *parent)
    : QObject(parent), collector_(&collector), takeInput_(std::move(takeInput))
{
    // clock_ is the time base for the due times kept in delayed_.
    clock_.start();
    pollTimer_.setTimerType(Qt::PreciseTimer);
    connect(&pollTimer_, &QTimer::timeout, this, &DeviceEnd::poll);
    delayTimer_.setSingleShot(true);
    delayTimer_.setTimerType(Qt::PreciseTimer);
    connect(&delayTimer_, &QTimer::timeout, this, &DeviceEnd::releaseDue);
    connect(&pacer_, &OutputPacer::released, this, &DeviceEnd::toHost);
    // Applying the defaults here starts the poll timer and sets the pacer's rate, so a new end
    // already behaves like a line.
    setTimings(LineTimings());
}

void DeviceEnd::setTimings(const LineTimings &timings)
{
    timings_ = timings;
    pacer_.setRate(timings_.bytesPerSecond);
    if (timings_.devicePollMs > 0)
        pollTimer_.start(timings_.devicePollMs);
    else
        pollTimer_.stop();
    // When the delay is switched off, answers already waiting go out now instead of at their old
    // due time.
    if (timings_.answerDelayMs <= 0)
        releaseDue();
}

void DeviceEnd::inputArrived()
{
    // With polling on, an arrival is left to the timer, so the bytes wait for the next poll.
    if (timings_.devicePollMs <= 0)
        poll();
}

void DeviceEnd::poll()
{
    const QByteArray input = takeInput_();
    if (!input.isEmpty() && collector_)
        collector_->receive(input);
}

void DeviceEnd::connectOutput()
{
    // The check on output_ keeps a second call from connecting again, which would pass each
    // transmit on twice.
    if (collector_ && !output_)
        output_ = connect(collector_, &Collector::transmit, this, &DeviceEnd::answer);
}

void DeviceEnd::disconnectOutput()
{
    disconnect(output_);
    output_ = {};
}

void DeviceEnd::dropOutput()
{
    delayed_.clear();
    delayTimer_.stop();
    pacer_.clear();
}

void DeviceEnd::answer(const QByteArray &bytes)
{
    // An answer skips the queue only when nothing is waiting, so it can never overtake an earlier
    // one.
    if (timings_.answerDelayMs <= 0 && delayed_.isEmpty()) {
        pacer_.push(bytes);
        return;
    }
    delayed_.append({clock_.elapsed() + timings_.answerDelayMs, bytes});
    if (!delayTimer_.isActive())
        delayTimer_.start(qMax(0, timings_.answerDelayMs));
}

void DeviceEnd::releaseDue()
{
    const qint64 now = clock_.elapsed();
    // Releases in order every entry that is due; with no delay, everything goes regardless of its
    // due time.
    while (!delayed_.isEmpty() && (delayed_.first().dueMs <= now || timings_.answerDelayMs <= 0))
        pacer_.push(delayed_.takeFirst().bytes);
    if (!delayed_.isEmpty())
        delayTimer_.start(int(qMax<qint64>(0, delayed_.first().dueMs - now)));
}
