/*
 * Turns SIGTERM and SIGINT into a call on the event loop: the handler only writes one byte into a
 * socket pair, and a socket notifier owned by `owner` reads that byte and calls `stop`. The pair
 * is made on the first call and kept for the process.
 */
#include "stopsignals.h"

#ifdef Q_OS_UNIX
#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Read end at index 0, write end at index 1; -1 until the socket pair exists.
int signalPipe[2] = {-1, -1};

void onSignal(int)
{
    // Runs inside the signal handler, so it does nothing but write one byte; the result is ignored
    // because nothing can be done about a failed write here.
    const char c = 1;
    [[maybe_unused]] auto n = ::write(signalPipe[1], &c, 1);
}

}  // namespace

bool stopOnSignals(QObject *owner, std::function<void()> stop)
{
    // A second call reuses the existing pair instead of making another.
    if (signalPipe[0] < 0 && ::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0)
        return false;
    auto *notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, owner);
    QObject::connect(notifier, &QSocketNotifier::activated, owner, [stop = std::move(stop)] {
        char c;
        // Takes one byte for each activation, so the notifier stops firing once every signal's
        // byte has been read.
        [[maybe_unused]] auto n = ::read(signalPipe[0], &c, 1);
        stop();
    });
    struct sigaction action{};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART lets system calls interrupted by the signal resume instead of failing.
    action.sa_flags = SA_RESTART;
    return ::sigaction(SIGTERM, &action, nullptr) == 0 && ::sigaction(SIGINT, &action, nullptr) == 0;
}

#else

bool stopOnSignals(QObject *, std::function<void()>)
{
    return true;
}

#endif
