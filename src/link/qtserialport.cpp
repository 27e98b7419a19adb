#include "qtserialport.h"

#include <QElapsedTimer>
#include <QThread>

#if defined(Q_OS_WIN)
#include <windows.h>
#else
#include <cerrno>
#include <sys/ioctl.h>
#include <termios.h>
#endif

bool QtSerialPortAdapter::open(const QString &path)
{
    if (path.isEmpty())
        return false;
    port_.setPortName(path);
    return port_.open(QIODevice::ReadWrite);
}

bool QtSerialPortAdapter::configure(qint32 baud)
{
    bool ok = port_.setBaudRate(baud) && port_.setDataBits(QSerialPort::Data8)
              && port_.setParity(QSerialPort::NoParity) && port_.setStopBits(QSerialPort::OneStop)
              && port_.setFlowControl(QSerialPort::NoFlowControl);
    // Holding DTR and RTS off is wanted, but a pseudo-terminal or some adapters
    // refuse the request; that does not make the port unusable.
    port_.setDataTerminalReady(false);
    port_.setRequestToSend(false);
    port_.clearError();
    return ok;
}

qint32 QtSerialPortAdapter::baudRate() const
{
    return port_.baudRate();
}

bool QtSerialPortAdapter::setQueueSizes(qint64 input, qint64)
{
    // QSerialPort buffers input itself; its limit plays the driver queue's part.
    // The output queue size has no counterpart.
    port_.setReadBufferSize(input);
    return true;
}

void QtSerialPortAdapter::setWriteTimeout(int perByteMs, int constantMs)
{
    perByteMs_ = perByteMs;
    constantMs_ = constantMs;
}

void QtSerialPortAdapter::purge()
{
    port_.clear(QSerialPort::AllDirections);
}

void QtSerialPortAdapter::discardInput()
{
    // Never the output side: bytes the driver still holds for the device
    // would be lost.
    port_.clear(QSerialPort::Input);
}

qint64 QtSerialPortAdapter::read(char *buffer, qint64 maxSize)
{
    if (!port_.isOpen())
        return -1;
    const auto err = port_.error();
    // A vanished device shows as a resource or read error (a pseudo-terminal
    // whose other side closed gives a read error).
    if (err == QSerialPort::ResourceError || err == QSerialPort::ReadError || err == QSerialPort::DeviceNotFoundError
        || err == QSerialPort::PermissionError)
        return -1;
    return port_.read(buffer, maxSize);
}

qint64 QtSerialPortAdapter::write(const QByteArray &bytes)
{
    if (!port_.isOpen())
        return -1;
    return port_.write(bytes);
}

bool QtSerialPortAdapter::flush()
{
    if (!port_.isOpen())
        return false;
    QElapsedTimer clock;
    clock.start();
    const qint64 limit = perByteMs_ * port_.bytesToWrite() + constantMs_;
    // First Qt hands its own buffer to the driver ...
    while (port_.bytesToWrite() > 0) {
        const qint64 left = limit - clock.elapsed();
        const bool progressed = left > 0 && port_.waitForBytesWritten(int(left));
        if (!progressed && port_.bytesToWrite() > 0)
            return false;
    }
    // ... then the driver sends it: only then has it left.
    return drainDriver(limit - clock.elapsed());
}

bool QtSerialPortAdapter::drainDriver(qint64 msLeft)
{
#if defined(Q_OS_WIN)
    Q_UNUSED(msLeft);
    // Bounded by the write time-outs of the handle.
    return FlushFileBuffers(port_.handle()) != 0;
#else
    const int fd = port_.handle();
    if (fd < 0)
        return false;
    // tcdrain has no time-out of its own: wait for the driver queue to empty
    // within the write time-out first, so a stalled line cannot hang us.
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        int queued = 0;
        if (::ioctl(fd, TIOCOUTQ, &queued) != 0 || queued <= 0)
            break;
        if (clock.elapsed() >= msLeft)
            return false;
        QThread::usleep(500);
    }
    while (::tcdrain(fd) != 0) {
        if (errno != EINTR)
            return false;
    }
    return true;
#endif
}

void QtSerialPortAdapter::close()
{
    // The last bytes (the collector's return to automatic mode) must leave
    // before the port and its old settings go.
    if (port_.isOpen()) {
        flush();
        port_.close();
    }
    port_.clearError();
}

bool QtSerialPortAdapter::isOpen() const
{
    return port_.isOpen();
}

QString QtSerialPortAdapter::errorText() const
{
    return port_.errorString();
}
