#pragma once
#include <QDeadlineTimer>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <fcntl.h>
#include <unistd.h>

#ifndef COLLECTOR_SIM_PATH
#error "simprocess.h needs COLLECTOR_SIM_PATH, the built collector-sim, defined by CMake"
#endif

// collector-sim as a child process. It serves a simulated collector on a
// pseudo-terminal and prints that terminal's path as its first line. The
// process is stopped however the test ends, so no simulator outlives it.
//
// The test keeps a descriptor of that terminal open for as long as this
// object lives. The kernel then cannot give the terminal's number to another
// process when the simulator exits: opening the path again fails instead of
// reaching some other test's terminal.
class SimProcess
{
public:
    explicit SimProcess(const QStringList &arguments)
    {
        // Only stdout carries the path; a warning on stderr must not be read as one.
        process_.setProcessChannelMode(QProcess::SeparateChannels);
        process_.start(QStringLiteral(COLLECTOR_SIM_PATH), arguments);
    }

    ~SimProcess()
    {
        stop();
        if (pin_ >= 0)
            ::close(pin_);
    }

    SimProcess(const SimProcess &) = delete;
    SimProcess &operator=(const SimProcess &) = delete;

    // The terminal to open; empty when the simulator never started, died or
    // stayed silent. Slow sanitizer builds need the long deadline.
    QString path()
    {
        if (!path_.isEmpty())
            return path_;
        const QDeadlineTimer deadline(20000);
        while (!process_.canReadLine() && !deadline.hasExpired() && process_.state() != QProcess::NotRunning)
            process_.waitForReadyRead(500);
        path_ = QString::fromLocal8Bit(process_.readLine()).trimmed();
        if (!path_.isEmpty())
            pin_ = ::open(path_.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        return path_;
    }

    // Whether the simulator still serves its terminal.
    bool running() const { return process_.state() == QProcess::Running; }

    // SIGTERM first so the simulator can release its terminal; killed if it
    // ignores that.
    void stop()
    {
        if (process_.state() == QProcess::NotRunning)
            return;
        process_.terminate();
        if (!process_.waitForFinished(10000))
            process_.kill();
        process_.waitForFinished(10000);
    }

    QProcess &process() { return process_; }

private:
    QProcess process_;
    QString path_;
    int pin_ = -1;
};
