/*
 * Works out the span of days a batch covers: a plain date range, or the span of a placement read
 * from a cabinet's task file. It also computes the day of incubation of a moment and parses and
 * formats dates in the forms the batch uses. readPlacements lays the task out with the editor's
 * own RecalcTask, keeps the profiles that have stages and valid start and end times, and sorts
 * them by start. placementAt relies on that order.
 */
#include "batch/batchspan.h"

#include "link/cp1251.h"
#include "tasks/cabinettask.h"
#include "tasks/taskdata.h"

#include <algorithm>
#include <utility>

namespace batch {

bool BatchSpan::isValid() const
{
    // A span also needs a valid origin, not only a valid date range with from no later than to.
    return from.isValid() && to.isValid() && from <= to && originDate.isValid();
}

BatchSpan BatchSpan::ofDates(QDate from, QDate to)
{
    // The origin is midnight of the first day, so the first day is day 1.
    return BatchSpan{from, to, from, 0};
}

BatchSpan Placement::span() const
{
    // If the end is at hour 0 on a later day, the last day is the day before. An end at hour 0 on
    // the start's own day keeps that day, so the span is never empty.
    const QDate last = endHour == 0 && endDate > startDate ? endDate.addDays(-1) : endDate;
    return BatchSpan{startDate, last, startDate, startHour};
}

bool readPlacements(const TaskDataFolder &folder, int cabinet, QList<Placement> *placements, QString *error)
{
    placements->clear();
    const textfile::ReadResult read =
        readTaskDataLines(folder.cabinetTaskPath(cabinet), MaxCabinetTaskFileBytes, LineKind::Task);
    // A missing file yields true with the list left empty by the clear above.
    if (read.status == textfile::ReadStatus::Missing)
        return true;
    if (read.status != textfile::ReadStatus::Ok) {
        if (error)
            *error = read.error;
        return false;
    }
    // The editor's own layout, so that the batch sees the hours the editor
    // shows, whatever the file's date fields say.
    tasks::Lines lines = read.lines;
    TLineFields fields;
    const tasks::TaskLayout layout = tasks::RecalcTask(lines, fields);
    for (const tasks::ProfileSpan &p : layout.profiles) {
        if (!p.hasStages || !p.start.isValid() || !p.end.isValid())
            continue;
        TLineFields header;
        ParseTaskHeader(header, lines.at(p.line));
        placements->append(Placement{cp1251::decode(header.Name), p.start.date(), p.start.hour(), p.end.date(),
                                     p.end.hour()});
    }
    // The stable sort keeps the task's own order for placements that start at the same date and
    // hour.
    std::stable_sort(placements->begin(), placements->end(), [](const Placement &a, const Placement &b) {
        return std::pair(a.startDate, a.startHour) < std::pair(b.startDate, b.startHour);
    });
    return true;
}

int placementAt(const QList<Placement> &placements, QDate date)
{
    int found = -1;
    for (int i = 0; i < placements.size(); ++i) {
        // Relies on the list being sorted by start: the first later start ends the search. The
        // result is the last placement that started on or before the date, even if it has already
        // ended.
        if (placements.at(i).startDate > date)
            break;
        found = i;
    }
    return found;
}

int dayOfIncubation(const BatchSpan &span, QDate date, int slot)
{
    // With the origin at hour 12, slot 0 of the next day gives 86400 − 43200 = 43200 seconds,
    // which is day 0 and returns 1. Slot 0 of the origin's own date gives −43200, which floors to
    // −1 and returns 0.
    const qint64 seconds = span.originDate.daysTo(date) * 86400 + qint64(slot) * 10 - qint64(span.originHour) * 3600;
    // Floor division: the hours before the origin belong to day 0.
    const qint64 day = seconds >= 0 ? seconds / 86400 : -((-seconds + 86399) / 86400);
    return int(day + 1);
}

QDate parseDate(const QString &text)
{
    const QString t = text.trimmed();
    const QDate iso = QDate::fromString(t, Qt::ISODate);
    // ISO is tried first, then the dd.MM.yyyy form.
    return iso.isValid() ? iso : QDate::fromString(t, QStringLiteral("dd.MM.yyyy"));
}

QString shortDate(QDate date)
{
    return date.toString(QStringLiteral("dd.MM.yyyy"));
}

}  // namespace batch
