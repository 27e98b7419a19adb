/*
 * Tracks which cabinets are on the bus, using two tables fed by the collector's boxLine reports.
 * current_ takes each report as it comes; when cabinet 64 ends a cycle it is copied into
 * lastCycle_ and cycleSeen_ is set. A lost-reports signal empties both tables. present and
 * absenceWarning consult both tables, and waitForCycle pumps events until a new cycle ends.
 */
#include "cabinetroll.h"

#include "link/link.h"

#include <QDeadlineTimer>

namespace {

constexpr int lastCabinet = 62;
constexpr int cycleEnd = 64;

bool connected(quint8 state) { return (state & 0x03) != 0; }

}  // namespace

CabinetRoll::CabinetRoll(Link &link, QObject *parent) : QObject(parent), link_(link)
{
    connect(&link, &Link::boxLine, this, &CabinetRoll::onReport);
    connect(&link, &Link::cabinetReportsLost, this, &CabinetRoll::forget);
}

void CabinetRoll::onReport(const QByteArray &text)
{
    if (current_.apply(text) == CabinetTable::Report::StoredAfterRepaint) {
        lastCycle_ = current_;
        cycleSeen_ = true;
    }
}

void CabinetRoll::forget()
{
    current_.clear();
    lastCycle_.clear();
    cycleSeen_ = false;
}

bool CabinetRoll::present(int address) const
{
    // A cabinet counts as present when either the cycle in progress or the last whole cycle gives
    // it a nonzero link code.
    auto at = [this](int n) { return connected(current_.state(n)) || connected(lastCycle_.state(n)); };
    // Single addresses outside 1 to 62 are never present. The broadcast address 63 is present when
    // any of 1 to 62 is.
    if (address != broadcastAddress)
        return address >= 1 && address <= lastCabinet && at(address);
    for (int n = 1; n <= lastCabinet; ++n)
        if (at(n))
            return true;
    return false;
}

bool CabinetRoll::waitForCycle(int limitMs)
{
    const QDeadlineTimer limit(limitMs);
    // The flag is cleared first, so only a cycle that ends after this call counts.
    cycleSeen_ = false;
    // Expiry ends the wait, but only a cycle that actually arrived makes the result true.
    return link_.waitUntil([this, &limit] { return cycleSeen_ || limit.hasExpired(); }) && cycleSeen_;
}

QString CabinetRoll::absenceWarning(const QList<int> &addresses) const
{
    QStringList missing;
    bool broadcast = false;
    for (int a : addresses)
        if (!present(a)) {
            if (a == broadcastAddress)
                broadcast = true;
            else
                missing << QString::number(a);
        }
    // When the broadcast address has no listener, no single cabinet can be either, so this one
    // warning replaces the list.
    if (broadcast)
        return QStringLiteral("В последних отчётах сборщика ни один шкаф не на связи: "
                              "запись никто не подтвердит.");
    if (missing.isEmpty())
        return {};
    // Missing addresses 5 and 7 give "Шкафы №5, №7 …". The first "№" comes from the pattern, and
    // the rest come from the join.
    return (missing.size() == 1 ? QStringLiteral("Шкаф №%1 не на связи в последних отчётах сборщика: ")
                                : QStringLiteral("Шкафы №%1 не на связи в последних отчётах сборщика: "))
               .arg(missing.join(QStringLiteral(", №")))
           + QStringLiteral("запись никто не подтвердит.");
}
