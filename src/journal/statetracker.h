#pragma once
#include "journalevent.h"
#include "reportcycle.h"

#include <array>

// Follows the cabinets from one report cycle to the next and says what
// changed: every change of a cabinet's state byte, and the episodes that
// begin and end with them. An alarm lasts from the first cycle that reports
// the cabinet in alarm to the first that does not; an absence from the first
// cycle without a cabinet that was present to the first with it again. A
// collector that has reported once and then sends no cycle for the silence
// time is silent from the end of that time to its next cycle. While it is
// silent nothing is known of the cabinets, so their episodes stand as they
// were.
class StateTracker
{
public:
    explicit StateTracker(qint64 silenceMs = 15000) : silenceMs_(silenceMs) {}

    // Episodes an earlier run left open go on until a cycle ends them.
    void resume(const QList<OpenEpisode> &open);

    QList<JournalEvent> cycle(qint64 atMs, const ReportCycle &reported);
    // Called now and then: begins the silence once its time is up.
    QList<JournalEvent> check(qint64 nowMs);
    // The line carries something else that proves the collector alive (a
    // file streaming, which holds its reports back).
    void noteAlive(qint64 atMs);

    quint8 state(int cabinet) const { return known_.state(cabinet); }
    qint64 lastChangeMs(int cabinet) const;   // 0: none seen
    bool silent() const { return silenceOpen_; }
    bool hasReported() const { return reported_; }

private:
    void beginSilenceIfDue(qint64 nowMs, QList<JournalEvent> &events);

    qint64 silenceMs_;
    ReportCycle known_;
    std::array<qint64, ReportCycle::cabinets + 1> changedAt_{};
    std::array<bool, ReportCycle::cabinets + 1> alarmOpen_{};
    std::array<bool, ReportCycle::cabinets + 1> absenceOpen_{};
    bool silenceOpen_ = false;
    bool reported_ = false;
    qint64 aliveMs_ = 0;   // the last cycle, or later proof of life
};
