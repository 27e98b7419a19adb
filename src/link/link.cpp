/*
 * Runs the serial link to the collector. A pump timer drives a Closed, Open, CloseRequested cycle
 * that opens the port, reads it and reopens it. Each chunk read first has the rest of a broken
 * stream dropped from it; then it goes to the file stream sink while a stream runs, and otherwise
 * to the line protocol, whose events come back through Dispatch. A request is synchronous:
 * beginExchange, then the argument and command, then awaitReply, which spins a nested event loop
 * in waitUntil so that pump ticks keep reading until an ack, a refusal, a finished file, a reply
 * time-out or the overall limit. The reply, silence, GSM-panel and cabinet timers are restarted by
 * incoming traffic and act as watchdogs.
 */
#include "link.h"

#include "cp1251.h"
#include "filestreamsink.h"
#include "operatorui.h"
#include "tokens.h"
#include "wire.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

namespace {

const QString openFailedText = QStringLiteral("Невозможно открыть порт ");
const QString configureFailedText = QStringLiteral("Невозможно настроить порт ");
const QString waitingText = QStringLiteral("Ожидание...");

// The interval counts again from now. A stopped timer is started as well, so a lapsed single-shot
// reply timer is running again.
void restart(QTimer &timer)
{
    timer.stop();
    timer.start();
}

}  // namespace

// Bridges the protocol's events to the link without exposing them publicly.
class Link::Dispatch : public LineProtocol::Events
{
public:
    explicit Dispatch(Link &link) : link_(link) {}
    // The link's answer goes back to the protocol. True after a Data line makes feed stop, so the
    // rest of the chunk reaches the file sink.
    bool lineReceived(const QByteArray &line) override { return link_.dispatchLine(line); }
    void frameReceived(int slot) override { link_.onFrame(slot); }
    void gsmMarker(bool talking) override { link_.onGsmMarker(talking); }

private:
    Link &link_;
};

Link::Link(PortFactory factory, OperatorUi &ui, LinkTimings timings, QObject *parent)
    : QObject(parent), factory_(std::move(factory)), ui_(ui), timings_(timings),
      dispatch_(std::make_unique<Dispatch>(*this))
{
    pump_.setInterval(timings_.pumpMs);
    pump_.setTimerType(Qt::PreciseTimer);
    connect(&pump_, &QTimer::timeout, this, &Link::tick);

    replyTimer_.setInterval(timings_.replyMs);
    replyTimer_.setSingleShot(true);   // a stopped TO is the reply time-out

    silenceTimer_.setInterval(timings_.silenceMs);
    connect(&silenceTimer_, &QTimer::timeout, this, [this] {
        // Never under a running exchange: its own time-outs end it, and the
        // watchdog looks again one interval later.
        if (!portHeld_ && !exchanges_.busy() && isOpen() && state_ == Open) {
            ui_.setStatus(waitingText);
            // The next tick closes the port and the tick after that reopens it, so a collector
            // that stays silent for silenceMs gets a fresh port.
            setState(CloseRequested);
        }
    });
    silenceTimer_.start();

    gsmTimer_.setInterval(timings_.gsmPanelMs);
    gsmTimer_.setSingleShot(true);
    connect(&gsmTimer_, &QTimer::timeout, this, &Link::hideGsmPanel);

    cabinetTimer_.setInterval(timings_.cabinetReportMs);
    // This timer repeats. Only Box lines and restartCabinetWatchdog restart it, so
    // cabinetReportsLost fires every cabinetReportMs while no Box line arrives.
    connect(&cabinetTimer_, &QTimer::timeout, this, &Link::cabinetReportsLost);
    cabinetTimer_.start();
}

Link::~Link()
{
    // closing_ makes tick return at once, so no pump tick can reopen the port that is being
    // closed.
    closing_ = true;
    pump_.stop();
    closePort();
}

void Link::setPort(const QString &path, const QString &friendlyName)
{
    comPort_ = path;
    comFriendly_ = friendlyName;
}

void Link::startPump()
{
    if (!pump_.isActive())
        pump_.start();
}

void Link::stopPump()
{
    pump_.stop();
}

void Link::setClosing()
{
    closing_ = true;
    // Queued exchanges are dropped. From here on closing() is true, which ends every waitUntil
    // loop.
    exchanges_.clear();
    pump_.stop();
}

bool Link::closing() const
{
    return closing_ || QCoreApplication::closingDown();
}

void Link::setState(State s)
{
    if (state_ == s)
        return;
    state_ = s;
    Q_EMIT stateChanged(int(s));
}

void Link::tick()
{
    // inTick_ keeps tick from running again inside itself when code reached from it runs the event
    // loop, as waitUntil does.
    if (inTick_ || closing_)
        return;
    inTick_ = true;
    switch (state_) {
    case Closed:
        // While openSuspended_ is clear, each tick retries the open, so a failed open is repeated
        // every pumpMs.
        if (!openSuspended_)
            openPort();
        break;
    case Open:
        // While portHeld_ is set, the port is not read and the silence watchdog is kept from
        // firing.
        if (portHeld_)
            restart(silenceTimer_);
        else
            readPort();
        break;
    case CloseRequested:
        closePort();
        setState(Closed);
        break;
    }
    inTick_ = false;
}

void Link::openPort()
{
    // With no factory, or with a port that fails to open, only the status shows it. The state
    // stays Closed and the next tick tries again.
    auto port = factory_ ? factory_(comPort_) : nullptr;
    if (!port || !port->open(comPort_)) {
        ui_.setStatus(openFailedText + comFriendly_);
        return;
    }
    if (!port->configure(baudRate)) {
        // The unconfigured port is closed and goes out of scope with this function; the next tick
        // tries again.
        port->close();
        ui_.setStatus(configureFailedText + comFriendly_ + QStringLiteral(" на ") + QString::number(baudRate)
                      + QStringLiteral(" bps"));
        return;
    }
    // Smaller input queues are tried when a driver refuses the larger one;
    // whatever the outcome, the port is used.
    for (qint64 input : {65536, 32768, 16384})
        if (port->setQueueSizes(input, 1024))
            break;
    ui_.setStatus(comFriendly_ + QStringLiteral(": ") + QString::number(port->baudRate()) + QStringLiteral(" bps"));
    port->setWriteTimeout(timings_.writePerByteMs, timings_.writeConstantMs);
    // Both directions only here: nothing of this open has been written yet.
    port->purge();
    port_ = std::move(port);
    // A broken stream may still be on its way: the collector does not know
    // the port was reopened. It keeps being dropped.
    if (staleLeft_ > 0)
        staleQuiet_.restart();
    // Any half line or half frame that was pending belongs to the old port.
    resetReception();

    if (!logPath_.isEmpty()) {
        // The log is truncated on every open, so it holds only the frames recorded since the last
        // open.
        measurementLog_.setFileName(logPath_);
        // Unbuffered: every recorded frame is on disk at once, not after 16 KiB.
        measurementLog_.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered);
    }
    protocol_.resetFrames();

    setState(Open);
    deliverOwedAutoMode();
    Q_EMIT portOpened();
    // TO is running from the open, so a frame begun in the first reads is not abandoned by
    // readPort.
    restart(replyTimer_);
}

void Link::deliverOwedAutoMode()
{
    if (!autoModeOwed_)
        return;
    // An exchange through the bridge ended while the port was dead: the
    // collector may still be passing bus traffic.
    autoModeOwed_ = false;
    sendAutoMode();
    if (!autoModeOwed_)
        ui_.flashLog(QStringLiteral("Сборщик возвращен в режим \"Авто\"."));
}

void Link::resetReception()
{
    protocol_.clearPartial();
    hideGsmPanel();
}

void Link::sendAutoMode()
{
    sendBusWord(wire::busAddressBase);
    const bool wordSent = flushPort();
    sendCommand(cmd::Auto);
    // flushPort runs first in the condition, so the command is flushed whether or not the word
    // was. Either failure leaves auto mode owed, to be sent on the next open or the next
    // successful read.
    if (!flushPort() || !wordSent)
        autoModeOwed_ = true;
}

void Link::discardStream(qint64 bytes)
{
    // A negative count drops nothing. staleQuiet_ measures how long the port has been quiet while
    // bytes are still owed.
    staleLeft_ = qMax<qint64>(0, bytes);
    staleQuiet_.start();
}

void Link::prepareAttempt()
{
    if (staleLeft_ > 0) {
        // Waits at most replyMs for processChunk to drain the count through pump ticks; whatever
        // is left is then forgotten.
        const QDeadlineTimer limit(timings_.replyMs);
        waitUntil([this, &limit] { return staleLeft_ == 0 || limit.hasExpired(); });
        staleLeft_ = 0;
    }
    resetReception();
}

void Link::readPort()
{
    const qint64 n = port_ ? port_->read(readBuffer_, readChunk) : -1;
    // A read error, or having no port, closes the port and goes to Closed, so the next tick
    // reopens it. The status shows the configure message.
    if (n < 0) {
        closePort();
        ui_.setStatus(configureFailedText + comFriendly_ + QStringLiteral(" на ") + QString::number(baudRate)
                      + QStringLiteral(" bps"));
        setState(Closed);
        return;
    }
    if (closing())
        return;
    // The port answers reads again without having been reopened.
    deliverOwedAutoMode();
    // While TO is not running, a frame left unfinished by the previous chunk is dropped before
    // this chunk is read.
    if (!replyTimer_.isActive())
        protocol_.abandonFrame();
    // Stale bytes stop being dropped once a read comes back empty after quietGapMs without any
    // bytes.
    if (n == 0 && staleLeft_ > 0 && staleQuiet_.hasExpired(timings_.quietGapMs)) {
        staleLeft_ = 0;
        resetReception();
    }
    if (n > 0)
        processChunk(readBuffer_, n);
}

void Link::closePort()
{
    if (port_) {
        port_->close();
        port_.reset();
    }
    if (measurementLog_.isOpen())
        measurementLog_.close();
}

void Link::processChunk(const char *data, qsizetype size)
{
    qsizetype i = 0;
    // For example, a 100-byte chunk with staleLeft_ at 30 drops its first 30 bytes and resets
    // reception, since the count reached 0. Bytes 30 to 99 then go on.
    if (staleLeft_ > 0) {
        staleQuiet_.restart();
        i = qsizetype(qMin<qint64>(size, staleLeft_));
        staleLeft_ -= i;
        if (staleLeft_ == 0)
            resetReception();
    }
    while (i < size) {
        if (receivingFile_ && sink_) {
            const qsizetype offered = size - i;
            // The sink's count is clamped to what was offered. Taking fewer bytes, or no longer
            // streaming, ends binary mode and the rest goes to the protocol, so a sink that takes
            // 0 cannot stall the loop.
            const qsizetype used = qBound<qsizetype>(0, sink_->consume(data + i, offered), offered);
            i += used;
            receivingFile_ = used == offered && sink_->streaming();
            continue;
        }
        receivingFile_ = false;
        // feed returns early after a Data line, and the next pass gives the remaining bytes to the
        // sink.
        i += protocol_.feed(data + i, size - i, *dispatch_);
    }
}

bool Link::dispatchLine(const QByteArray &line)
{
    // Any complete line resets the silence watchdog. Among lines, only Dir lines also move the
    // reply timer and the request limit.
    restart(silenceTimer_);
    switch (classifyLine(line)) {
    case LineKind::Ack:
        ack_ = true;
        break;
    case LineKind::Nak:
        nak_ = true;
        break;
    case LineKind::Status:
        // The number is read for its form only; nothing uses it.
        (void)parseDecimal(textFrom(line, 3));
        break;
    case LineKind::Dir:
        noteProgress();
        Q_EMIT dirLine(cp1251::decode(line.mid(5)));
        break;
    case LineKind::Zev:
        Q_EMIT zevLine(line);
        break;
    case LineKind::Box:
        restart(cabinetTimer_);
        Q_EMIT boxLine(textFrom(line, 6));
        break;
    case LineKind::Time:
        // A bare six-byte time line clears the stored time and emits nothing. A longer one is
        // decoded from byte 7 on.
        if (line.size() == 6) {
            deviceTime_.clear();
        } else {
            deviceTime_ = cp1251::decode(textFrom(line, 7));
            Q_EMIT timeReported(deviceTime_);
        }
        break;
    case LineKind::NoTime:
        Q_EMIT noTimeReported();
        break;
    case LineKind::Card:
        // Byte 6 is the flag. '1' means yes; anything else, or a line too short to hold it, means
        // no.
        Q_EMIT cardCaption(line.size() > 6 && line[6] == '1' ? QStringLiteral("Карта SD установлена")
                                                             : QStringLiteral("Карта SD не установлена!"));
        break;
    case LineKind::Rule:
        Q_EMIT ruleCaption(line.size() > 6 && line[6] == '1' ? QStringLiteral("Задание ОК")
                                                             : QStringLiteral("Нет задания!"));
        break;
    case LineKind::Data:
        // Without a sink the announcement is ignored, and the bytes that follow stay text.
        if (sink_) {
            receivingFile_ = true;
            sink_->streamAnnounced(textFrom(line, 4));
            return true;
        }
        break;
    case LineKind::Other:
        Q_EMIT terminalLine(cp1251::decode(line));
        break;
    }
    return false;
}

void Link::onGsmMarker(bool talking)
{
    if (talking) {
        // Only the first talking marker starts the panel timer, and later ones do not extend it.
        // The panel hides gsmPanelMs after that first marker unless a silent marker stops the
        // timer sooner.
        if (!gsmTimer_.isActive())
            gsmTimer_.start();
    } else {
        gsmTimer_.stop();
    }
    // GSM traffic keeps a running reply timer from expiring but never starts a stopped one.
    if (replyTimer_.isActive())
        restart(replyTimer_);
    if (gsmTalking_ != talking) {
        gsmTalking_ = talking;
        Q_EMIT gsmTalkingChanged(talking);
    }
}

void Link::hideGsmPanel()
{
    gsmTimer_.stop();
    if (gsmTalking_) {
        gsmTalking_ = false;
        Q_EMIT gsmTalkingChanged(false);
    }
}

void Link::onFrame(int slot)
{
    restart(silenceTimer_);
    restart(replyTimer_);
    // Only the 12 data bytes after 0xAA 'W' are logged, and they are logged even while frames are
    // paused.
    if (recordFrames_ && measurementLog_.isOpen())
        measurementLog_.write(reinterpret_cast<const char *>(protocol_.slotData(slot)) + 2, 12);
    // While frames are paused the slot is not advanced, so the next frame overwrites the same slot
    // and no frameReceived is sent.
    if (!framesPaused_) {
        Q_EMIT frameReceived(slot);
        protocol_.advanceFrameSlot();
    }
}

void Link::restartReplyTimer() { restart(replyTimer_); }

void Link::noteProgress()
{
    // Dir lines show that the request is moving, so both its TO and its overall limit are pushed
    // back.
    restart(replyTimer_);
    requestLimit_.setRemainingTime(timings_.requestLimitMs);
}

void Link::restartSilenceWatchdog() { restart(silenceTimer_); }
void Link::restartCabinetWatchdog() { restart(cabinetTimer_); }

void Link::requestReopen()
{
    setState(CloseRequested);
}

void Link::changePort(const QString &path, const QString &friendlyName)
{
    exchanges_.run(
        [this, path, friendlyName] {
            setPort(path, friendlyName);
            // A closed port opens on the new path by itself.
            if (!reopenLink() && state_ == Open)
                requestReopen();
        },
        {}, this);
}

bool Link::reopenLink()
{
    if (!isOpen() || state_ != Open)
        return false;
    ui_.setStatus(waitingText);
    // The pump's ticks, run by waitUntil's event processing, close the port and open it again on
    // comPort_.
    setState(CloseRequested);
    // A port that does not come back (unplugged adapter) ends the wait; the
    // pump keeps trying to open it.
    const QDeadlineTimer limit(timings_.reopenLimitMs);
    waitUntil([this, &limit] { return (isOpen() && state_ == Open) || limit.hasExpired(); });
    return isOpen() && state_ == Open;
}

bool Link::waitUntil(const std::function<bool()> &done)
{
    // Polls with event processing and 1 ms sleeps, so timers and the pump keep running during the
    // wait. It gives up once closing() is true and returns false then, even if done was reached.
    while (!done()) {
        if (closing())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (done())
            break;
        QThread::msleep(1);
    }
    return !closing();
}

void Link::waitWhileGsmTalks()
{
    // A module that never falls silent would keep every request waiting.
    const QDeadlineTimer limit(timings_.requestLimitMs);
    waitUntil([this, &limit] { return !gsmTalking_ || limit.hasExpired(); });
}

void Link::write(const QByteArray &encoded)
{
    // Without an open port the bytes are dropped, and the write's own result is not checked.
    if (port_ && port_->isOpen())
        port_->write(encoded);
}

void Link::sendDataBytes(QByteArrayView bytes) { write(wire::dataBytes(bytes)); }
void Link::sendBusBytes(QByteArrayView bytes) { write(wire::busBytes(bytes)); }
void Link::sendPacedBytes(QByteArrayView bytes) { write(wire::pacedBytes(bytes)); }
void Link::sendBusWord(quint16 word) { write(wire::busWord(word)); }
void Link::sendCommand(quint8 code) { write(wire::command(code)); }

void Link::sendArgument(QByteArrayView argument)
{
    // The argument goes out as data bytes followed by its checksum pairs, in one write.
    write(wire::dataBytes(argument) + wire::checksumPairs(argument));
}

bool Link::flushPort()
{
    return port_ && port_->isOpen() && port_->flush();
}

void Link::beginExchange()
{
    waitWhileGsmTalks();
    // The rest of a broken stream must not be taken for this request's reply.
    if (staleLeft_ > 0)
        prepareAttempt();
    // The reply flags and binary mode are cleared before anything is sent, so only answers to this
    // exchange count.
    readRetries_ = 0;
    ack_ = nak_ = false;
    receivingFile_ = false;
    Q_EMIT exchangeStateChanged();
    fileComplete_ = false;
    sendCommand(cmd::Reset);
    flushPort();
    // A GSM wait, bounded by requestLimitMs, comes before each of the two Reset commands.
    waitWhileGsmTalks();
    sendCommand(cmd::Reset);
    flushPort();
}

bool Link::awaitReply()
{
    ui_.setBusy(true);
    waitWhileGsmTalks();
    restart(replyTimer_);
    // Chatter (GSM markers, measurement frames) restarts TO; only the
    // request's own progress moves its overall limit.
    requestLimit_.setRemainingTime(timings_.requestLimitMs);
    // Ends on an ack, a nak, TO lapsing, a completed file or the overall limit; closing also ends
    // it through waitUntil.
    waitUntil([this] { return ack_ || nak_ || !replyTimer_.isActive() || fileComplete_ || limitReached(); });
    if (limitReached() && !ack_ && !nak_ && !fileComplete_)
        replyTimer_.stop();   // ends like a time-out
    // The overall limit is set never to expire outside a request.
    requestLimit_ = QDeadlineTimer(QDeadlineTimer::Forever);
    receivingFile_ = false;
    Q_EMIT exchangeStateChanged();
    fileComplete_ = false;
    // Two Reset commands end every exchange, as two begin it.
    sendCommand(cmd::Reset);
    flushPort();
    sendCommand(cmd::Reset);
    flushPort();
    ui_.setBusy(false);

    bool result = false;
    if (!closing())
        result = (nak_ && !ack_) ? false : replyTimer_.isActive();
    ack_ = nak_ = false;
    return result;
}

bool Link::request(quint8 code, std::optional<QByteArray> argument)
{
    beginExchange();
    if (argument)
        sendArgument(*argument);
    sendCommand(code);
    flushPort();
    return awaitReply();
}

bool Link::cardClick()
{
    return request(cmd::Card);
}
