/*
 * Parses one "n,v" report and keeps the low byte of v: n 0 starts an empty cycle, 64 returns the
 * open one, and 1..63 fill it while it is open; anything else is ignored.
 */
#include "reportcycle.h"

#include "link/tokens.h"

std::optional<ReportCycle> CycleAssembler::add(QByteArrayView report)
{
    const qsizetype comma = report.indexOf(',');
    if (comma < 0)
        return std::nullopt;
    const auto n = parseDecimal(report.first(comma));
    const auto v = parseDecimal(report.sliced(comma + 1));
    if (!n || !v)
        return std::nullopt;
    const auto value = quint8(quint64(*v) & 0xFF);
    if (*n == 0) {
        current_ = {};
        open_ = true;
    } else if (*n == 64) {
        if (!open_)
            return std::nullopt;
        open_ = false;
        return current_;
    } else if (open_ && *n >= 1 && *n <= ReportCycle::cabinets) {
        current_.states[size_t(*n)] = value;
    }
    return std::nullopt;
}
