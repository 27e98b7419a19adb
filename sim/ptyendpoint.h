#pragma once
#include "deviceend.h"
#include "linetimings.h"

#include <QByteArray>
#include <QObject>
#include <QSocketNotifier>
#include <QString>
#include <memory>

class Collector;

// Serves a collector on a pseudo-terminal, so that a program opens the slave
// side as its serial port. The endpoint keeps a slave descriptor of its own
// open: the master then never sees end-of-file or EIO while the program closes
// and reopens the port.
//
// The collector reads the master in polls, so what the program wrote waits in
// the kernel's buffer until then, and a purge of output there drops it, as a
// real driver queue would. Its answers leave after a processing delay at the
// line rate. The program's bytes are not slowed to the line rate on their way
// in: a pseudo-terminal has no transmitter, its drain returns at once, and a
// wire modelled behind it would hold bytes that the program was told had left.
class PtyEndpoint : public QObject
{
    Q_OBJECT
public:
    explicit PtyEndpoint(Collector &collector, QObject *parent = nullptr);
    ~PtyEndpoint() override;

    bool open();                            // false with errorText() on failure
    QString slavePath() const { return slavePath_; }
    QString errorText() const { return error_; }
    void setLine(const LineTimings &line);
    // Takes what the program has written so far, as a last poll before the
    // collector is switched off.
    void takeWaitingInput() { device_.poll(); }

private:
    QByteArray takeInput();
    void queue(const QByteArray &bytes);
    void writeMaster();
    bool fail(const QString &what);

    int master_ = -1;
    int slave_ = -1;
    QString slavePath_;
    QString error_;
    QByteArray pending_;
    DeviceEnd device_;
    std::unique_ptr<QSocketNotifier> readNotifier_;
    std::unique_ptr<QSocketNotifier> writeNotifier_;
    bool readerResting_ = false;
};
