/*
 * Implements flash-collector, following the same steps as flash-cabinets for the collector's
 * single image. It checks the image and prints its summary without a link, and stops there on
 * --dry-run. Otherwise it connects and asks for confirmation with no warning. It writes under the
 * firmware exchange grant and prints one result row with the outcome and the record's path.
 */
#include "clicontext.h"
#include "flashconsole.h"
#include "link/link.h"

#include <QCommandLineParser>

namespace {

int runFlashCollector(CliContext &context, const QStringList &args)
{
    const QCommandLineParser &options = context.options();
    if (args.size() != 1)
        return fail(QStringLiteral("flash-collector takes one image file"), 2);

    FlashConsole console(context.ui());
    FirmwareUpdate update(context.link(), console);
    FirmwareUpdate::Files files;
    files.collector = args.first();
    files.regenerate = false;
    update.setFiles(files);

    QStringList summary;
    // The summary is printed whether or not the image passed, so its reasons appear before the
    // failure.
    const bool imageGood = update.collectorSummary(&summary);
    for (const QString &line : summary)
        printOut(line);
    if (!imageGood)
        return fail(QStringLiteral("the image file failed its check; nothing written"));
    if (options.isSet(QStringLiteral("dry-run")))
        return 0;

    QString error;
    if (!context.connectLink(&error))
        return fail(error);
    if (const int refused = confirmFlash(context, {}))
        return refused;

    update.progressChanged = [&console](const UpdateProgress &p) { console.showProgress(p); };
    FirmwareUpdate::Outcome outcome;
    {
        const ExchangeGrant grant(context.link().exchanges(), QStringLiteral("firmware"));
        outcome = update.updateCollector();
    }
    console.endLine();
    context.ui().endProgressLine();
    // The row is printed before any failure check, so it appears even when the command fails.
    printRow({QStringLiteral("Итог"), outcomeText(outcome), update.lastRecordPath()});
    // A record failure decides the exit code before the outcome: even a Written collector exits 1
    // when its record is not whole.
    if (!update.lastRecordFailure().isEmpty())
        return fail(update.lastRecordFailure());
    if (outcome != FirmwareUpdate::Outcome::Written)
        return fail(QStringLiteral("the collector's firmware was not written: ") + outcomeText(outcome));
    return 0;
}

const CliCommandRegistration registration(
    {"flash-collector", "flash-collector FILE [--dry-run] [--yes]  write the collector's firmware", runFlashCollector,
     [](QCommandLineParser &parser) {
         parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("Image of the collector's program."));
         parser.addOption({QStringLiteral("dry-run"),
                           QStringLiteral("Check the image and show what would be sent; touch nothing.")});
         parser.addOption({QStringLiteral("yes"), QStringLiteral("Write without asking.")});
     }});

}  // namespace
