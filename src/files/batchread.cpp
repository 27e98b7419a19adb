/*
 * Reads a list of card entries one after another through the file transfer, keeping
 * `BatchProgress`, the operator's gauge and the result in step. `start` queues an exchange. Each
 * `readNext` sets the transfer flags for one file, reads it, restores the flags and records the
 * outcome. Then either it queues the next exchange or, in one-exchange mode, the loop in
 * `queueNext` calls it again. `finish` runs once and emits `finished`.
 */
#include "batchread.h"

#include "link/filetransfer.h"
#include "link/link.h"
#include "link/operatorui.h"

namespace {

// Example: a link at 115200 baud carries 11520 bytes a second.
constexpr int lineRate = Link::baudRate / 10;   // 8N1: ten bits a byte

}  // namespace

BatchRead::BatchRead(Link &link, FileTransfer &transfer, OperatorUi &ui, QObject *parent)
    : QObject(parent), link_(link), transfer_(transfer), ui_(ui)
{
    steady_.start();
    clock_ = [this] { return steady_.elapsed(); };
    connect(&transfer_, &FileTransfer::progressed, this, [this](quint64 offset) {
        if (!running_)
            return;
        // Percent and whole seconds left are taken before the update so the gauge is touched only
        // when either changes.
        const int before = progress_.percent();
        const qint64 secondBefore = progress_.msLeft() / 1000;
        progress_.fileProgress(offset, now());
        Q_EMIT progressChanged();
        // The gauge follows whole percents and seconds, not every chunk.
        if (progress_.percent() != before || progress_.msLeft() / 1000 != secondBefore)
            ui_.setProgress(progress_.percent(), progress_.text());
    });
}

bool BatchRead::start(const QList<CardEntry> &entries)
{
    if (running_ || entries.isEmpty())
        return false;
    entries_ = entries;
    next_ = 0;
    result_ = {};
    stopping_ = false;
    running_ = true;
    QList<BatchProgress::File> files;
    for (const CardEntry &e : entries)
        files.append({e.name, e.listedSize().value_or(0)});
    progress_.start(files, now(), lineRate);
    Q_EMIT started();
    queueNext();
    return true;
}

void BatchRead::abort()
{
    if (!running_)
        return;
    // The result is marked aborted now; the batch itself ends when the stopped read returns and
    // `readNext` sees `stopping_`.
    stopping_ = true;
    result_.aborted = true;
    transfer_.abort();
}

void BatchRead::queueNext()
{
    // Each file waits its turn behind whatever asked meanwhile; or the whole
    // batch is one long exchange, and the controls that would start another
    // are off until it ends. An unattended run leaves them on: the operator's
    // work goes between its files.
    link_.exchanges().run(
        [this] {
            // In one-exchange mode this loops through every file in one exchange; otherwise one
            // file is read and `readNext` queues the next exchange.
            while (readNext() && oneExchange_) {
            }
        },
        {}, this, oneExchange_ ? ExchangeQueue::Span::Long : ExchangeQueue::Span::Short);
}

bool BatchRead::readNext()
{
    // Checked before each file, so an abort, closing link or end of the list ends the batch
    // without another read.
    if (stopping_ || link_.closing() || next_ >= entries_.size()) {
        finish();
        return false;
    }
    const int index = next_++;
    const CardEntry &entry = entries_.at(index);
    const std::optional<quint64> listed = entry.listedSize();
    // A file with a verified part continues from its offset, which the progress counts as already
    // done.
    const quint32 from = transfer_.resumeOffset(entry.name, listed);
    progress_.fileStarted(index, from, now());
    ui_.setProgress(progress_.percent(), progress_.text());
    Q_EMIT progressChanged();

    transfer_.setShowProgress(false);
    // A refused name is reported only when a person reads a single file; the transfer's flags are
    // restored right after the read because the transfer is shared.
    transfer_.setShowRefusals(!unattended_ && entries_.size() == 1);
    transfer_.setAskOnFailure(!unattended_);
    const bool whole = transfer_.readDeviceFile(entry.name, from, listed);
    transfer_.setShowProgress(true);
    transfer_.setShowRefusals(true);
    transfer_.setAskOnFailure(true);

    progress_.fileFinished(now());
    Q_EMIT progressChanged();
    if (whole) {
        result_.read << entry.name;
    } else {
        // Closing and Aborted stop the batch without a failure entry; the abort's reason goes to
        // `abortText` instead.
        switch (transfer_.lastOutcome()) {
        case FileTransfer::Outcome::Closing:
            result_.closing = true;
            stopping_ = true;
            break;
        case FileTransfer::Outcome::Aborted:
            result_.aborted = true;
            result_.abortText = QStringLiteral("%1: %2").arg(entry.name, transfer_.lastProblem());
            stopping_ = true;
            break;
        case FileTransfer::Outcome::Declined:
            result_.declined = true;
            // Unattended, a file that keeps failing does not hold up the others.
            stopping_ = !unattended_ && !keepGoing_;
            [[fallthrough]];
        default:
            // Carriage returns become spaces so each failure stays on one line.
            result_.failures << QStringLiteral("%1: %2").arg(entry.name, transfer_.lastProblem())
                                    .replace(QLatin1Char('\r'), QLatin1Char(' '));
            break;
        }
    }
    Q_EMIT fileRead(entry.name, whole);
    if (stopping_ || next_ >= entries_.size()) {
        finish();
        return false;
    }
    if (!oneExchange_)
        queueNext();
    return true;
}

void BatchRead::finish()
{
    // Guards against a second call, for example when `abort` and the end of the list meet.
    if (!running_)
        return;
    running_ = false;
    // Clears the operator's gauge.
    ui_.setProgress(0, QString());
    Q_EMIT finished();
}
