#pragma once
#include "exchangequeue.h"
#include "lineprotocol.h"
#include "serialport.h"
#include "timings.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>

class FileStreamSink;
class OperatorUi;

// Collector command codes.
namespace cmd {
constexpr quint8 Auto = 1, Bridge = 2, Search = 3, Poll = 4, GetTime = 7, Reset = 8, GsmText = 9,
                 OpenCurrent = 10, CreateFile = 11, OpenFile = 13, CloseFile = 14, WriteBlock = 15,
                 ReadFile = 16, Seek = 17, ListDir = 19, DeleteFile = 20, Card = 21,
                 TempControlOff = 22, TempControlOn = 23;
}

// The one link to the collector in a process: the port and its state, the
// pump that reads it, the line protocol, the reply flags and the watchdogs.
// Everything runs on the thread that owns it; a wait processes events, so the
// reply to a request is received by pump ticks inside the wait that expects it.
class Link : public QObject
{
    Q_OBJECT
public:
    enum State { Closed = 0, Open = 1, CloseRequested = 5 };
    static constexpr qint32 baudRate = 460800;
    static constexpr qint64 readChunk = 4096;

    Link(PortFactory factory, OperatorUi &ui, LinkTimings timings = {}, QObject *parent = nullptr);
    ~Link() override;

    const LinkTimings &timings() const { return timings_; }
    // Who may talk to the collector now: every exchange runs through it.
    ExchangeQueue &exchanges() { return exchanges_; }
    OperatorUi &ui() { return ui_; }

    // comPort / comFriendly
    void setPort(const QString &path, const QString &friendlyName);
    QString portPath() const { return comPort_; }
    QString portName() const { return comFriendly_; }
    void setMeasurementLogPath(const QString &path) { logPath_ = path; }

    // The pump: one tick every 10 ms on this thread; ticks never queue up.
    void startPump();
    void stopPump();
    bool pumpRunning() const { return pump_.isActive(); }
    void tick();

    State state() const { return state_; }
    bool isOpen() const { return port_ && port_->isOpen(); }
    void requestReopen();            // state 5 without waiting
    // The port dialog's choice: the link moves to it in its turn, once the
    // exchange that runs has ended, never under it.
    void changePort(const QString &path, const QString &friendlyName);
    bool reopenLink();               // state 5 and wait until open again, within its limit
    void setOpenSuspended(bool suspended) { openSuspended_ = suspended; }  // port dialog showing
    void setPortHeld(bool held) { portHeld_ = held; }
    bool portHeld() const { return portHeld_; }
    SerialPort *port() { return port_.get(); }   // for exchanges that hold the port

    // The collector's return to automatic mode ("Авто"): the collector's bus
    // word, then cmdAuto. When it cannot be delivered (the port is dead) it is
    // owed: the next successful open (or read, when the port comes back by
    // itself) sends it first and logs that.
    void sendAutoMode();
    bool autoModeOwed() const { return autoModeOwed_; }

    // What remains of a broken file stream (at most `bytes`) is dropped as it
    // arrives, until it has passed or the line has been quiet for a moment,
    // so that none of it is read as a reply.
    void discardStream(qint64 bytes);
    bool discardingStream() const { return staleLeft_ > 0; }
    // Before an attempt: waits (within the reply time-out) until a broken
    // stream has passed, then starts with an empty line and no GSM talk.
    void prepareAttempt();

    // Ends every wait; set when the program is closing.
    void setClosing();
    bool closing() const;

    // Send operations. Writes are not checked: a request sent into a closed
    // port ends in its time-out.
    void sendDataBytes(QByteArrayView bytes);
    void sendBusBytes(QByteArrayView bytes);
    void sendPacedBytes(QByteArrayView bytes);
    void sendBusWord(quint16 word);
    void sendCommand(quint8 code);
    void sendArgument(QByteArrayView argument);   // the bytes, then their crc16 low byte first
    bool flushPort();

    // Request discipline.
    void beginExchange();
    bool awaitReply();
    // beginExchange, the optional argument, the command, flush, awaitReply.
    bool request(quint8 code, std::optional<QByteArray> argument = std::nullopt);
    bool cardClick();

    // Processes events until `done` holds or the program closes; false when closing.
    bool waitUntil(const std::function<bool()> &done);
    void waitWhileGsmTalks();

    // Reply and transfer state shared with the file transfer.
    bool ackFlag() const { return ack_; }
    bool nakFlag() const { return nak_; }
    void clearReplyFlags() { ack_ = nak_ = false; }
    void setFileComplete() { fileComplete_ = true; }
    bool receivingFile() const { return receivingFile_; }
    void setFileSink(FileStreamSink *sink) { sink_ = sink; }
    int &readRetries() { return readRetries_; }

    // Timers other parts restart.
    void restartReplyTimer();
    // The pending request moved on (a checkpoint of its stream, a line of its
    // listing): TO restarts and so does the request's overall limit.
    void noteProgress();
    bool replyTimerRunning() const { return replyTimer_.isActive(); }
    void restartSilenceWatchdog();
    void restartCabinetWatchdog();

    // GSM activity panel `gw`.
    bool gsmTalking() const { return gsmTalking_; }
    void hideGsmPanel();             // gwClick

    QString deviceTime() const { return deviceTime_; }
    void clearDeviceTime() { deviceTime_.clear(); }

    // Measurement frames.
    const LineProtocol &protocol() const { return protocol_; }
    void setRecordingFrames(bool on) { recordFrames_ = on; }   // `wr`
    void setFrameDisplayPaused(bool paused) { framesPaused_ = paused; }

    // Bytes as they came from the port, for tests and the fuzzer.
    void processChunk(const char *data, qsizetype size);

Q_SIGNALS:
    void stateChanged(int state);
    void portOpened();                         // startDir, measurement average reset
    void exchangeStateChanged();               // file buttons depend on it
    void gsmTalkingChanged(bool talking);      // show or hide `gw`
    void dirLine(const QString &entry);        // text after "%DIR:"; empty: the list is empty
    void zevLine(const QByteArray &line);      // the whole "%ZEV: " line
    void boxLine(const QByteArray &text);      // the line from its blank on: " n,v"
    void cabinetReportsLost();                 // gtxr expired
    void timeReported(const QString &text);    // a "%TIME:" line with a time
    void noTimeReported();                     // "%NOTIME"
    void cardCaption(const QString &caption);  // "%CARD:"
    void ruleCaption(const QString &caption);  // "%RULE:"
    void terminalLine(const QString &line);    // anything no token claims
    void frameReceived(int slot);

private:
    class Dispatch;
    friend class Dispatch;

    void openPort();
    void readPort();
    void closePort();
    void setState(State s);
    bool dispatchLine(const QByteArray &line);
    void onGsmMarker(bool talking);
    void onFrame(int slot);
    void write(const QByteArray &encoded);
    bool limitReached() const { return requestLimit_.hasExpired(); }
    void resetReception();
    void deliverOwedAutoMode();

    PortFactory factory_;
    OperatorUi &ui_;
    LinkTimings timings_;
    std::unique_ptr<SerialPort> port_;
    QString comPort_;
    QString comFriendly_;
    QString logPath_ = QStringLiteral("incubator.bin");
    QFile measurementLog_;
    State state_ = Closed;
    bool portHeld_ = false;
    bool openSuspended_ = false;
    bool closing_ = false;
    bool inTick_ = false;

    LineProtocol protocol_;
    std::unique_ptr<Dispatch> dispatch_;
    FileStreamSink *sink_ = nullptr;
    bool receivingFile_ = false;
    bool ack_ = false;
    bool nak_ = false;
    bool fileComplete_ = false;
    int readRetries_ = 0;
    bool gsmTalking_ = false;
    bool recordFrames_ = false;
    bool framesPaused_ = false;
    bool autoModeOwed_ = false;
    qint64 staleLeft_ = 0;
    QElapsedTimer staleQuiet_;   // since the last stale byte
    QString deviceTime_;

    ExchangeQueue exchanges_;
    QDeadlineTimer requestLimit_{QDeadlineTimer::Forever};
    QTimer pump_;
    QTimer replyTimer_;        // TO
    QTimer silenceTimer_;      // comTO
    QTimer gsmTimer_;          // gt
    QTimer cabinetTimer_;      // gtxr
    char readBuffer_[readChunk];
};
