/*
 * Two tables of operator texts, one per word, indexed by bit number. at() throws std::out_of_range
 * for any bit outside 0..10 instead of reading past the table.
 */
#include "viewer/statbits.h"

#include <array>
#include <cstddef>

namespace statbits {

const char16_t *alarmText(int bit)
{
    static constexpr std::array<const char16_t *, alarmBitCount> texts{
        u"Нет питания +12В",     u"Авария двери",       u"Авария вентиляции", u"Авария контакта -45°",
        u"Авария контакта 0°",   u"Авария контакта +45°", u"Авария нагревателя", u"Авария охладителя",
        u"Авария увлажнителя",   u"Нет сети ~220В",     u"Авария датчика",
    };
    // The size_t cast turns a negative bit into a huge index, which at() also rejects.
    return texts.at(std::size_t(bit));
}

const char16_t *stateText(int bit)
{
    static constexpr std::array<const char16_t *, stateBitCount> texts{
        u"Дверь открыта",      u"Мотор в движении",    u"Мотор вверх",          u"Контакт -45° замкнут",
        u"Контакт 0° замкнут", u"Контакт +45° замкнут", u"Нагреватель включён", u"Охладитель включён",
        u"Увлажнитель включён", u"Контроль аварий",     u"Вентиляция включена",
    };
    return texts.at(std::size_t(bit));
}

}  // namespace statbits
