#pragma once
#include <QByteArrayView>
#include <array>
#include <optional>

// One full report cycle of the collector: the state of every cabinet 1..63
// as reported between the cycle's opening line (cabinet 0) and its closing
// line (cabinet 64). A cabinet the cycle does not name is absent (0).
struct ReportCycle
{
    static constexpr int cabinets = 63;
    std::array<quint8, cabinets + 1> states{};   // index 0 unused

    quint8 state(int cabinet) const { return cabinet >= 1 && cabinet <= cabinets ? states[size_t(cabinet)] : 0; }
};

// Puts the "%BOX: " lines back together into cycles. Lines before the first
// opening line belong to a cycle seen only in part and are dropped, so a
// half cycle never reads as cabinets gone.
class CycleAssembler
{
public:
    // The line from its blank on (" n,v"); a complete cycle when this line closed one.
    std::optional<ReportCycle> add(QByteArrayView report);
    // The line went quiet or the port reopened: a cycle in progress is not finished.
    void reset() { open_ = false; }

private:
    bool open_ = false;
    ReportCycle current_;
};
