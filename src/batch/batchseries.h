#pragma once
#include "batch/batchspan.h"
#include "report/cabinetsummary.h"
#include "report/tolerances.h"
#include "viewer/dayseries.h"

#include <QDate>
#include <QList>
#include <QString>
#include <memory>

class CacheFolder;

// One cabinet across consecutive day files: each day's model as the day
// viewer builds it and the day's summary, with the runs that matter for the
// whole batch. Slots are counted through the batch: slot s of day d is
// d * 8640 + s, so a run may go on across midnight.
namespace batch {

constexpr int slotsPerDay = statformat::slotsPerDay;

struct BatchDay
{
    enum class Status {
        Present,      // the file has the cabinet
        NoFile,       // no day file in the cache
        Unreadable,   // the file could not be read whole
        NoCabinet,    // the file has no record of this cabinet
    };

    QDate date;
    Status status = Status::NoFile;
    QString fileName;   // as listed in the cache; empty without a file
    std::shared_ptr<const DaySeries> series;   // only when Present
    report::CabinetSummary summary;            // only when Present
    int damagedRecords = 0;

    bool present() const { return status == Status::Present; }
    // A day of the cabinet's file with at least one slot of data.
    bool hasData() const { return present() && summary.dataSlots > 0; }
    // What the chart and the report write over a day without data: why
    // there is no file or no cabinet, or what the cabinet's day lacked.
    QString gapText() const;
};

// A run of batch slots [first, end).
struct SlotRun
{
    qint64 first = 0;
    qint64 end = 0;
    bool operator==(const SlotRun &) const = default;
};

// A run of slots out of tolerance on one side.
struct ToleranceRun : SlotRun
{
    int side = 0;   // +1 above, -1 below
};

// A run of slots with an alarm bit set; bits = every bit seen in the run.
struct AlarmRun : SlotRun
{
    unsigned bits = 0;
};

// Consecutive days without the cabinet's data, named once.
struct DayGap
{
    int firstDay = 0;   // index into days
    int lastDay = 0;
    QString text;
};

class Batch
{
public:
    int cabinet = 0;
    QString label;   // the placement's name, when the batch is one
    BatchSpan span;
    report::Tolerances tolerances;
    QList<BatchDay> days;              // one per date from span.from to span.to
    QList<ToleranceRun> temperatureOut;
    QList<ToleranceRun> humidityOut;
    QList<AlarmRun> alarms;
    QList<DayGap> gaps;

    qint64 slotCount() const { return qint64(days.size()) * slotsPerDay; }
    int dayIndexOf(QDate date) const;   // -1 outside the batch
    QDate dateOf(qint64 batchSlot) const;
    int dayOfIncubation(qint64 batchSlot) const;

    // The slot's values; nullptr for a slot of a day without data.
    const DaySeries *seriesAt(qint64 batchSlot) const;
};

// Day files of the cabinet from the cache for every date of the span. Files
// are read one at a time per thread and let go as soon as the day's model is
// built, so a long batch never holds more than a few day images.
Batch loadBatch(const CacheFolder &cache, int cabinet, const BatchSpan &span, const report::Tolerances &tolerances);

// The runs and gaps from the days already in place (loadBatch calls it).
void findRuns(Batch &batch);

}  // namespace batch
