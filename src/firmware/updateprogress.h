#pragma once
#include <QList>
#include <QtGlobal>

#include "bootkernel.h"

// How far an update has come, for a person watching: blocks done of all,
// retries so far, and the time still to go.
struct UpdateProgress
{
    int blocksDone = 0;
    int blocksTotal = 0;
    int retries = 0;
    qint64 remainingMs = 0;
};

// The time still to go is the ideal time of the blocks left (their bytes on
// the line and the pauses after them), stretched by how much longer than
// ideal the blocks done so far took.
class ProgressEstimate
{
public:
    ProgressEstimate() = default;
    ProgressEstimate(QList<qint64> idealBlockMs, qint64 nowMs);

    void blockDone() { ++done_; }
    void retry() { ++retries_; }
    UpdateProgress at(qint64 nowMs) const;

private:
    QList<qint64> ideal_;
    qint64 startMs_ = 0;
    int done_ = 0;
    int retries_ = 0;
};

// Ideal times of single blocks at 460800 bps: a cabinet block travels paced
// (ten bytes on the line per byte) and is followed by its pause; a collector
// block travels plain and its answer is one byte.
qint64 idealCabinetBlockMs(CabinetBlockKind kind);
qint64 idealCollectorBlockMs();
