/*
 * Turns the ideal time of each block into a progress report for the person watching. The caller
 * builds a ProgressEstimate from the per-block times, calls blockDone() and retry() as blocks
 * finish or are repeated, and asks at() for the time left.
 */
#include "updateprogress.h"

#include "imagelayout.h"
#include "kernelprotocol.h"
#include "link/wire.h"

#include <numeric>

namespace {

constexpr double lineBytesPerMs = 46080.0 / 1000.0;   // 460800 bps, 8N1
constexpr int pacedBytesPerByte = wire::pacingByteCount + 2;

// Rounds to the nearest millisecond: 100 bytes at 46.08 bytes per ms is 2.17 ms, which gives 2.
qint64 lineMs(qint64 bytes) { return qint64(double(bytes) / lineBytesPerMs + 0.5); }

}  // namespace

ProgressEstimate::ProgressEstimate(QList<qint64> idealBlockMs, qint64 nowMs)
    : ideal_(std::move(idealBlockMs)), startMs_(nowMs)
{
}

UpdateProgress ProgressEstimate::at(qint64 nowMs) const
{
    // done_ is clamped to the block count, so extra blockDone() calls leave nothing left rather
    // than running past the list.
    const auto doneEnd = ideal_.cbegin() + qMin(done_, int(ideal_.size()));
    const qint64 idealDone = std::accumulate(ideal_.cbegin(), doneEnd, qint64(0));
    const qint64 idealLeft = std::accumulate(doneEnd, ideal_.cend(), qint64(0));
    // Before any block is done there is no measure, so the ideal is used unscaled. For example,
    // two 100 ms blocks done in 300 ms give a stretch of 1.5.
    const double stretch = idealDone > 0 ? double(nowMs - startMs_) / double(idealDone) : 1.0;
    return {done_, int(ideal_.size()), retries_, qint64(double(idealLeft) * qMax(stretch, 0.0))};
}

qint64 idealCabinetBlockMs(CabinetBlockKind kind)
{
    using namespace bootkernel;
    const bool indicator = kind == CabinetBlockKind::Indicator;
    const qint64 command = indicator ? indicatorBlockCommand().size() : mainBlockCommand().size();
    return lineMs((command + imagelayout::blockSize) * pacedBytesPerByte)
           + (indicator ? indicatorBlockPauseMs : mainBlockPauseMs);
}

qint64 idealCollectorBlockMs()
{
    return lineMs(1 + imagelayout::blockSize + 1);
}
