#include "simulatedport.h"

#include "collector.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <cstring>
#include <utility>

namespace {

constexpr qsizetype maxUnread = 16 * 1024 * 1024;  // a reader that never reads loses the rest

}  // namespace

SimulatedPort::SimulatedPort(Collector *collector, const LineTimings &line, QObject *parent)
    : QObject(parent), collector_(collector)
{
    connect(&driverQueue_, &OutputPacer::released, this, &SimulatedPort::onLeft);
    if (collector_) {
        device_ = new DeviceEnd(*collector_, [this] { return std::exchange(atDevice_, {}); }, this);
        connect(device_, &DeviceEnd::toHost, this, [this](const QByteArray &bytes) {
            if (open_ && received_.size() + bytes.size() <= maxUnread)
                received_.append(bytes);
        });
    }
    setLine(line);
}

SimulatedPort::~SimulatedPort()
{
    // No drain here: waiting would run the event loop inside a destructor.
    // Whoever wants the last bytes delivered closes the port first.
    if (open_) {
        device_->disconnectOutput();
        if (collector_)
            collector_->release(this);
    }
}

void SimulatedPort::setLine(const LineTimings &line)
{
    line_ = line;
    driverQueue_.setRate(line.bytesPerSecond);
    if (device_)
        device_->setTimings(line);
}

bool SimulatedPort::unplugged() const
{
    return disconnected_ || !collector_ || collector_->isDisconnected();
}

bool SimulatedPort::open(const QString &path)
{
    if (open_) {
        error_ = QStringLiteral("The port is already open");
        return false;
    }
    if (!path.startsWith(QLatin1String("sim:"))) {
        error_ = QStringLiteral("No such simulated device: %1").arg(path);
        return false;
    }
    if (unplugged()) {
        error_ = QStringLiteral("The simulated device is not connected");
        return false;
    }
    if (!collector_->claim(this)) {
        error_ = QStringLiteral("The simulated device is in use");
        return false;
    }
    device_->connectOutput();
    open_ = true;
    received_.clear();
    error_.clear();
    return true;
}

bool SimulatedPort::configure(qint32 baud)
{
    if (!open_ || baud <= 0)
        return false;
    baud_ = baud;
    return true;
}

bool SimulatedPort::setQueueSizes(qint64, qint64)
{
    return open_;
}

void SimulatedPort::setWriteTimeout(int perByteMs, int constantMs)
{
    perByteMs_ = perByteMs;
    constantMs_ = constantMs;
}

void SimulatedPort::purge()
{
    // What has left is on the wire or at the collector already; the rest goes.
    outgoing_.clear();
    driverQueue_.clear();
    received_.clear();
}

void SimulatedPort::discardInput()
{
    received_.clear();
}

qint64 SimulatedPort::read(char *buffer, qint64 maxSize)
{
    if (!open_ || unplugged()) {
        error_ = QStringLiteral("The simulated device is not connected");
        return -1;
    }
    const qint64 count = qMin<qint64>(qMax<qint64>(maxSize, 0), received_.size());
    if (count > 0) {
        std::memcpy(buffer, received_.constData(), size_t(count));
        received_.remove(0, count);
    }
    return count;
}

qint64 SimulatedPort::write(const QByteArray &bytes)
{
    if (!open_ || unplugged())
        return -1;
    outgoing_.append(bytes);
    scheduleDelivery();
    return bytes.size();
}

void SimulatedPort::scheduleDelivery()
{
    if (deliveryPending_)
        return;
    deliveryPending_ = true;
    QTimer::singleShot(0, this, [this] {
        deliveryPending_ = false;
        driverQueue_.push(std::exchange(outgoing_, {}));
    });
}

void SimulatedPort::onLeft(const QByteArray &bytes)
{
    if (!collector_)
        return;
    atDevice_.append(bytes);
    device_->inputArrived();
}

bool SimulatedPort::flush()
{
    // Like a real port's drain: when it returns, everything written is off
    // the program's side, so nothing a purge could reach is left.
    if (!open_ || unplugged())
        return false;
    if (!outgoing_.isEmpty())
        driverQueue_.push(std::exchange(outgoing_, {}));
    const qint64 limit = qint64(perByteMs_) * driverQueue_.pending() + constantMs_;
    QElapsedTimer clock;
    clock.start();
    // The wait runs the event loop, in which the link may close and delete
    // this very port (a reopen asked for meanwhile).
    const QPointer<SimulatedPort> self(this);
    while (driverQueue_.pending() > 0 && clock.elapsed() < limit && !unplugged()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (!self)
            return false;
    }
    return driverQueue_.pending() == 0;
}

void SimulatedPort::close()
{
    if (!open_)
        return;
    // The last bytes leave before the port goes, as a real port drains them.
    flush();
    device_->disconnectOutput();
    device_->dropOutput();
    if (collector_)
        collector_->release(this);
    open_ = false;
    received_.clear();
    outgoing_.clear();
    driverQueue_.clear();
}
