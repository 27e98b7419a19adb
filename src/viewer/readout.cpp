/*
 * Turns one slot of a day series into the lines of the cursor readout and paints them.
 * readoutLines reads the four values and the state and alarm words at the slot, and gives each
 * text a fixed y, 16 pixels apart. noDataReadout gives the short form used when no day is loaded.
 * paintReadout draws either list at x 4.
 */
#include "viewer/readout.h"

#include "viewer/chartstyle.h"
#include "viewer/dayseries.h"

#include <algorithm>

// Slots are ten seconds long. Hours are slot / 360, minutes are the remainder / 6, and the last
// digit counts tens of seconds with a literal 0 after it, so slot 8639 gives 23:59:50.
QString slotTimeText(int slot)
{
    return QString::asprintf("Время: %02d:%02d:%01d0", slot / 360, (slot % 360) / 6, slot % 6);
}

namespace {

QString flagged(const QString &name, bool on, const char16_t *yes, const char16_t *no, bool alarm)
{
    QString t = name + QString::fromUtf16(on ? yes : no);
    if (alarm)
        t += QStringLiteral("/авария");
    return t;
}

}  // namespace

QList<ReadoutLine> readoutLines(const DaySeries &s, int slot, const QString &dateText, bool autoScale)
{
    // Clamping lets callers pass a cursor beyond either end of the day: -5 reads slot 0 and 9000
    // reads slot 8639.
    slot = std::clamp(slot, 0, statformat::slotsPerDay - 1);
    const auto i = size_t(slot);
    const unsigned st = s.stateBits[i], al = s.alarmBits[i];
    auto state = [st](int bit) { return (st >> bit) & 1u; };
    auto alarm = [al](int bit) { return (al >> bit) & 1u; };
    const QString control = QStringLiteral("Контроль аварий: ") + (state(9) ? QStringLiteral("да") : QStringLiteral("нет"));

    QList<ReadoutLine> lines{{16, dateText}, {32, slotTimeText(slot)}};
    // A slot whose four values and both words are all 0 counts as empty and gets the short "Нет
    // данных" form. The alarm-control line sits at y 272 in both forms.
    const bool anything = s.tTask[i] != 0 || s.hTask[i] != 0 || s.tMeas[i] != 0 || s.hMeas[i] != 0 || st || al;
    if (!anything) {
        lines.append({64, QStringLiteral("Нет данных")});
        lines.append({272, control});
        return lines;
    }
    // A missing set point or reading is not a value of 0: it reads "нет",
    // and a line under the others says which of the two the slot lacks (a
    // cabinet without a task and a sensor that sent nothing are different).
    auto value = [](float v, const char *format) {
        return v != 0 ? QString::asprintf(format, double(v)) : QStringLiteral("нет");
    };
    lines.append({48, QStringLiteral("Темп.: ") + value(s.tTask[i], "%2.1f°C") + QStringLiteral(" / ")
                          + value(s.tMeas[i], autoScale ? "%2.1f°C" : "%2.3f°C")});
    lines.append({64, QStringLiteral("Вл.: ") + value(s.hTask[i], "%3.0f%%") + QStringLiteral(" / ")
                          + value(s.hMeas[i], "%3.1f%%")});
    const char16_t *closed = u"замкнут", *open = u"разомкнут";
    // Each line's state bit and alarm bit share a number, except the door (state 0, alarm 1) and
    // ventilation (state 10, alarm 2).
    lines.append({80, flagged(QStringLiteral("К-45°: "), state(3), closed, open, alarm(3))});
    lines.append({96, flagged(QStringLiteral("К 0°: "), state(4), closed, open, alarm(4))});
    lines.append({112, flagged(QStringLiteral("К+45°: "), state(5), closed, open, alarm(5))});
    lines.append({128, flagged(QStringLiteral("Дверь: "), state(0), u"открыта", u"закрыта", alarm(1))});
    lines.append({144, flagged(QStringLiteral("Нагр.: "), state(6), u"вкл.", u"выкл.", alarm(6))});
    lines.append({160, flagged(QStringLiteral("Охл.: "), state(7), u"вкл.", u"выкл.", alarm(7))});
    lines.append({176, flagged(QStringLiteral("Увл.: "), state(8), u"вкл.", u"выкл.", alarm(8))});
    QString motor = QStringLiteral("Мотор: ");
    // State bit 1 says the motor moves and bit 2 picks the direction; bit 2 is ignored while bit 1
    // is clear.
    motor += state(1) ? (state(2) ? QStringLiteral("движение вверх") : QStringLiteral("движение вниз"))
                      : QStringLiteral("стоп");
    lines.append({192, motor});
    lines.append({208, flagged(QStringLiteral("Вентиляция: "), state(10), u"вкл.", u"выкл.", alarm(2))});
    lines.append({224, QStringLiteral("+12В: ") + (alarm(0) ? QStringLiteral("нет") : QStringLiteral("есть"))});
    lines.append({240, QStringLiteral("~220В: ") + (alarm(9) ? QStringLiteral("нет") : QStringLiteral("есть"))});
    lines.append({256, QStringLiteral("Датчик: ") + (alarm(10) ? QStringLiteral("авария") : QStringLiteral("есть"))});
    lines.append({272, control});
    // Each flag is set when either of its two values is 0, so a slot with a temperature set point
    // but no humidity set point still reads "Нет задания".
    const bool noTask = s.tTask[i] == 0 || s.hTask[i] == 0;
    const bool noReadings = s.tMeas[i] == 0 || s.hMeas[i] == 0;
    if (noTask || noReadings)
        lines.append({288, noTask && noReadings ? QStringLiteral("Нет задания и показаний")
                           : noTask            ? QStringLiteral("Нет задания")
                                               : QStringLiteral("Нет показаний")});
    return lines;
}

QList<ReadoutLine> noDataReadout(const QString &dateText)
{
    return {{16, dateText}, {64, QStringLiteral("Нет данных")}};
}

void paintReadout(QPainter &p, const QList<ReadoutLine> &lines)
{
    for (const ReadoutLine &l : lines)
        chartstyle::drawTextAt(p, 4, l.y, l.text);
}
