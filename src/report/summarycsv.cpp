/*
 * Builds a fixed table of CSV columns once. Each column pairs an ASCII name, a Russian title and a
 * function that renders one field of a CabinetSummary as text. csv() walks that table to write the
 * header and then one row per cabinet in the chosen dialect, and writeCsv passes the finished
 * bytes to savefile::save. The order of the columns in the table is the order in the file, so
 * readers that go by position depend on it. Cells for measured values come out empty when a
 * cabinet has no data slots.
 */
#include "report/summarycsv.h"

#include "report/alarmnames.h"
#include "report/dayreport.h"
#include "common/savefile.h"
#include "report/summarytable.h"

#include <functional>

namespace report {

namespace {

// One column of the summary CSV: name heads the plain dialect, title heads the Excel dialect, and
// value renders the cell for one cabinet.
struct CsvColumn
{
    QByteArray name;   // plain dialect
    QString title;     // Excel dialect
    std::function<QString(const CabinetSummary &)> value;
    // Only Number columns set the second member of csv::Field; TimeOfDay columns also get the day
    // prefixed in the Excel dialect, and Text columns get neither.
    enum Kind { Number, TimeOfDay, Text } kind = Number;
};

QString count(int n)
{
    return QString::number(n);
}

// Wraps a getter so that a cabinet with dataSlots == 0 gets an empty cell instead of a value
// computed from no readings; otherwise the value is written with one decimal.
std::function<QString(const CabinetSummary &)> measured(std::function<double(const CabinetSummary &)> get)
{
    return [get](const CabinetSummary &c) { return c.dataSlots ? fixed(get(c), 1) : QString(); };
}

// Builds the six columns that temperature and humidity share from a pointer to their ValueSummary
// member, so the same code reads c.temperature or c.humidity; with prefix "t" the names run from
// t_min to t_below_minutes. The mean and mean deviation take dataSlots as their count. The above
// and below minutes are not wrapped by measured, so they appear even without data.
QList<CsvColumn> valueColumns(const QByteArray &prefix, const QString &name, const QString &unit,
                              ValueSummary CabinetSummary::*v)
{
    return {
        {prefix + "_min", QStringLiteral("%1 мин, %2").arg(name, unit),
         measured([v](const CabinetSummary &c) { return (c.*v).min; })},
        {prefix + "_max", QStringLiteral("%1 макс, %2").arg(name, unit),
         measured([v](const CabinetSummary &c) { return (c.*v).max; })},
        {prefix + "_mean", QStringLiteral("%1 ср., %2").arg(name, unit),
         measured([v](const CabinetSummary &c) { return (c.*v).mean(c.dataSlots); })},
        {prefix + "_mean_deviation", QStringLiteral("%1 откл. от задания ср., %2").arg(name, unit),
         measured([v](const CabinetSummary &c) { return (c.*v).meanDeviation(c.dataSlots); })},
        {prefix + "_above_minutes", QStringLiteral("%1 выше допуска, мин").arg(name),
         [v](const CabinetSummary &c) { return minutesText((c.*v).aboveSlots); }},
        {prefix + "_below_minutes", QStringLiteral("%1 ниже допуска, мин").arg(name),
         [v](const CabinetSummary &c) { return minutesText((c.*v).belowSlots); }},
    };
}

// Share of time a device was on, from c.dutyPercent of its slot count; wrapped by measured, so the
// cell is empty for a cabinet without data.
std::function<QString(const CabinetSummary &)> percent(int CabinetSummary::*slotCount)
{
    return measured([slotCount](const CabinetSummary &c) { return c.dutyPercent(c.*slotCount); });
}

// The order of the appends below is the column order of the file.
QList<CsvColumn> buildColumns()
{
    QList<CsvColumn> columns{
        {"cabinet", QStringLiteral("Шкаф"), [](const CabinetSummary &c) { return count(c.cabinet); }},
        {"data_minutes", QStringLiteral("Данные, мин"), [](const CabinetSummary &c) { return minutesText(c.dataSlots); }},
        {"no_data_minutes", QStringLiteral("Нет данных, мин"),
         [](const CabinetSummary &c) { return minutesText(c.noDataSlots()); }},
    };
    columns += valueColumns("t", QStringLiteral("Температура"), QStringLiteral("°C"), &CabinetSummary::temperature);
    columns += valueColumns("h", QStringLiteral("Влажность"), QStringLiteral("%"), &CabinetSummary::humidity);
    columns += {
        {"door_openings", QStringLiteral("Дверь открывали, раз"),
         [](const CabinetSummary &c) { return count(c.doorOpenings); }},
        {"door_minutes", QStringLiteral("Дверь открыта, мин"),
         [](const CabinetSummary &c) { return minutesText(c.doorSlots); }},
        {"heater_percent", QStringLiteral("Нагреватель включён, %"), percent(&CabinetSummary::heaterSlots)},
        {"cooler_percent", QStringLiteral("Охладитель включён, %"), percent(&CabinetSummary::coolerSlots)},
        {"humidifier_percent", QStringLiteral("Увлажнитель включён, %"), percent(&CabinetSummary::humidifierSlots)},
        {"turning_movements", QStringLiteral("Повороты лотков, раз"),
         [](const CabinetSummary &c) { return count(c.turningMovements); }},
    };
    // Adds two columns per alarm bit, minutes then episodes, so alarmBitCount bits add 2 ×
    // alarmBitCount columns after turning_movements.
    for (int bit = 0; bit < alarmBitCount; ++bit) {
        // The lambdas capture k by value, so each column keeps its own bit after the loop has
        // moved on.
        const auto k = size_t(bit);
        const QByteArray key = QByteArray("alarm_") + alarmName(bit).key;
        const QString text = QString::fromUtf16(alarmName(bit).longText);
        columns += {
            {key + "_minutes", text + QStringLiteral(", мин"),
             [k](const CabinetSummary &c) { return minutesText(c.alarmSlots[k]); }},
            {key + "_episodes", text + QStringLiteral(", случаев"),
             [k](const CabinetSummary &c) { return count(c.alarmEpisodes[k]); }},
        };
    }
    columns += {"first_out_of_tolerance", QStringLiteral("Первый выход за допуск"),
                [](const CabinetSummary &c) {
                    // A negative slot means the cabinet never left tolerance, and the cell is then
                    // empty.
                    return c.firstOutOfToleranceSlot >= 0 ? slotTime(c.firstOutOfToleranceSlot) : QString();
                },
                CsvColumn::TimeOfDay};
    // Last, so that readers of the earlier columns by position keep working.
    columns += {"day_without_data", QStringLiteral("Весь день без данных"),
                [](const CabinetSummary &c) { return coverageWord(c.coverage()); }, CsvColumn::Text};
    return columns;
}

const QList<CsvColumn> &csvColumns()
{
    // The table is built on the first call and reused by every later csv() call; its lambdas hold
    // only captured values, so no report state lives in it.
    static const QList<CsvColumn> columns = buildColumns();
    return columns;
}

}  // namespace

QByteArray csv(const DayReport &report, csv::Dialect dialect)
{
    const QList<CsvColumn> &columns = csvColumns();
    const bool excel = dialect == csv::Dialect::Excel;
    // Excel: the day in front, so rows of several days can be put together,
    // and the first time out of tolerance as a date and time.
    const QString day = report.date.isValid() ? report.date.toString(QStringLiteral("dd.MM.yyyy")) : QString();
    // The header row is written first; with no cabinets the output is that row alone.
    csv::Writer out(dialect);
    QList<csv::Field> header;
    if (excel)
        header << csv::text(QStringLiteral("Дата"));
    for (const CsvColumn &column : columns)
        header << csv::text(excel ? column.title : QString::fromLatin1(column.name));
    out.row(header);
    for (const CabinetSummary &c : report.cabinets) {
        QList<csv::Field> row;
        if (excel)
            row << csv::text(day);
        for (const CsvColumn &column : columns) {
            QString value = column.value(c);
            // Only a non-empty time, in the Excel dialect, with a valid date gets the day in
            // front, which gives "dd.MM.yyyy HH:MM:SS".
            if (excel && column.kind == CsvColumn::TimeOfDay && !value.isEmpty() && !day.isEmpty())
                value = day + u' ' + value;
            row << csv::Field{value, column.kind == CsvColumn::Number};
        }
        out.row(row);
    }
    return out.bytes();
}

bool writeCsv(const DayReport &report, const QString &outFile, QString *message, csv::Dialect dialect)
{
    // The whole CSV is built in memory by csv() before savefile::save receives it.
    return savefile::save(outFile, csv(report, dialect), message);
}

}  // namespace report
