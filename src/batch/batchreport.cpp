/*
 * Builds a batch's per-day report as CSV, or as HTML printed to a PDF. Both walk the same static
 * column table: each column has a CSV key, a header title, a flag marking figures, and a function
 * that makes the cell text from the batch and one day. cell() blanks figure columns for days that
 * are not present. writeCsv and writePdf pass the bytes, or a writer callback, to savefile::save.
 */
#include "batch/batchreport.h"

#include "batch/batchseries.h"
#include "common/savefile.h"
#include "report/summarytable.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QTextDocument>
#include <functional>
#include <numeric>

namespace batch {

namespace {

using report::CabinetSummary;
using report::fixed;
using report::minutesText;

struct Column
{
    // The CSV header key; title is the HTML header, where \n becomes a line break.
    const char *key;
    QString title;
    bool figure;   // empty on a day without data
    std::function<QString(const Batch &, const BatchDay &)> text;
};

QString summaryText(std::function<QString(const CabinetSummary &)> get, const BatchDay &d)
{
    return get(d.summary);
}

// Deviations and duty cover the slots with data; without any they are empty.
std::function<QString(const Batch &, const BatchDay &)> ofData(std::function<QString(const CabinetSummary &)> get)
{
    // Unlike of(), which always formats, this leaves the cell empty when the day's summary has no
    // data slots.
    return [get](const Batch &, const BatchDay &d) { return d.summary.dataSlots ? get(d.summary) : QString(); };
}

std::function<QString(const Batch &, const BatchDay &)> of(std::function<QString(const CabinetSummary &)> get)
{
    return [get](const Batch &, const BatchDay &d) { return summaryText(get, d); };
}

int episodes(const CabinetSummary &c)
{
    // The sum of all entries of alarmEpisodes.
    return std::accumulate(c.alarmEpisodes.begin(), c.alarmEpisodes.end(), 0);
}

const QList<Column> &columns()
{
    // Built once; the order here is the column order of both the CSV and the HTML.
    static const QList<Column> list{
        {"date", QStringLiteral("Дата"), false,
         [](const Batch &, const BatchDay &d) { return d.date.toString(Qt::ISODate); }},
        {"day_of_incubation", QStringLiteral("День\nинкубации"), false,
         [](const Batch &b, const BatchDay &d) {
             // The day of incubation the date ends in.
             const int n = dayOfIncubation(b.span, d.date, slotsPerDay - 1);
             return n > 0 ? QString::number(n) : QString();
         }},
        {"file", QStringLiteral("Файл"), false, [](const Batch &, const BatchDay &d) { return d.fileName; }},
        {"status", QStringLiteral("Данные"), false,
         [](const Batch &, const BatchDay &d) { return d.hasData() ? QStringLiteral("есть") : d.gapText(); }},
        {"t_above_minutes", QStringLiteral("T выше,\nмин"), true,
         of([](const CabinetSummary &c) { return minutesText(c.temperature.aboveSlots); })},
        {"t_below_minutes", QStringLiteral("T ниже,\nмин"), true,
         of([](const CabinetSummary &c) { return minutesText(c.temperature.belowSlots); })},
        {"t_mean_deviation", QStringLiteral("T ср.\nоткл., °C"), true,
         ofData([](const CabinetSummary &c) { return fixed(c.temperature.meanDeviation(c.dataSlots), 2); })},
        {"h_above_minutes", QStringLiteral("Вл. выше,\nмин"), true,
         of([](const CabinetSummary &c) { return minutesText(c.humidity.aboveSlots); })},
        {"h_below_minutes", QStringLiteral("Вл. ниже,\nмин"), true,
         of([](const CabinetSummary &c) { return minutesText(c.humidity.belowSlots); })},
        {"h_mean_deviation", QStringLiteral("Вл. ср.\nоткл., %"), true,
         ofData([](const CabinetSummary &c) { return fixed(c.humidity.meanDeviation(c.dataSlots), 1); })},
        {"alarm_minutes", QStringLiteral("Аварии,\nмин"), true,
         of([](const CabinetSummary &c) { return minutesText(c.alarmSlotsTotal()); })},
        {"alarm_episodes", QStringLiteral("Аварии,\nраз"), true,
         of([](const CabinetSummary &c) { return QString::number(episodes(c)); })},
        {"door_openings", QStringLiteral("Дверь,\nраз"), true,
         of([](const CabinetSummary &c) { return QString::number(c.doorOpenings); })},
        {"heater_percent", QStringLiteral("Нагрев,\n%"), true,
         ofData([](const CabinetSummary &c) { return fixed(c.dutyPercent(c.heaterSlots), 1); })},
        {"cooler_percent", QStringLiteral("Охлажд.,\n%"), true,
         ofData([](const CabinetSummary &c) { return fixed(c.dutyPercent(c.coolerSlots), 1); })},
        {"humidifier_percent", QStringLiteral("Увлажн.,\n%"), true,
         ofData([](const CabinetSummary &c) { return fixed(c.dutyPercent(c.humidifierSlots), 1); })},
    };
    return list;
}

QString cell(const Column &c, const Batch &b, const BatchDay &d)
{
    // Only figure columns are blanked on absent days, so a missing day still gets a row with its
    // date and gap text.
    return c.figure && !d.present() ? QString() : c.text(b, d);
}

// A file name comes from the cache folder: keep a comma or quote in it from
// breaking the line.
QString csvField(const QString &text)
{
    // A field with a comma, quote or newline is enclosed in quotes, with inner quotes doubled, so
    // a,"b becomes "a,""b".
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) && !text.contains(QLatin1Char('\n')))
        return text;
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

}  // namespace

QString reportTitle(const Batch &batch)
{
    QString title = QStringLiteral("Шкаф №%1: %2 – %3")
                        .arg(batch.cabinet)
                        .arg(shortDate(batch.span.from), shortDate(batch.span.to));
    // The label is appended only when it is set.
    if (!batch.label.isEmpty())
        title += QStringLiteral(", ") + batch.label;
    return title;
}

QByteArray csv(const Batch &batch)
{
    QStringList lines;
    QStringList header;
    for (const Column &c : columns())
        header.append(QLatin1String(c.key));
    lines.append(header.join(QLatin1Char(',')));
    for (const BatchDay &d : batch.days) {
        QStringList fields;
        for (const Column &c : columns())
            fields.append(csvField(cell(c, batch, d)));
        lines.append(fields.join(QLatin1Char(',')));
    }
    // Every line ends in a newline, the last included, and the text is written as UTF-8.
    return (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();
}

QString html(const Batch &batch)
{
    QString out = QStringLiteral("<html><body style=\"font-family: sans-serif; font-size: 8pt\">"
                                 "<h3>Партия: %1</h3><p>Допуск: ±%2 °C, ±%3 %. Дни инкубации считаются с %4 %5:00.</p>"
                                 "<table border=\"1\" cellspacing=\"0\" cellpadding=\"2\" width=\"100%\"><tr>")
                      .arg(reportTitle(batch).toHtmlEscaped())
                      .arg(batch.tolerances.temperature)
                      .arg(batch.tolerances.humidity)
                      .arg(shortDate(batch.span.originDate))
                      .arg(batch.span.originHour, 2, 10, QLatin1Char('0'));
    for (const Column &c : columns())
        out += QStringLiteral("<th style=\"white-space: nowrap\">%1</th>")
                   .arg(c.title.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>")));
    out += QStringLiteral("</tr>");
    for (const BatchDay &d : batch.days) {
        // Present days with any slot out of tolerance or in alarm get a pink row, and days without
        // data get a grey one.
        const bool bad = d.present()
                         && (d.summary.outOfToleranceSlots() > 0 || d.summary.alarmSlotsTotal() > 0);
        out += d.hasData() ? (bad ? QStringLiteral("<tr style=\"background-color: #ffe4e1\">") : QStringLiteral("<tr>"))
                           : QStringLiteral("<tr style=\"background-color: #e0e0e0\">");
        for (const Column &c : columns())
            out += QStringLiteral("<td align=\"%1\"%2>%3</td>")
                       .arg(c.figure ? QStringLiteral("right") : QStringLiteral("left"),
                            c.figure ? QString() : QStringLiteral(" style=\"white-space: nowrap\""),
                            cell(c, batch, d).toHtmlEscaped());
        out += QStringLiteral("</tr>");
    }
    out += QStringLiteral("</table></body></html>");
    return out;
}

bool writeCsv(const Batch &batch, const QString &outFile, QString *message)
{
    return savefile::save(outFile, csv(batch), message);
}

bool writePdf(const Batch &batch, const QString &outFile, QString *message)
{
    // QPdfWriter needs a GUI application; under a bare QCoreApplication this returns false with a
    // message instead.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        if (message)
            *message = QStringLiteral("Для PDF нужен графический режим (QGuiApplication)");
        return false;
    }
    // The callback prints into the device that savefile::save provides and returns true on
    // completion.
    return savefile::save(outFile, [&batch](QIODevice &out) {
        QPdfWriter writer(&out);
        writer.setTitle(reportTitle(batch));
        writer.setCreator(QStringLiteral("Incubator"));
        // No margins of the writer's own: the document keeps 2 cm all round
        // for the page number, and the table needs the rest of the width.
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(0, 0, 0, 0),
                                         QPageLayout::Millimeter));
        QTextDocument document;
        document.setHtml(html(batch));
        document.print(&writer);
        return true;
    }, message);
}

}  // namespace batch
