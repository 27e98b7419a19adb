#pragma once
#include "linetimings.h"
#include "outputpacer.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <functional>

class Collector;

// The collector's end of a serial line. It reads its receiver in polls, as a
// busy device does, hands what it found to the collector, and sends the
// collector's output after a processing delay at the line rate. Where the
// received bytes wait until a poll is the owner's business (a port's model
// of the wire, or a pseudo-terminal's kernel buffer): the owner gives the
// function that takes them.
class DeviceEnd : public QObject
{
    Q_OBJECT
public:
    using TakeInput = std::function<QByteArray()>;

    DeviceEnd(Collector &collector, TakeInput takeInput, QObject *parent = nullptr);

    void setTimings(const LineTimings &timings);
    const LineTimings &timings() const { return timings_; }

    // Bytes have reached the receiver: with no poll interval they are read now.
    void inputArrived();
    // Reads whatever has reached the receiver now, poll or not.
    void poll();
    // Starts and stops passing the collector's output to the host.
    void connectOutput();
    void disconnectOutput();
    // The device's output still on its way, lost (the line is gone).
    void dropOutput();

signals:
    void toHost(const QByteArray &bytes);   // bytes as they come off the line

private:
    void answer(const QByteArray &bytes);
    void releaseDue();

    struct Pending
    {
        qint64 dueMs;
        QByteArray bytes;
    };

    QPointer<Collector> collector_;
    TakeInput takeInput_;
    LineTimings timings_;
    QTimer pollTimer_;
    QTimer delayTimer_;
    QElapsedTimer clock_;
    QList<Pending> delayed_;
    OutputPacer pacer_;
    QMetaObject::Connection output_;
};
