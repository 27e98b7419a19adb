/*
 * Keeps a cabinet task's text lines and their time layout in step. The edit operations change
 * lines through the linecodec parse and format calls, and they mark a profile header with "*" when
 * its library copy is altered; RecalcTask then rewrites every line's start and end and builds the
 * view rows. Every call reuses the caller's one TLineFields record, so fields that a parse does
 * not reach carry over from the line handled before. Edits that write library-format stages leave
 * the dates to the next RecalcTask.
 */
#include "cabinettask.h"

#include "tasks/stagecheck.h"

#include "tasks/profilelibrary.h"

namespace tasks {

namespace {

bool inside(const CalendarHour &t, const ProfileSpan &p)
{
    // Both bounds are inclusive, so an hour equal to a profile's end counts as inside that
    // profile.
    return p.start <= t && t <= p.end;
}

TaskRow stageRow(const TLineFields &f)
{
    TaskRow row;
    row.interval = formatPeriod(f.Days, f.Hours);
    row.setpoint = formatSetpoint(f.Temperature, f.Humidity);
    row.setpointProblem = setpointProblem(f.Temperature, f.Humidity);
    row.start = formatDateHour(f.StartDay, f.StartMonth, f.StartYear, f.StartHour);
    row.end = formatDateHour(f.EndDay, f.EndMonth, f.EndYear, f.EndHour);
    return row;
}

TaskRow profileRow(const TLineFields &f)
{
    TaskRow row;
    row.profile = true;
    row.caption = f.Name;
    row.interval = formatPeriod(f.Days, f.Hours);
    row.start = formatDateHour(f.StartDay, f.StartMonth, f.StartYear, f.StartHour);
    row.end = formatDateHour(f.EndDay, f.EndMonth, f.EndYear, f.EndHour);
    return row;
}

}  // namespace

TaskLayout RecalcTask(Lines &rule, TLineFields &f)
{
    // Forward: each stage starts where the one before it ended.
    CalendarHour running;
    // A stage that stands before any header is laid out from a default-constructed CalendarHour.
    for (auto &line : rule) {
        if (isStageLine(line)) {
            ParseTaskStage(f, line);
            f.Start = running;
            // Example: a header starting 01.01 00:00 with stages of 1 d. 0 h. and 0 d. 6 h. gives
            // the first stage 01.01 00:00–02.01 00:00 and the second 02.01 00:00–02.01 06:00.
            f.End = running.addHours(qint64(f.Days) * 24 + f.Hours);
            running = f.End;
            // DecodeStartEnd must run before formatting, because the format prints the eight date
            // fields, not Start and End.
            DecodeStartEnd(f);
            line = FormatTaskStage(f);
        } else {
            ParseTaskHeader(f, line);
            running = f.Start;
        }
    }

    // Backward: the first stage met is its profile's last, the stage met just
    // before the header its first.
    TaskLayout layout;
    layout.rows.resize(rule.size());
    bool noStageYet = true;
    CalendarHour profileEnd;
    CalendarHour firstStageStart;
    // The backward pass parses the lines that the forward pass has just rewritten, so it reads the
    // new dates.
    for (qsizetype i = rule.size() - 1; i >= 0; --i) {
        if (isStageLine(rule[i])) {
            ParseTaskStage(f, rule[i]);
            layout.rows[i] = stageRow(f);
            if (noStageYet)
                profileEnd = f.End;
            noStageYet = false;
            // This is overwritten at every stage, so when the header is reached it holds the start
            // of the topmost stage.
            firstStageStart = f.Start;
        } else {
            ParseTaskHeader(f, rule[i]);
            const bool hasStages = !noStageYet;
            if (hasStages) {
                f.Start = firstStageStart;
                f.End = profileEnd;
            } else {
                f.End = f.Start;  // keeps its start for stages added later
            }
            DecodeStartEnd(f);
            rule[i] = FormatTaskHeader(f);
            layout.rows[i] = profileRow(f);
            // Prepending while walking upward leaves the profiles in line order.
            layout.profiles.prepend({int(i), f.Start, f.End, hasStages});
            // This reset means the next header further up starts with no stages counted.
            noStageYet = true;
        }
    }
    layout.overlap = profilesOverlap(layout.profiles);
    return layout;
}

bool profilesOverlap(const QList<ProfileSpan> &profiles)
{
    QList<ProfileSpan> timed;
    for (const auto &p : profiles) {
        if (p.hasStages && p.start.isValid() && p.end.isValid())
            timed.append(p);
    }
    // Every ordered pair is tried, so a profile lying wholly inside another is found through the
    // inner profile's start. Example: 10–20 and 20–30 overlap, since hour 20 lies in both.
    for (qsizetype i = 0; i < timed.size(); ++i) {
        for (qsizetype j = 0; j < timed.size(); ++j) {
            if (i != j && (inside(timed[i].start, timed[j]) || inside(timed[i].end, timed[j])))
                return true;
        }
    }
    return false;
}

int headerAbove(const Lines &rule, int index)
{
    return profiles::parentHeader(rule, index);
}

void markModified(Lines &rule, int index)
{
    const int header = headerAbove(rule, index);
    if (header >= 0 && !rule[header].startsWith('*'))
        rule[header].prepend('*');
}

void appendProfile(Lines &rule, TLineFields &f, const Lines &prf, int headerIndex, CalendarHour start)
{
    // Only a header line of the library is copied; a stage index or an index out of range appends
    // nothing.
    if (headerIndex < 0 || headerIndex >= prf.size() || isStageLine(prf[headerIndex]))
        return;
    ParseProfileHeader(f, prf[headerIndex]);
    // Only the start is set here. End keeps what f held, and the stages take f's date fields as
    // they stand until RecalcTask lays them out.
    f.Start = start;
    DecodeStartEnd(f);
    rule.append(FormatTaskHeader(f));
    const int stages = profiles::stageCountAfter(prf, headerIndex);
    for (int i = 1; i <= stages; ++i) {
        ParseStage(f, prf[headerIndex + i]);
        rule.append(FormatTaskStage(f));
    }
}

void replaceStage(Lines &rule, int index, const TLineFields &f)
{
    if (index < 0 || index >= rule.size() || !isStageLine(rule[index]))
        return;
    // A stage written in library format carries no dates; RecalcTask's forward pass reads its
    // period and gives it a start and an end.
    rule[index] = FormatStage(f);
    markModified(rule, index);
}

void insertStageAfter(Lines &rule, int selected, const TLineFields &f)
{
    if (selected < 0 || selected >= rule.size())
        return;
    rule.insert(selected + 1, FormatStage(f));
    // The new line sits directly below selected, so the search upward from selected finds the same
    // profile.
    markModified(rule, selected);
}

void changeStart(Lines &rule, int index, TLineFields &f, CalendarHour start)
{
    if (index < 0 || index >= rule.size() || isStageLine(rule[index]))
        return;
    ParseTaskHeader(f, rule[index]);
    f.Start = start;
    // End is left as it was until RecalcTask moves the profile's stages.
    DecodeStartEnd(f);
    rule[index] = FormatTaskHeader(f);
}

void removeStage(Lines &rule, int index)
{
    if (index < 0 || index >= rule.size() || !isStageLine(rule[index]))
        return;
    rule.remove(index);
    // After the removal, index-1 is the line that stood just above the stage: its header or an
    // earlier stage of the same profile.
    markModified(rule, index - 1);
}

void removeProfile(Lines &rule, int index)
{
    if (index < 0 || index >= rule.size())
        return;
    const int header = qMax(0, headerAbove(rule, index));
    rule.remove(header, 1 + profiles::stageCountAfter(rule, header));
}

}  // namespace tasks
