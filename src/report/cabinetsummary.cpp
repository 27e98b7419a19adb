/*
 * Figures derived from a cabinet's day counts.
 */
#include "report/cabinetsummary.h"

#include "viewer/statformat.h"

#include <numeric>

namespace report {

int CabinetSummary::noDataSlots() const
{
    // Slots without any record count here too.
    return statformat::slotsPerDay - dataSlots;
}

DayCoverage CabinetSummary::coverage() const
{
    // One slot with data makes it Data. Otherwise the task and reading counts name the lack:
    // taskSlots 0 and readingSlots 5 give NoTask.
    if (dataSlots)
        return DayCoverage::Data;
    if (!taskSlots)
        return readingSlots ? DayCoverage::NoTask : DayCoverage::NoTaskNoReadings;
    return readingSlots ? DayCoverage::Apart : DayCoverage::NoReadings;
}

int CabinetSummary::outOfToleranceSlots() const
{
    return temperature.aboveSlots + temperature.belowSlots + humidity.aboveSlots + humidity.belowSlots;
}

int CabinetSummary::alarmSlotsTotal() const
{
    return std::accumulate(alarmSlots.begin(), alarmSlots.end(), 0);
}

}  // namespace report
