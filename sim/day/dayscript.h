#pragma once
#include <QList>
#include <QMap>
#include <QtGlobal>

// A day of a hatchery as the collector would report it: the cabinets at the
// start, then state changes, cabinets that disappear and the collector
// falling silent, each at a second from the start.
struct DayStep
{
    enum class Action { SetState, Remove, Silent, Speaks };
    int atSecond = 0;
    Action action = Action::SetState;
    int cabinet = 0;       // SetState, Remove
    quint8 state = 0;      // SetState
};

struct DayScript
{
    QMap<int, quint8> initial;   // cabinet 1..63 -> state byte
    QList<DayStep> steps;        // in time order
    int lengthSeconds = 0;       // where the day ends (and a loop starts again)

    // What the demonstration collector lives through, starting from its own
    // cabinets and coming back to them at the end, so it can loop: alarms
    // that start and end, a cabinet that disappears and returns, half a
    // minute of silence. Nothing happens in the first two minutes.
    static DayScript demonstration(const QMap<int, quint8> &cabinets);

    // A whole day for every cabinet 1..63: each has alarms and absences of
    // its own at times that differ from cabinet to cabinet, and the collector
    // falls silent a few times.
    static DayScript busyDay();
};
