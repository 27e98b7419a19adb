#pragma once
#include "deviceend.h"
#include "link/serialport.h"
#include "linetimings.h"
#include "outputpacer.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>

class Collector;

// A serial port wired to a simulated collector in the same process. Paths
// beginning with "sim:" open; the collector outlives the port, so its state
// survives a close and reopen.
//
// Between the two sits a model of the line: what the program writes waits in
// the driver's output queue and leaves at the line rate (a purge of output
// drops what has not left; a flush waits until the queue is empty); the
// collector reads what has reached it in polls and answers after a short
// delay, at the line rate too. Bytes written never reach the collector from
// inside write(). What the collector sends while the port is closed is lost,
// as on a real line. LineTimings::instant() turns the model off.
class SimulatedPort : public QObject, public SerialPort
{
    Q_OBJECT
public:
    explicit SimulatedPort(Collector *collector, const LineTimings &line = {}, QObject *parent = nullptr);
    ~SimulatedPort() override;

    bool open(const QString &path) override;
    bool configure(qint32 baud) override;
    qint32 baudRate() const override { return baud_; }
    bool setQueueSizes(qint64 input, qint64 output) override;
    void setWriteTimeout(int perByteMs, int constantMs) override;
    void purge() override;
    void discardInput() override;
    qint64 read(char *buffer, qint64 maxSize) override;
    qint64 write(const QByteArray &bytes) override;
    bool flush() override;
    void close() override;
    bool isOpen() const override { return open_; }
    QString errorText() const override { return error_; }

    // Test switches.
    void setDisconnected(bool disconnected) { disconnected_ = disconnected; }  // reads fail, opens fail
    void setLine(const LineTimings &line);
    const LineTimings &line() const { return line_; }
    qsizetype queuedForDevice() const { return outgoing_.size() + driverQueue_.pending(); }
    // Everything written has reached the collector (none queued, none on the
    // wire, none waiting for its next poll).
    bool delivered() const { return queuedForDevice() == 0 && atDevice_.isEmpty(); }

private:
    bool unplugged() const;
    void scheduleDelivery();
    void onLeft(const QByteArray &bytes);

    QPointer<Collector> collector_;
    LineTimings line_;
    bool open_ = false;
    bool disconnected_ = false;
    qint32 baud_ = 0;
    int perByteMs_ = 10;
    int constantMs_ = 200;
    QByteArray received_;   // from the collector, not read yet
    QByteArray outgoing_;   // written, not yet in the driver's queue
    bool deliveryPending_ = false;
    OutputPacer driverQueue_;   // the program's side: not yet on the wire
    QByteArray atDevice_;       // off the wire, waiting for the collector's next poll
    DeviceEnd *device_ = nullptr;
    QString error_;
};
