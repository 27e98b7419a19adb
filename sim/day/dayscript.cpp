#include "dayscript.h"

#include <algorithm>

namespace {

constexpr quint8 connected = 0x01, alarmed = 0x02, monitored = 0x04;

DayStep set(int at, int cabinet, quint8 state) { return {at, DayStep::Action::SetState, cabinet, state}; }
DayStep remove(int at, int cabinet) { return {at, DayStep::Action::Remove, cabinet, 0}; }
DayStep silent(int at) { return {at, DayStep::Action::Silent, 0, 0}; }
DayStep speaks(int at) { return {at, DayStep::Action::Speaks, 0, 0}; }

// The cabinet's own state with its link code made `code`, monitoring bits kept.
quint8 withLink(quint8 state, quint8 code) { return quint8((state & ~0x03) | code); }

}  // namespace

DayScript DayScript::demonstration(const QMap<int, quint8> &cabinets)
{
    DayScript s;
    s.initial = cabinets;
    auto state = [&](int n) { return cabinets.value(n, connected | monitored); };
    // The cabinet in alarmed at the start, if any, gets well for a while.
    int inAlarm = 0;
    for (auto it = cabinets.cbegin(); it != cabinets.cend(); ++it)
        if ((it.value() & 0x03) == alarmed)
            inAlarm = it.key();
    const int first = cabinets.contains(3) ? 3 : cabinets.isEmpty() ? 3 : cabinets.firstKey();
    const int gone = cabinets.contains(12) ? 12 : first;
    const int second = cabinets.contains(21) ? 21 : first;
    s.steps = {set(120, first, withLink(state(first), alarmed)),
               set(240, first, state(first))};
    if (inAlarm)
        s.steps << set(270, inAlarm, withLink(state(inAlarm), connected));
    s.steps << remove(300, gone) << set(420, gone, state(gone)) << silent(540) << speaks(570)
            << set(660, second, withLink(state(second), alarmed)) << set(780, second, state(second));
    if (inAlarm)
        s.steps << set(840, inAlarm, state(inAlarm));
    s.lengthSeconds = 900;
    return s;
}

DayScript DayScript::busyDay()
{
    DayScript s;
    s.lengthSeconds = 24 * 3600;
    for (int n = 1; n <= 63; ++n)
        s.initial.insert(n, n % 4 == 0 ? connected | monitored : connected);
    QList<DayStep> steps;
    // Each cabinet has three alarms, one in each of three bands of the day,
    // and every third cabinet disappears once in a band of its own, so no
    // two episodes of one cabinet overlap. The collector falls silent in the
    // hours between the bands.
    for (int n = 1; n <= 63; ++n) {
        const quint8 normal = s.initial.value(n);
        for (int k = 0; k < 3; ++k) {
            const int start = 600 + n * 97 + k * 28000;
            const int length = 30 + (n * 53 + k * 311) % 1800;
            steps << set(start, n, withLink(normal, alarmed)) << set(start + length, n, normal);
        }
        if (n % 3 == 0)
            steps << remove(14600 + n * 97, n) << set(14600 + n * 97 + 120 + n, n, normal);
    }
    const int silences[][2] = {{10000, 40}, {24000, 55}, {45000, 300}, {70000, 16}};
    for (const auto &[at, seconds] : silences)
        steps << silent(at) << speaks(at + seconds);
    std::stable_sort(steps.begin(), steps.end(),
                     [](const DayStep &a, const DayStep &b) { return a.atSecond < b.atSecond; });
    s.steps = steps;
    return s;
}
