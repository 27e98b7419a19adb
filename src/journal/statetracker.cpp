/*
 * Turns successive report cycles into journal events by comparing each one with the last known
 * cycle. Per-cabinet flags remember which alarm and absence episodes are open, so each is started
 * and ended once. Silence is timed from aliveMs_, which cycles and noteAlive push forward; check
 * and cycle both test for it first.
 */
#include "statetracker.h"

#include "cabinetstate.h"

// Only the flags are set and no events are emitted, so these episodes stay open until a cycle ends
// them; cabinets outside 1..63 are skipped.
void StateTracker::resume(const QList<OpenEpisode> &open)
{
    for (const OpenEpisode &e : open) {
        if (e.kind == EpisodeKind::Silence) {
            silenceOpen_ = true;
            continue;
        }
        if (e.cabinet < 1 || e.cabinet > ReportCycle::cabinets)
            continue;
        auto &flags = e.kind == EpisodeKind::Alarm ? alarmOpen_ : absenceOpen_;
        flags[size_t(e.cabinet)] = true;
    }
}

qint64 StateTracker::lastChangeMs(int cabinet) const
{
    return cabinet >= 1 && cabinet <= ReportCycle::cabinets ? changedAt_[size_t(cabinet)] : 0;
}

// Ignored before the first cycle and during a silence, so proof of life never ends a silence.
void StateTracker::noteAlive(qint64 atMs)
{
    if (reported_ && !silenceOpen_)
        aliveMs_ = qMax(aliveMs_, atMs);
}

void StateTracker::beginSilenceIfDue(qint64 nowMs, QList<JournalEvent> &events)
{
    // Example: silenceMs_ 15000 and aliveMs_ 100000 at nowMs 117000 give a silence that starts at
    // 115000; at nowMs 114999 nothing happens yet.
    if (!reported_ || silenceOpen_ || nowMs - aliveMs_ < silenceMs_)
        return;
    // The collector is silent from the moment its silence time ran out,
    // whenever the program notices it.
    const qint64 since = aliveMs_ + silenceMs_;
    silenceOpen_ = true;
    events << JournalEvent::change(since, collectorNumber, collectorReporting, collectorSilent)
           << JournalEvent::started(since, EpisodeKind::Silence, collectorNumber, collectorSilent);
}

QList<JournalEvent> StateTracker::check(qint64 nowMs)
{
    QList<JournalEvent> events;
    beginSilenceIfDue(nowMs, events);
    return events;
}

QList<JournalEvent> StateTracker::cycle(qint64 atMs, const ReportCycle &reported)
{
    QList<JournalEvent> events;
    // A cycle that arrives after the silence time, without check having caught it, opens and
    // closes the silence in the same batch, with both change records.
    beginSilenceIfDue(atMs, events);
    if (silenceOpen_) {
        silenceOpen_ = false;
        // A silence carried over from an earlier run has no change recorded for its start.
        if (reported_ || !events.isEmpty())
            events << JournalEvent::change(atMs, collectorNumber, collectorSilent, collectorReporting);
        events << JournalEvent::ended(atMs, EpisodeKind::Silence, collectorNumber);
    }
    for (int n = 1; n <= ReportCycle::cabinets; ++n) {
        const auto i = size_t(n);
        const quint8 before = known_.states[i];
        const quint8 now = reported.states[i];
        if (before != now) {
            events << JournalEvent::change(atMs, n, before, now);
            changedAt_[i] = atMs;
        }
        if (cabinetstate::inAlarm(now) && !alarmOpen_[i]) {
            alarmOpen_[i] = true;
            events << JournalEvent::started(atMs, EpisodeKind::Alarm, n, now);
        } else if (!cabinetstate::inAlarm(now) && alarmOpen_[i]) {
            alarmOpen_[i] = false;
            events << JournalEvent::ended(atMs, EpisodeKind::Alarm, n);
        }
        // An absence needs the cabinet present in the previous cycle; known_ starts all zero, so
        // the first cycle never opens an absence.
        if (cabinetstate::present(before) && !cabinetstate::present(now) && !absenceOpen_[i]) {
            absenceOpen_[i] = true;
            events << JournalEvent::started(atMs, EpisodeKind::Absence, n, now);
        } else if (cabinetstate::present(now) && absenceOpen_[i]) {
            absenceOpen_[i] = false;
            events << JournalEvent::ended(atMs, EpisodeKind::Absence, n);
        }
    }
    // This cycle becomes the baseline, and the silence clock restarts from it.
    known_ = reported;
    reported_ = true;
    aliveMs_ = atMs;
    return events;
}
