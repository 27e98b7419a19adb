/*
 * Wraps a SimulatedPort built over the given collector and line timings and passes every
 * SerialPort call straight to it, except that write first appends the bytes to a shared buffer.
 * The buffer is shared so the test can still read it after the link has taken the port. Because
 * the append comes before the forwarded write, bytes are recorded even when the simulated line
 * drops or refuses them.
 */
#pragma once
#include "link/serialport.h"
#include "sim/simulatedport.h"

#include <QByteArray>
#include <memory>

// A simulated port that also keeps every byte the program tried to write,
// even into a dead line.
class RecordingPort : public SerialPort
{
public:
    RecordingPort(Collector *collector, std::shared_ptr<QByteArray> written, const LineTimings &line = {})
        : port_(collector, line), written_(std::move(written))
    {
    }

    bool open(const QString &path) override { return port_.open(path); }
    bool configure(qint32 baud) override { return port_.configure(baud); }
    qint32 baudRate() const override { return port_.baudRate(); }
    bool setQueueSizes(qint64 input, qint64 output) override { return port_.setQueueSizes(input, output); }
    void setWriteTimeout(int perByteMs, int constantMs) override { port_.setWriteTimeout(perByteMs, constantMs); }
    void purge() override { port_.purge(); }
    void discardInput() override { port_.discardInput(); }
    qint64 read(char *buffer, qint64 maxSize) override { return port_.read(buffer, maxSize); }
    qint64 write(const QByteArray &bytes) override
    {
        written_->append(bytes);
        // Returns whatever the simulated port reports, so a short or failed write looks the same
        // to the link as it would without recording.
        return port_.write(bytes);
    }
    bool flush() override { return port_.flush(); }
    void close() override { port_.close(); }
    bool isOpen() const override { return port_.isOpen(); }
    QString errorText() const override { return port_.errorText(); }

    // Lets a test look at the simulated port's own state, which the SerialPort interface does not
    // expose.
    const SimulatedPort &simulated() const { return port_; }

private:
    SimulatedPort port_;
    std::shared_ptr<QByteArray> written_;
};
