/*
 * Defines the summary table once, as a list of columns. Each column pairs a header and tool tip
 * with two functions of a CabinetSummary: one gives the cell's text and the other its Mark.
 * buildColumns puts the list together in display order from small makers: the fixed cabinet and
 * data columns, six columns per measured quantity, door, heater, cooler and humidifier duty,
 * turning, and one column per alarm bit. tableColumns builds the list once and returns that same
 * list from then on. Values measured over the data slots come out blank for a cabinet without
 * data, and the free helpers format numbers, minutes, slot times and the words for a day without
 * data.
 */
#include "report/summarytable.h"

#include "report/alarmnames.h"

namespace report {

namespace {

using Text = std::function<QString(const CabinetSummary &)>;
using Get = std::function<double(const CabinetSummary &)>;

// Mark for columns that never colour a cell.
Mark noMark(const CabinetSummary &)
{
    return Mark::None;
}

// Marks a cabinet whose day has no data slots at all; only the cabinet and data columns use it.
Mark dayWithoutData(const CabinetSummary &c)
{
    return c.dataSlots ? Mark::None : Mark::NoData;
}

// A value measured over the slots with data: blank without data.
Text measured(Get get, int decimals, bool signedValue = false)
{
    // The lambda copies get and both flags, so the returned Text stays usable after this call
    // returns.
    return [get, decimals, signedValue](const CabinetSummary &c) {
        if (!c.dataSlots)
            return QString();
        const QString t = fixed(get(c), decimals);
        // A plus goes only on positive values that don't round to zero. For example, 0.3 with two
        // decimals gives "+0.30". -0.001 gives "0.00" because fixed drops the minus, so it gets no
        // sign.
        return signedValue && !t.startsWith(u'-') && t != fixed(0, decimals) ? QStringLiteral("+") + t : t;
    };
}

// value picks the quantity's ValueSummary in the cabinet (temperature or humidity), and field
// picks the counter inside it (aboveSlots or belowSlots). The cell shows that count in minutes
// even when it is zero, and the cell is marked only when the count is not zero.
TableColumn outOfTolerance(const QString &title, const QString &toolTip, int ValueSummary::*field,
                           ValueSummary CabinetSummary::*value)
{
    return {title, toolTip, [=](const CabinetSummary &c) { return minutesText((c.*value).*field); },
            [=](const CabinetSummary &c) { return (c.*value).*field ? Mark::OutOfTolerance : Mark::None; }};
}

// name: "Т"; quantity: "температура", and `what` its genitive for the tool tips.
QList<TableColumn> valueColumns(const QString &name, const QString &unit, const QString &quantity,
                                const QString &what, int decimals, ValueSummary CabinetSummary::*value)
{
    // Six columns per quantity, in this order: minimum, maximum, mean, signed mean deviation from
    // the set point, minutes above and minutes below tolerance. mean and meanDeviation take
    // dataSlots, and measured calls them only when dataSlots is non-zero.
    return {
        {QStringLiteral("%1 мин,\n%2").arg(name, unit), QStringLiteral("Наименьшее значение %1").arg(what),
         measured([value](const CabinetSummary &c) { return (c.*value).min; }, decimals), noMark},
        {QStringLiteral("%1 макс,\n%2").arg(name, unit), QStringLiteral("Наибольшее значение %1").arg(what),
         measured([value](const CabinetSummary &c) { return (c.*value).max; }, decimals), noMark},
        {QStringLiteral("%1 ср.,\n%2").arg(name, unit), QStringLiteral("Среднее значение %1").arg(what),
         measured([value](const CabinetSummary &c) { return (c.*value).mean(c.dataSlots); }, decimals), noMark},
        {QStringLiteral("Δ%1 ср.,\n%2").arg(name, unit),
         QStringLiteral("Среднее отклонение %1 от задания (плюс: выше задания)").arg(what),
         measured([value](const CabinetSummary &c) { return (c.*value).meanDeviation(c.dataSlots); }, decimals,
                  true),
         noMark},
        outOfTolerance(QStringLiteral("%1 выше,\nмин").arg(name),
                       QStringLiteral("Минут, когда %1 выше задания более чем на допуск").arg(quantity),
                       &ValueSummary::aboveSlots, value),
        outOfTolerance(QStringLiteral("%1 ниже,\nмин").arg(name),
                       QStringLiteral("Минут, когда %1 ниже задания более чем на допуск").arg(quantity),
                       &ValueSummary::belowSlots, value),
    };
}

// slotCount picks which on-time counter goes to dutyPercent; the value shows one decimal and is
// blank without data.
TableColumn duty(const QString &title, const QString &toolTip, int CabinetSummary::*slotCount)
{
    return {title, toolTip, measured([slotCount](const CabinetSummary &c) { return c.dutyPercent(c.*slotCount); }, 1),
            noMark};
}

// bit indexes alarmSlots, alarmEpisodes and the alarm names. The cell reads the minutes, then the
// episode count in brackets; it stays empty and unmarked for an alarm that never occurred.
TableColumn alarm(int bit)
{
    const AlarmName &name = alarmName(bit);
    const auto k = size_t(bit);
    return {QString::fromUtf16(name.title),
            QString::fromUtf16(name.longText) + QStringLiteral(": минут (случаев)"),
            [k](const CabinetSummary &c) {
                return c.alarmSlots[k] ? QStringLiteral("%1 (%2)").arg(minutesText(c.alarmSlots[k])).arg(c.alarmEpisodes[k])
                                       : QString();
            },
            [k](const CabinetSummary &c) { return c.alarmSlots[k] ? Mark::Alarm : Mark::None; }};
}

QList<TableColumn> buildColumns()
{
    QList<TableColumn> columns{
        {QStringLiteral("Шкаф"), QStringLiteral("Номер шкафа; двойной щелчок открывает его график"),
         [](const CabinetSummary &c) { return QString::number(c.cabinet); }, dayWithoutData},
        {QStringLiteral("Данные,\nмин"), QStringLiteral("Минут с заданием и измерениями температуры и влажности"),
         [](const CabinetSummary &c) {
             // A cabinet without data slots shows why in a word instead of a minute count.
             return c.dataSlots ? minutesText(c.dataSlots) : coverageWord(c.coverage());
         },
         dayWithoutData},
        {QStringLiteral("Нет данных,\nмин"), QStringLiteral("Минут без задания или без измерений"),
         [](const CabinetSummary &c) { return minutesText(c.noDataSlots()); }, noMark},
    };
    columns += valueColumns(QStringLiteral("Т"), QStringLiteral("°C"), QStringLiteral("температура"),
                            QStringLiteral("температуры"), 2, &CabinetSummary::temperature);
    columns += valueColumns(QStringLiteral("Вл."), QStringLiteral("%"), QStringLiteral("влажность"),
                            QStringLiteral("влажности"), 1, &CabinetSummary::humidity);
    columns += {
        {QStringLiteral("Дверь,\nраз"), QStringLiteral("Сколько раз открывали дверь"),
         [](const CabinetSummary &c) { return QString::number(c.doorOpenings); }, noMark},
        {QStringLiteral("Дверь,\nмин"), QStringLiteral("Минут с открытой дверью"),
         [](const CabinetSummary &c) { return minutesText(c.doorSlots); }, noMark},
        duty(QStringLiteral("Нагр.,\n%"), QStringLiteral("Нагреватель включён, % времени с данными"),
             &CabinetSummary::heaterSlots),
        duty(QStringLiteral("Охл.,\n%"), QStringLiteral("Охладитель включён, % времени с данными"),
             &CabinetSummary::coolerSlots),
        duty(QStringLiteral("Увл.,\n%"), QStringLiteral("Увлажнитель включён, % времени с данными"),
             &CabinetSummary::humidifierSlots),
        {QStringLiteral("Повороты,\nраз"), QStringLiteral("Сколько раз включался мотор поворота лотков"),
         [](const CabinetSummary &c) { return QString::number(c.turningMovements); }, noMark},
    };
    // One column per alarm bit, after all the fixed columns.
    for (int bit = 0; bit < alarmBitCount; ++bit)
        columns += alarm(bit);
    return columns;
}

}  // namespace

const QList<TableColumn> &tableColumns()
{
    // Built on the first call only. The static local keeps the returned reference valid for the
    // rest of the program, and its initialisation runs once even with concurrent callers.
    static const QList<TableColumn> columns = buildColumns();
    return columns;
}

QString coverageWord(DayCoverage coverage)
{
    switch (coverage) {
    case DayCoverage::Data:
        break;
    case DayCoverage::NoTask:
        return QStringLiteral("нет задания");
    case DayCoverage::NoReadings:
        return QStringLiteral("нет показаний");
    case DayCoverage::NoTaskNoReadings:
        return QStringLiteral("нет задания и показаний");
    case DayCoverage::Apart:
        return QStringLiteral("нет данных");
    }
    // Reached for Data through the break, and for any value outside the listed cases.
    return QString();
}

QString coverageSentence(DayCoverage coverage)
{
    switch (coverage) {
    case DayCoverage::Data:
        break;
    case DayCoverage::NoTask:
        return QStringLiteral("Весь день без задания: показания есть, задание температуры и влажности не установлено");
    case DayCoverage::NoReadings:
        return QStringLiteral("Весь день без показаний: задание есть, измерений температуры и влажности нет");
    case DayCoverage::NoTaskNoReadings:
        return QStringLiteral("Весь день нет ни задания, ни показаний");
    case DayCoverage::Apart:
        return QStringLiteral("Весь день нет данных: задание и показания ни разу не пришли вместе");
    }
    return QString();
}

QString fixed(double value, int decimals)
{
    // For example, -0.004 with two decimals formats as "-0.00", and the minus is then removed to
    // give "0.00". A value that rounds to non-zero keeps its sign.
    QString t = QString::number(value, 'f', decimals);
    // Rounding a small negative value leaves a bare minus sign in front of zero.
    if (t.startsWith(u'-') && t.mid(1) == QString::number(0.0, 'f', decimals))
        t.remove(0, 1);
    return t;
}

QString minutesText(int slotCount)
{
    return fixed(slotsToMinutes(slotCount), 1);
}

QString slotTime(int slot)
{
    // The arithmetic treats a slot as ten seconds: 360 slots per hour and 6 per minute. For
    // example, slot 4955 gives 4955/360 = 13 hours, (4955 % 360)/6 = 275/6 = 45 minutes and 5*10 =
    // 50 seconds, so "13:45:50".
    return QString::asprintf("%02d:%02d:%02d", slot / 360, slot % 360 / 6, slot % 6 * 10);
}

}  // namespace report
