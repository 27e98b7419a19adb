/*
 * Implements the export command, which needs no link. It reads a statistics file and writes one
 * cabinet's day as CSV, as a chart picture, or both. Every option is checked first, and a bad one
 * fails with exit 2 before any file is touched. The CSV is then written before the picture, so a
 * CSV failure means no picture is written.
 */
#include "clicontext.h"
#include "viewer/statexport.h"

#include <QCommandLineParser>
#include <QRegularExpression>
#include <cstdio>

namespace {

// "HH:MM", 00:00 to 24:00, as the slot it begins; -1 when it is none.
int slotOfClock(const QString &text)
{
    // Exactly two digits on each side: "9:30" or "09:5" give -1.
    static const QRegularExpression form(QStringLiteral("^(\\d{2}):(\\d{2})$"));
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch())
        return -1;
    const int hours = m.captured(1).toInt(), minutes = m.captured(2).toInt();
    // 24:00 is accepted only as the day's end; 24:30 and 12:60 give -1.
    if (minutes > 59 || hours > 24 || (hours == 24 && minutes != 0))
        return -1;
    // Minutes since midnight are scaled to slots with integer division, so a time inside a slot
    // rounds down to the slot it falls in. For example, 12:00 is 720 minutes, half of 1440, and
    // gives half of slotsPerDay. 24:00 gives slotsPerDay itself, one past the last slot, which is
    // usable as a range end.
    return (hours * 60 + minutes) * statformat::slotsPerDay / (24 * 60);
}

int runExport(CliContext &context, const QStringList &args)
{
    if (!args.isEmpty())
        return fail(QStringLiteral("export: unexpected argument %1").arg(args.first()), 2);
    const QCommandLineParser &options = context.options();
    const QString file = options.value(QStringLiteral("file"));
    const QString csv = options.value(QStringLiteral("csv"));
    const QString png = options.value(QStringLiteral("png"));
    int cabinet = 0;
    QSize size = statexport::defaultPictureSize;
    // Only options actually given are read. A value that is not a whole number fails here; ranges
    // are checked below. Cabinet stays 0 when absent, so the 1 … 63 check makes it required.
    for (const char *name : {"cabinet", "width", "height"}) {
        const QString option = QString::fromLatin1(name);
        if (!options.isSet(option))
            continue;
        bool ok = false;
        const int value = options.value(option).toInt(&ok);
        if (!ok)
            return fail(QStringLiteral("export: --%1 needs a number").arg(option), 2);
        if (option == QLatin1String("cabinet"))
            cabinet = value;
        else if (option == QLatin1String("width"))
            size.setWidth(value);
        else
            size.setHeight(value);
    }
    // At least one output is needed, and --file always.
    if (file.isEmpty() || (csv.isEmpty() && png.isEmpty()))
        return fail(QStringLiteral("export needs --file PATH, --cabinet N and --csv OUT and/or --png OUT"), 2);
    if (cabinet < 1 || cabinet > 63)
        return fail(QStringLiteral("export: --cabinet must be 1 … 63"), 2);
    // The size is checked after the loop, so --width alone keeps the default height.
    if (size.width() < 200 || size.height() < 150 || size.width() > 20000 || size.height() > 20000)
        return fail(QStringLiteral("export: picture size out of range"), 2);

    csv::Dialect dialect = csv::Dialect::Plain;
    // The option's default value is "plain", so an absent --csv-dialect parses as Plain.
    if (!csv::parseDialect(options.value(QStringLiteral("csv-dialect")), &dialect))
        return fail(QStringLiteral("export: --csv-dialect must be plain or excel"), 2);

    // A part of the day: from its first minute up to, not including, the
    // last, so that ranges placed end to end export each row once.
    statexport::SlotRange range;
    for (const char *name : {"from", "to"}) {
        const QString option = QString::fromLatin1(name);
        if (!options.isSet(option))
            continue;
        const int slot = slotOfClock(options.value(option));
        if (slot < 0)
            return fail(QStringLiteral("export: --%1 needs a time HH:MM from 00:00 to 24:00").arg(option), 2);
        (option == QLatin1String("from") ? range.first : range.end) = slot;
    }
    // Equal times give an empty range and are refused, e.g. --from 10:00 --to 10:00.
    if (range.first >= range.end)
        return fail(QStringLiteral("export: --from must come before --to"), 2);

    QString message;
    if (!csv.isEmpty() && !statexport::exportCsv(file, cabinet, csv, &message, dialect, range))
        return fail(message);
    // The CSV step may leave a note in message even when it succeeds; the note is shown on stderr
    // without failing.
    if (!message.isEmpty())
        std::fprintf(stderr, "%s\n", qPrintable(message));
    message.clear();
    if (!png.isEmpty() && !statexport::exportPng(file, cabinet, png, size, &message, {.range = range}))
        return fail(message);
    // The picture's note is printed only when no CSV was asked for.
    if (!message.isEmpty() && csv.isEmpty())
        std::fprintf(stderr, "%s\n", qPrintable(message));
    return 0;
}

const CliCommandRegistration registration(
    {"export", "export --file PATH --cabinet N [--csv OUT [--csv-dialect excel]]\n"
               "                        [--png OUT [--width W --height H]] [--from HH:MM] [--to HH:MM]\n"
               "                        one cabinet's day (or its part from --from up to --to) as CSV\n"
               "                        and/or as the viewer's charts",
     runExport,
     [](QCommandLineParser &parser) {
         parser.addOptions({
             {QStringLiteral("file"), QStringLiteral("The statistics file."), QStringLiteral("PATH")},
             {QStringLiteral("cabinet"), QStringLiteral("The cabinet, 1 to 63."), QStringLiteral("N")},
             {QStringLiteral("csv"), QStringLiteral("Write the day as CSV to OUT."), QStringLiteral("OUT")},
             {QStringLiteral("csv-dialect"),
              QStringLiteral("plain (commas, decimal point) or excel (semicolons, decimal comma, named columns)."),
              QStringLiteral("D"), QStringLiteral("plain")},
             {QStringLiteral("from"), QStringLiteral("CSV rows and picture from this time of day on."), QStringLiteral("HH:MM")},
             {QStringLiteral("to"), QStringLiteral("CSV rows and picture up to this time of day (24:00 for the end)."),
              QStringLiteral("HH:MM")},
             {QStringLiteral("png"), QStringLiteral("Write the viewer's charts as a picture to OUT."),
              QStringLiteral("OUT")},
             {QStringLiteral("width"), QStringLiteral("Picture width in pixels."), QStringLiteral("W")},
             {QStringLiteral("height"), QStringLiteral("Picture height in pixels."), QStringLiteral("H")},
         });
     }});

}  // namespace
