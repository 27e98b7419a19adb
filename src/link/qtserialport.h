/*
 * Adapts QSerialPort to the link's SerialPort interface; flush waits for Qt's buffer, then the
 * driver's queue, within one budget of perByteMs_ per pending byte plus constantMs_.
 */
#pragma once
#include "serialport.h"

#include <QSerialPort>

// The real serial port.
class QtSerialPortAdapter : public SerialPort
{
public:
    bool open(const QString &path) override;
    bool configure(qint32 baud) override;
    qint32 baudRate() const override;
    bool setQueueSizes(qint64 input, qint64 output) override;
    void setWriteTimeout(int perByteMs, int constantMs) override;
    void purge() override;
    void discardInput() override;
    qint64 read(char *buffer, qint64 maxSize) override;
    qint64 write(const QByteArray &bytes) override;
    bool flush() override;
    void close() override;
    bool isOpen() const override;
    QString errorText() const override;

private:
    bool drainDriver(qint64 msLeft);

    QSerialPort port_;
    // With these defaults, 100 pending bytes give flush 1200 ms.
    int perByteMs_ = 10;
    int constantMs_ = 200;
};
