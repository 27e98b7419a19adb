/*
 * Maps each alarm bit to its report column title and CSV key, and adds the viewer's long text.
 */
#include "report/alarmnames.h"

#include "viewer/statbits.h"

#include <array>

namespace report {

const AlarmName &alarmName(int bit)
{
    // Built once, on the first call. Row order is bit order: row 0 is bit 0.
    static const std::array<AlarmName, alarmBitCount> names = [] {
        std::array<AlarmName, alarmBitCount> table{{
            {u"Нет\n+12В", "supply_12v"},
            {u"Авар.\nдверь", "door"},
            {u"Авар.\nвент.", "ventilation"},
            {u"Авар.\nК-45°", "contact_m45"},
            {u"Авар.\nК 0°", "contact_0"},
            {u"Авар.\nК+45°", "contact_p45"},
            {u"Авар.\nнагр.", "heater"},
            {u"Авар.\nохл.", "cooler"},
            {u"Авар.\nувл.", "humidifier"},
            {u"Нет\n~220В", "mains_220v"},
            {u"Авар.\nдатчик", "sensor"},
        }};
        // Long texts come from statbits::alarmText, so tool tips match the viewer's words.
        for (int bit = 0; bit < alarmBitCount; ++bit)
            table[size_t(bit)].longText = statbits::alarmText(bit);
        return table;
    }();
    // at() throws std::out_of_range for a bit outside the table.
    return names.at(size_t(bit));
}

}  // namespace report
