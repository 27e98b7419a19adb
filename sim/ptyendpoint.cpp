/*
 * Serves a Collector on a pseudo-terminal. open() creates the master, opens and raw-configures its
 * own slave, makes the master non-blocking and sets up read and write notifiers. Input reaches the
 * collector when DeviceEnd calls takeInput, which empties the master. Answers come back through
 * toHost into queue, are held in pending_ up to a cap, and are written by writeMaster. The write
 * notifier resumes writing when the master is writable again. Until open() succeeds, takeInput
 * returns nothing.
 */
#include "ptyendpoint.h"

#include "collector.h"

#include <QTimer>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace {

// Output for a program that is not reading waits here up to this much; beyond
// it, like a line nobody listens to, it is lost.
constexpr qsizetype maxPending = 16384;
// The pause before the read notifier is enabled again after the master reported EIO.
constexpr int eioRetryMs = 100;

}  // namespace

PtyEndpoint::PtyEndpoint(Collector &collector, QObject *parent)
    : QObject(parent), device_(collector, [this] { return takeInput(); })
{
    connect(&device_, &DeviceEnd::toHost, this, &PtyEndpoint::queue);
    // Output is connected from the start. An answer produced before open() reaches writeMaster
    // with master_ at -1, the write fails with an error other than EAGAIN, and the bytes are
    // dropped.
    device_.connectOutput();
}

PtyEndpoint::~PtyEndpoint()
{
    // The notifiers go first, so none watches a descriptor after it is closed.
    readNotifier_.reset();
    writeNotifier_.reset();
    if (slave_ >= 0)
        ::close(slave_);
    if (master_ >= 0)
        ::close(master_);
}

bool PtyEndpoint::fail(const QString &what)
{
    error_ = what + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
    return false;
}

void PtyEndpoint::setLine(const LineTimings &line)
{
    device_.setTimings(line);
    if (readNotifier_)
        readNotifier_->setEnabled(line.devicePollMs <= 0 && !readerResting_);
}

bool PtyEndpoint::open()
{
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0)
        return fail(QStringLiteral("posix_openpt"));
    if (::grantpt(master_) != 0 || ::unlockpt(master_) != 0)
        return fail(QStringLiteral("grantpt/unlockpt"));
    const char *name = ::ptsname(master_);
    if (!name)
        return fail(QStringLiteral("ptsname"));
    slavePath_ = QString::fromLocal8Bit(name);

    slave_ = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (slave_ < 0)
        return fail(QStringLiteral("open ") + slavePath_);
    termios raw{};
    if (::tcgetattr(slave_, &raw) != 0)
        return fail(QStringLiteral("tcgetattr"));
    ::cfmakeraw(&raw);
    // Raw mode turns off echo and character translation on the slave, so bytes pass through
    // unchanged both ways.
    if (::tcsetattr(slave_, TCSANOW, &raw) != 0)
        return fail(QStringLiteral("tcsetattr"));

    const int flags = ::fcntl(master_, F_GETFL);
    // A non-blocking master makes read and write return EAGAIN instead of blocking the event loop;
    // takeInput and writeMaster depend on this.
    if (flags < 0 || ::fcntl(master_, F_SETFL, flags | O_NONBLOCK) != 0)
        return fail(QStringLiteral("fcntl"));

    // Without polls the collector reads as soon as bytes arrive.
    readNotifier_ = std::make_unique<QSocketNotifier>(master_, QSocketNotifier::Read);
    // With polls, DeviceEnd's timer drives the reads instead.
    readNotifier_->setEnabled(device_.timings().devicePollMs <= 0);
    connect(readNotifier_.get(), &QSocketNotifier::activated, &device_, &DeviceEnd::inputArrived);
    writeNotifier_ = std::make_unique<QSocketNotifier>(master_, QSocketNotifier::Write);
    // The write notifier is enabled only while pending_ holds bytes; on a writable master it would
    // otherwise fire without end.
    writeNotifier_->setEnabled(false);
    connect(writeNotifier_.get(), &QSocketNotifier::activated, this, &PtyEndpoint::writeMaster);
    return true;
}

QByteArray PtyEndpoint::takeInput()
{
    QByteArray input;
    if (master_ < 0)
        return input;
    char buffer[4096];
    // Reads until EAGAIN, so one call empties the kernel buffer. With 10000 bytes waiting it reads
    // 4096, 4096 and 1808.
    for (;;) {
        const ssize_t n = ::read(master_, buffer, sizeof buffer);
        if (n > 0) {
            input.append(buffer, n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == EAGAIN)
            return input;
        // EIO: no slave open at the moment. A notifier would report the
        // descriptor readable for ever: look again a little later.
        if (readNotifier_ && readNotifier_->isEnabled()) {
            readNotifier_->setEnabled(false);
            readerResting_ = true;
            // After the pause, the notifier is enabled only if polling is still off under the
            // current timings.
            QTimer::singleShot(eioRetryMs, this, [this] {
                readerResting_ = false;
                readNotifier_->setEnabled(device_.timings().devicePollMs <= 0);
            });
        }
        return input;
    }
}

void PtyEndpoint::queue(const QByteArray &bytes)
{
    // The whole chunk is dropped, not cut. With 16000 bytes pending, a 500-byte chunk is lost and
    // the earlier bytes stay.
    if (pending_.size() + bytes.size() > maxPending)
        return;
    pending_.append(bytes);
    writeMaster();
}

void PtyEndpoint::writeMaster()
{
    while (!pending_.isEmpty()) {
        const ssize_t n = ::write(master_, pending_.constData(), size_t(pending_.size()));
        if (n > 0) {
            // After a partial write, only the bytes that went are removed.
            pending_.remove(0, n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN)
            pending_.clear();  // nobody to deliver to
        // Full: the program is not reading; go on when it is writable again.
        break;
    }
    // The notifier stays on exactly while bytes remain.
    if (writeNotifier_)
        writeNotifier_->setEnabled(!pending_.isEmpty());
}
