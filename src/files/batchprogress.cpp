/*
 * Tracks byte counts for a batch: `start` takes the listed sizes, then each file moves through
 * `fileStarted`, `fileProgress` and `fileFinished`. Bytes of finished files and of the current
 * file add up to the done count. Bytes resumed from parts count as done but are left out of the
 * measured rate.
 */
#include "batchprogress.h"

#include "sizetext.h"

#include <cmath>

double BatchProgress::dataRate(int lineRate)
{
    // Example: a line rate of 11520 gives 11520 × 16384 / 16386 ≈ 11518.6 data bytes per second.
    return double(lineRate) * 16384.0 / 16386.0;
}

void BatchProgress::start(const QList<File> &files, qint64 nowMs, int lineRate)
{
    files_ = files;
    index_ = -1;
    currentFinished_ = true;
    finishedBytes_ = currentBytes_ = skippedBytes_ = 0;
    startMs_ = nowMs_ = nowMs;
    lineDataRate_ = dataRate(lineRate);
}

QString BatchProgress::fileName() const
{
    return index_ >= 0 && index_ < files_.size() ? files_[index_].name : QString();
}

void BatchProgress::fileStarted(int index, quint64 resumedFrom, qint64 nowMs)
{
    // Starting a new file first closes the previous one, so its bytes move into the finished
    // total.
    if (!currentFinished_)
        fileFinished(nowMs);
    if (index < 0 || index >= files_.size())
        return;
    index_ = index;
    currentFinished_ = false;
    currentBytes_ = resumedFrom;
    skippedBytes_ += resumedFrom;
    nowMs_ = nowMs;
}

void BatchProgress::fileProgress(quint64 offset, qint64 nowMs)
{
    if (currentFinished_)
        return;
    currentBytes_ = qMax(currentBytes_, offset);
    // A file that grew since it was listed counts with what arrives.
    files_[index_].size = qMax(files_[index_].size, currentBytes_);
    nowMs_ = nowMs;
}

void BatchProgress::fileFinished(qint64 nowMs)
{
    if (currentFinished_)
        return;
    // What did not come (a failed read) is no longer to be waited for.
    files_[index_].size = currentBytes_;
    finishedBytes_ += currentBytes_;
    currentBytes_ = 0;
    currentFinished_ = true;
    nowMs_ = nowMs;
}

quint64 BatchProgress::bytesTotal() const
{
    quint64 total = 0;
    for (const File &f : files_)
        total += f.size;
    return total;
}

quint64 BatchProgress::bytesDone() const
{
    return finishedBytes_ + currentBytes_;
}

double BatchProgress::rate() const
{
    const qint64 elapsed = nowMs_ - startMs_;
    // Resumed bytes are left out. Example: 100,000 resumed, 150,000 done after 2000 ms gives
    // 50,000 carried, past both thresholds, so 25,000 B/s.
    const quint64 carried = bytesDone() - qMin(bytesDone(), skippedBytes_);
    if (elapsed >= settleMs && carried >= settleBytes)
        return double(carried) * 1000.0 / double(elapsed);
    return lineDataRate_;
}

qint64 BatchProgress::msLeft() const
{
    const quint64 total = bytesTotal();
    const quint64 done = bytesDone();
    const double r = rate();
    // Nothing left or no rate gives 0 instead of dividing. Example: total 1,000,000, done 150,000
    // at 25,000 B/s gives 34,000 ms.
    if (done >= total || r <= 0)
        return 0;
    return qint64(std::llround(double(total - done) * 1000.0 / r));
}

int BatchProgress::percent() const
{
    const quint64 total = bytesTotal();
    // With no known sizes this shows 0%, and it never goes past 100.
    return total == 0 ? 0 : int(qMin<quint64>(100, bytesDone() * 100 / total));
}

QString BatchProgress::text() const
{
    return QStringLiteral("Файл %1 из %2: %3, %4 из %5, %6/с, осталось %7")
        .arg(fileNumber())
        .arg(fileCount())
        .arg(fileName(), sizetext::bytes(bytesDone()), sizetext::bytes(bytesTotal()),
             sizetext::bytes(quint64(rate())), sizetext::duration(msLeft()));
}
