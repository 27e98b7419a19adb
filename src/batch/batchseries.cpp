/*
 * Builds a Batch for one cabinet. loadBatch matches each date of the span to a day file in the
 * cache, reads the days that have a file in parallel with loadDay, and then calls findRuns.
 * loadDay leaves a day as NoFile, marks it Unreadable or NoCabinet, or stores its DaySeries and
 * summary. findRuns reads the built days to collect tolerance runs, alarm runs and named gaps, so
 * it must run only after every day is in place. Batch's accessors turn a slot counted through the
 * whole batch into a day index and a slot within that day.
 */
#include "batch/batchseries.h"

#include "report/summary.h"
#include "report/summarytable.h"
#include "viewer/cachefolder.h"
#include "viewer/statfile.h"
#include "viewer/statname.h"

#include <QFile>
#include <QHash>
#include <utility>
#include <QtConcurrent/QtConcurrentMap>

namespace batch {

QString BatchDay::gapText() const
{
    switch (status) {
    case Status::Present:
        // A Present day can still lack data when its summary has no data slots, so the reason then
        // comes from the summary's coverage rather than from the status.
        return report::coverageWord(summary.coverage());
    case Status::NoFile:
        return QStringLiteral("нет файла");
    case Status::Unreadable:
        return QStringLiteral("файл не читается");
    case Status::NoCabinet:
        return QStringLiteral("нет данных шкафа");
    }
    // Reached only if status holds a value outside the enum's four cases.
    return QString();
}

int Batch::dayIndexOf(QDate date) const
{
    // The offset from the first day is the index: from plus three days gives 3. A date before from
    // gives a negative count, and a date after the last day gives a count of at least days.size();
    // both return -1.
    const qint64 i = span.from.daysTo(date);
    return i >= 0 && i < days.size() ? int(i) : -1;
}

QDate Batch::dateOf(qint64 batchSlot) const
{
    // Integer division picks the day. For a non-negative slot, 8641 is day index 1.
    return span.from.addDays(batchSlot / slotsPerDay);
}

int Batch::dayOfIncubation(qint64 batchSlot) const
{
    // The remainder is the ten-second slot within that day. For example, 8640 + 360 is slot 360 of
    // the second day, one hour past midnight.
    return batch::dayOfIncubation(span, dateOf(batchSlot), int(batchSlot % slotsPerDay));
}

const DaySeries *Batch::seriesAt(qint64 batchSlot) const
{
    // Slots outside [0, slotCount()) have no day.
    if (batchSlot < 0 || batchSlot >= slotCount())
        return nullptr;
    // This is null for every day that is not Present, because only a successful loadDay sets
    // series.
    return days.at(int(batchSlot / slotsPerDay)).series.get();
}

namespace {

// The day files of the cache by their date; where several names give one
// date, the first in the cache's order wins.
QHash<QDate, int> filesByDate(const CacheFolder &cache)
{
    QHash<QDate, int> files;
    for (int i = 0; i < cache.count(); ++i) {
        const QString name = cache.caption(i);
        QDate date;
        // Only names that the stat-name parser accepts and dates are counted. The contains check
        // keeps the first index for a date, so later names with the same date are ignored.
        if (statname::isStatFileName(name) && statname::dateOf(name, &date, nullptr) && !files.contains(date))
            files.insert(date, i);
    }
    return files;
}

// The day's image straight from the page cache where the file can be
// mapped: a batch wants one cabinet's blocks out of the whole file, and
// copying every byte first would cost as much as the rest of the work. The
// cache's files are only ever replaced by renaming, never rewritten in
// place, so a mapping stays valid while the day is built.
bool readImage(QFile &source, StatFile &file)
{
    // A file that cannot be opened makes the day Unreadable.
    if (!source.open(QIODevice::ReadOnly))
        return false;
    const qint64 size = source.size();
    // Empty files and files over StatFile::maxFileSize are not mapped; StatFile::read handles them
    // instead.
    if (size <= 0 || size > StatFile::maxFileSize)
        return file.read(source.fileName());
    if (uchar *mapped = source.map(0, size)) {
        // fromRawData does not copy, so the image points into the mapping, which lives as long as
        // source. In loadDay, file is declared after source and so is destroyed first.
        file.setImage(QByteArray::fromRawData(reinterpret_cast<const char *>(mapped), qsizetype(size)));
        return true;
    }
    // If mapping fails, the file is read the ordinary way.
    return file.read(source.fileName());
}

// Runs on worker threads, each call on its own BatchDay, so the days need no locking between them.
void loadDay(BatchDay &day, const QString &path, int cabinet, const report::Tolerances &tolerances)
{
    QFile source(path);
    StatFile file;
    if (!readImage(source, file)) {
        day.status = BatchDay::Status::Unreadable;
        return;
    }
    // The damaged-record count is kept even when the cabinet turns out to be missing.
    day.damagedRecords = file.damagedRecords();
    if (!file.hasCabinet(cabinet)) {
        day.status = BatchDay::Status::NoCabinet;
        return;
    }
    auto series = std::make_shared<DaySeries>();
    // The series is built and summarised first. It is moved into the day and the status set to
    // Present only at the end, so a day is never Present without both.
    series->build(file, cabinet);
    day.summary = report::summarizeSeries(*series, cabinet, tolerances);
    day.series = std::move(series);
    day.status = BatchDay::Status::Present;
}

// Collects runs of slots for which `side` gives the same non-zero value.
template<typename Side>
QList<ToleranceRun> runsOf(const Batch &b, Side side)
{
    QList<ToleranceRun> runs;
    // open.side is 0 while no run is open.
    ToleranceRun open;
    for (int d = 0; d < b.days.size(); ++d) {
        const DaySeries *s = b.days.at(d).series.get();
        const qint64 base = qint64(d) * slotsPerDay;
        for (int i = 0; i < slotsPerDay; ++i) {
            // A day without a series reads as 0 throughout, so any run ends where such a day
            // begins.
            const int now = s ? side(*s, size_t(i)) : 0;
            // A change of value closes the run at this slot, with the end excluded. If the new
            // value is the opposite side, the next block opens a run at the same slot: +1, +1, -1
            // gives [0,2) on +1 and then a run from 2 on -1.
            if (open.side && now != open.side) {
                open.end = base + i;
                runs.append(open);
                open.side = 0;
            }
            if (now && !open.side) {
                open.first = base + i;
                open.side = now;
            }
        }
    }
    // A run still open after the last slot ends at slotCount().
    if (open.side) {
        open.end = b.slotCount();
        runs.append(open);
    }
    return runs;
}

// The summary's rule: both set points and both readings present.
bool hasData(const DaySeries &s, size_t i)
{
    // A zero in any of the four values means the slot has no data. Such slots give side 0 in
    // findRuns and so break a run.
    return s.tTask[i] != 0 && s.hTask[i] != 0 && s.tMeas[i] != 0 && s.hMeas[i] != 0;
}

// Keeps only the lowest report::alarmBitCount bits. Bits above them never start or extend an alarm
// run.
constexpr unsigned alarmMask = (1u << report::alarmBitCount) - 1;

}  // namespace

void findRuns(Batch &b)
{
    const double tTol = b.tolerances.temperature;
    const double hTol = b.tolerances.humidity;
    // The lambdas capture the tolerance by value, and runsOf calls them for every slot of every
    // day that has a series.
    b.temperatureOut = runsOf(b, [tTol](const DaySeries &s, size_t i) {
        return hasData(s, i) ? report::toleranceSide(s.tMeas[i], s.tTask[i], tTol) : 0;
    });
    b.humidityOut = runsOf(b, [hTol](const DaySeries &s, size_t i) {
        return hasData(s, i) ? report::toleranceSide(s.hMeas[i], s.hTask[i], hTol) : 0;
    });

    b.alarms.clear();
    AlarmRun open;
    bool inRun = false;
    for (int d = 0; d < b.days.size(); ++d) {
        const DaySeries *s = b.days.at(d).series.get();
        const qint64 base = qint64(d) * slotsPerDay;
        for (int i = 0; i < slotsPerDay; ++i) {
            // Unlike tolerance runs, any non-zero set of bits continues the current run, even if
            // the bits change partway through.
            const unsigned bits = s ? s->alarmBits[size_t(i)] & alarmMask : 0;
            if (inRun && !bits) {
                open.end = base + i;
                b.alarms.append(open);
                inRun = false;
            }
            if (bits && !inRun) {
                open = AlarmRun();
                open.first = base + i;
                inRun = true;
            }
            // The run's bits are the OR of every slot in it. Outside a run, bits is 0 here, so
            // nothing is added.
            open.bits |= bits;
        }
    }
    if (inRun) {
        open.end = b.slotCount();
        b.alarms.append(open);
    }

    b.gaps.clear();
    for (int d = 0; d < b.days.size(); ++d) {
        const BatchDay &day = b.days.at(d);
        if (day.hasData())
            continue;
        // A day joins the previous gap only when it directly follows that gap and has the same
        // text as the gap's first day. NoFile on days 3 and 4 followed by NoCabinet on day 5 gives
        // the gaps {3,4} and {5,5}.
        if (!b.gaps.isEmpty() && b.gaps.last().lastDay == d - 1
            && b.days.at(b.gaps.last().firstDay).gapText() == day.gapText()) {
            b.gaps.last().lastDay = d;
            continue;
        }
        b.gaps.append(DayGap{d, d, QString()});
    }
    for (DayGap &g : b.gaps) {
        const QString what = b.days.at(g.firstDay).gapText();
        const QDate first = b.days.at(g.firstDay).date;
        // A one-day gap shows a single date; a longer gap shows the first and last dates around a
        // dash.
        g.text = g.firstDay == g.lastDay
                     ? QStringLiteral("%1: %2").arg(shortDate(first), what)
                     : QStringLiteral("%1 – %2: %3").arg(shortDate(first), shortDate(b.days.at(g.lastDay).date), what);
    }
}

Batch loadBatch(const CacheFolder &cache, int cabinet, const BatchSpan &span, const report::Tolerances &tolerances)
{
    Batch b;
    b.cabinet = cabinet;
    b.span = span;
    b.tolerances = tolerances;
    const int count = span.dayCount();
    const QHash<QDate, int> files = filesByDate(cache);
    QList<QString> paths;
    for (int d = 0; d < count; ++d) {
        // Every date gets a BatchDay, and a date without a file stays NoFile with an empty
        // fileName.
        BatchDay day;
        day.date = span.from.addDays(d);
        const auto it = files.constFind(day.date);
        if (it != files.constEnd())
            day.fileName = cache.caption(*it);
        // paths runs parallel to days and is empty where no file matched.
        paths.append(it != files.constEnd() ? cache.diskPath(*it) : QString());
        b.days.append(day);
    }
    // The days are independent: read them side by side.
    QList<int> withFile;
    for (int d = 0; d < count; ++d)
        if (!paths.at(d).isEmpty())
            withFile.append(d);
    // The pointer is taken after the last append, so the list cannot reallocate while workers
    // write through it. Each worker writes only the element at its own index.
    BatchDay *dayData = b.days.data();
    // blockingMap returns only after every day is loaded, which findRuns needs.
    QtConcurrent::blockingMap(withFile, [&](int d) { loadDay(dayData[d], paths.at(d), cabinet, tolerances); });
    findRuns(b);
    return b;
}

}  // namespace batch
