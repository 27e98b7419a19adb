/*
 * Builds the day's summary of every cabinet from a statistics file. runReport starts from the
 * saved tolerances and lets the command line override them for this run only. It then loads the
 * report with report::loadReport and picks the output. CSV goes to stdout when neither --csv nor
 * --pdf is given; otherwise it writes the named files. No link is opened.
 */
#include "clicontext.h"
#include "report/dayreport.h"
#include "report/summarycsv.h"
#include "report/summarypages.h"

#include <QCommandLineParser>
#include <cstdio>

namespace {

// A tolerance given on the command line must lie in the range the window's
// spin boxes allow; the saved settings are not changed.
bool parseTolerance(const QString &text, double low, double high, double *value)
{
    bool ok = false;
    const double v = text.toDouble(&ok);
    if (!ok || !(v >= low && v <= high))
        return false;
    *value = v;
    return true;
}

int runReport(CliContext &context, const QStringList &args)
{
    if (!args.isEmpty())
        return fail(QStringLiteral("report: unexpected argument %1").arg(args.first()), 2);
    const QCommandLineParser &options = context.options();
    const QString file = options.value(QStringLiteral("file"));
    const QString csv = options.value(QStringLiteral("csv"));
    const QString pdf = options.value(QStringLiteral("pdf"));
    // The saved tolerances are the starting point. Each option replaces only its own field, and
    // only in this copy.
    report::Tolerances tolerances = report::Tolerances::load();
    const QString temperature = QStringLiteral("temperature-tolerance");
    if (options.isSet(temperature)
        && !parseTolerance(options.value(temperature), report::Tolerances::minTemperature,
                           report::Tolerances::maxTemperature, &tolerances.temperature))
        return fail(QStringLiteral("report: --temperature-tolerance must be %1 … %2")
                        .arg(report::Tolerances::minTemperature)
                        .arg(report::Tolerances::maxTemperature),
                    2);
    const QString humidity = QStringLiteral("humidity-tolerance");
    if (options.isSet(humidity)
        && !parseTolerance(options.value(humidity), report::Tolerances::minHumidity, report::Tolerances::maxHumidity,
                           &tolerances.humidity))
        return fail(QStringLiteral("report: --humidity-tolerance must be %1 … %2")
                        .arg(report::Tolerances::minHumidity)
                        .arg(report::Tolerances::maxHumidity),
                    2);
    // This check comes after the tolerances, so a bad tolerance is reported even when --file is
    // missing too.
    if (file.isEmpty())
        return fail(QStringLiteral("report needs --file PATH"), 2);
    csv::Dialect dialect = csv::Dialect::Plain;
    // The option's declared default is "plain", so an absent --csv-dialect reads as plain and only
    // a misspelt name fails.
    if (!csv::parseDialect(options.value(QStringLiteral("csv-dialect")), &dialect))
        return fail(QStringLiteral("report: --csv-dialect must be plain or excel"), 2);

    report::DayReport day;
    QString message;
    if (!report::loadReport(file, tolerances, &day, &message))
        return fail(message);
    // loadReport can succeed and still leave a message. It is printed on stderr so that stdout
    // stays pure CSV.
    if (!message.isEmpty())
        std::fprintf(stderr, "%s\n", qPrintable(message));

    if (csv.isEmpty() && pdf.isEmpty()) {
        const QByteArray text = report::csv(day, dialect);
        // The bytes are written raw, so the Excel dialect's byte-order mark and CR LF reach stdout
        // unchanged.
        std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
        return 0;
    }
    // Both files may be asked for. The CSV is written first, and a CSV failure returns before the
    // PDF is tried.
    if (!csv.isEmpty() && !report::writeCsv(day, csv, &message, dialect))
        return fail(message);
    if (!pdf.isEmpty() && !report::writePdf(day, pdf, &message))
        return fail(message);
    return 0;
}

const CliCommandRegistration registration(
    {"report", "report --file PATH [--csv OUT] [--csv-dialect excel] [--pdf OUT] [--temperature-tolerance T] [--humidity-tolerance H]\n"
               "                        the day's summary of every cabinet; CSV on stdout without --csv/--pdf",
     runReport,
     [](QCommandLineParser &parser) {
         parser.addOptions({
             {QStringLiteral("file"), QStringLiteral("The statistics file."), QStringLiteral("PATH")},
             {QStringLiteral("csv"), QStringLiteral("Write the summary as CSV to OUT."), QStringLiteral("OUT")},
             {QStringLiteral("csv-dialect"),
              QStringLiteral("plain (commas, decimal point) or excel (semicolons, decimal comma, Russian titles)."),
              QStringLiteral("D"), QStringLiteral("plain")},
             {QStringLiteral("pdf"), QStringLiteral("Write the summary as PDF pages to OUT."), QStringLiteral("OUT")},
             {QStringLiteral("temperature-tolerance"),
              QStringLiteral("Allowed temperature deviation for this run (the saved one is kept)."),
              QStringLiteral("T")},
             {QStringLiteral("humidity-tolerance"),
              QStringLiteral("Allowed humidity deviation for this run (the saved one is kept)."), QStringLiteral("H")},
         });
     }});

}  // namespace
