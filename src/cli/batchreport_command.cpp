/*
 * Implements the batch-report command. It checks the cabinet, picks the span either from two dates
 * or from the task placement that covers a date, and loads that cabinet's days from the cache
 * folder. Damaged records are reported per day on stderr. The report goes to stdout as CSV, or to
 * the CSV and/or PDF files named by the options. Usage errors exit with code 2.
 */
#include "batch/batchreport.h"
#include "batch/batchseries.h"
#include "clicontext.h"
#include "tasks/taskdata.h"
#include "viewer/cachefolder.h"

#include <QCommandLineParser>
#include <QDir>
#include <cstdio>

namespace {

// The span named on the command line: --from/--to, or the placement of the
// cabinet's task that covers --placement's date.
bool chooseSpan(const QCommandLineParser &options, int cabinet, batch::BatchSpan *span, QString *label,
                QString *error)
{
    const bool byDates = options.isSet(QStringLiteral("from")) || options.isSet(QStringLiteral("to"));
    const bool byPlacement = options.isSet(QStringLiteral("placement"));
    // Exactly one way of choosing is allowed: both or neither is a usage error. Giving either
    // --from or --to selects the date form.
    if (byDates == byPlacement) {
        *error = QStringLiteral("batch-report needs either --from DATE --to DATE or --placement DATE");
        return false;
    }
    if (byDates) {
        const QDate from = batch::parseDate(options.value(QStringLiteral("from")));
        const QDate to = batch::parseDate(options.value(QStringLiteral("to")));
        if (!from.isValid() || !to.isValid()) {
            *error = QStringLiteral("batch-report: dates are YYYY-MM-DD or DD.MM.YYYY");
            return false;
        }
        *span = batch::BatchSpan::ofDates(from, to);
        return true;
    }
    const QDate date = batch::parseDate(options.value(QStringLiteral("placement")));
    if (!date.isValid()) {
        *error = QStringLiteral("batch-report: dates are YYYY-MM-DD or DD.MM.YYYY");
        return false;
    }
    QList<batch::Placement> placements;
    // readPlacements fills in its own error text when the task file cannot be read.
    if (!batch::readPlacements(TaskDataFolder(options.value(QStringLiteral("data"))), cabinet, &placements, error))
        return false;
    // A negative index means no placement of this cabinet's task had started by that date.
    const int at = batch::placementAt(placements, date);
    if (at < 0) {
        *error = QStringLiteral("batch-report: the task of cabinet %1 has no placement started by %2")
                     .arg(cabinet)
                     .arg(batch::shortDate(date));
        return false;
    }
    *span = placements.at(at).span();
    *label = placements.at(at).name;
    return true;
}

int runBatchReport(CliContext &context, const QStringList &args)
{
    if (!args.isEmpty())
        return fail(QStringLiteral("batch-report: unexpected argument %1").arg(args.first()), 2);
    const QCommandLineParser &options = context.options();
    bool ok = false;
    const int cabinet = options.value(QStringLiteral("cabinet")).toInt(&ok);
    // The cabinet must be a whole number from 1 to 63; for example "abc" fails toInt and is
    // rejected.
    if (!ok || cabinet < 1 || cabinet > 63)
        return fail(QStringLiteral("batch-report: --cabinet must be 1 … 63"), 2);
    batch::BatchSpan span;
    QString label;
    QString error;
    if (!chooseSpan(options, cabinet, &span, &label, &error))
        return fail(error, 2);
    // Validity and length are checked after either choice, so a placement's span must pass the
    // same limits as typed dates.
    if (!span.isValid())
        return fail(QStringLiteral("batch-report: --from must not be later than --to"), 2);
    if (span.dayCount() > batch::maxBatchDays)
        return fail(QStringLiteral("batch-report: at most %1 days").arg(batch::maxBatchDays), 2);

    const QString cacheDir = options.value(QStringLiteral("cache"));
    if (!QDir(cacheDir).exists())
        return fail(QStringLiteral("batch-report: no cache folder %1").arg(cacheDir));
    CacheFolder cache(cacheDir);
    // The file list is read before loading, so loadBatch sees the day files that exist now.
    cache.refresh();
    batch::Batch b = batch::loadBatch(cache, cabinet, span, report::Tolerances::load());
    b.label = label;
    for (const batch::BatchDay &d : b.days)
        if (d.damagedRecords)
            std::fprintf(stderr, "%s: %d damaged records skipped\n", qPrintable(d.fileName), d.damagedRecords);

    const QString csv = options.value(QStringLiteral("csv"));
    const QString pdf = options.value(QStringLiteral("pdf"));
    QString message;
    // With neither output option, the CSV text goes to stdout and nothing is written to disk.
    if (csv.isEmpty() && pdf.isEmpty()) {
        const QByteArray text = batch::csv(b);
        std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
        return 0;
    }
    // Both files may be requested. The CSV is written first, and if it fails the PDF is not
    // attempted.
    if (!csv.isEmpty() && !batch::writeCsv(b, csv, &message))
        return fail(message);
    if (!pdf.isEmpty() && !batch::writePdf(b, pdf, &message))
        return fail(message);
    return 0;
}

// A namespace-scope object: its constructor registers the command during static initialisation.
const CliCommandRegistration registration(
    {"batch-report",
     "batch-report --cabinet N (--from DATE --to DATE | --placement DATE) [--csv OUT] [--pdf OUT]\n"
     "                        a cabinet's figures per day of a batch; CSV on stdout without --csv/--pdf",
     runBatchReport,
     [](QCommandLineParser &parser) {
         // Only cache and data have default folders; every other option must be given.
         parser.addOptions({
             {QStringLiteral("cabinet"), QStringLiteral("The cabinet, 1 to 63."), QStringLiteral("N")},
             {QStringLiteral("from"), QStringLiteral("First day, YYYY-MM-DD or DD.MM.YYYY."), QStringLiteral("DATE")},
             {QStringLiteral("to"), QStringLiteral("Last day, included."), QStringLiteral("DATE")},
             {QStringLiteral("placement"),
              QStringLiteral("The placement of the cabinet's task that covers DATE (or last started before it)."),
              QStringLiteral("DATE")},
             {QStringLiteral("csv"), QStringLiteral("Write the report as CSV to OUT."), QStringLiteral("OUT")},
             {QStringLiteral("pdf"), QStringLiteral("Write the report as PDF pages to OUT."), QStringLiteral("OUT")},
             {QStringLiteral("cache"), QStringLiteral("The folder of day files."), QStringLiteral("DIR"),
              QStringLiteral("cache")},
             {QStringLiteral("data"), QStringLiteral("The folder of the task files."), QStringLiteral("DIR"),
              QStringLiteral("data")},
         });
     }});

}  // namespace
