/*
 * Implements flash-cabinets. The main-unit and indicator images are checked and their summary
 * printed before the link is opened, so --dry-run works without a collector. A real write opens
 * the link and waits one cabinet report cycle to learn who is listening. It warns about absent
 * addresses and asks for confirmation. It then updates the addresses in turn while holding the
 * firmware exchange grant, and finishCabinets gives the exit code.
 */
#include "cabinets/cabinetroll.h"
#include "clicontext.h"
#include "flashconsole.h"
#include "link/link.h"

#include <QCommandLineParser>
#include <QSet>

namespace {

// "5", "5,7,9"; 63 (every cabinet) stands alone.
bool parseAddresses(const QString &text, QList<int> *addresses)
{
    // seen rejects a repeated number. An empty part such as the middle of "5,,7" does not parse
    // and fails too.
    QSet<int> seen;
    for (const QString &part : text.split(u',')) {
        bool ok = false;
        const int a = part.trimmed().toInt(&ok);
        if (!ok || a < 1 || a > CabinetRoll::broadcastAddress || seen.contains(a))
            return false;
        seen.insert(a);
        addresses->append(a);
    }
    // The broadcast address passes only alone: "63" is accepted, "5,63" is refused. On failure
    // addresses may hold part of the list, but the caller discards it.
    return !addresses->isEmpty() && (addresses->size() == 1 || !seen.contains(CabinetRoll::broadcastAddress));
}

int runFlashCabinets(CliContext &context, const QStringList &args)
{
    const QCommandLineParser &options = context.options();
    if (!args.isEmpty())
        return fail(QStringLiteral("flash-cabinets takes no arguments; the images are --main and --ind"), 2);
    const QString mainFile = options.value(QStringLiteral("main"));
    const QString indicatorFile = options.value(QStringLiteral("ind"));
    if (mainFile.isEmpty() || indicatorFile.isEmpty())
        return fail(QStringLiteral("flash-cabinets needs both --main FILE and --ind FILE"), 2);
    QList<int> addresses;
    // No --address means "63", every cabinet at once.
    if (!parseAddresses(options.isSet(QStringLiteral("address")) ? options.value(QStringLiteral("address"))
                                                                  : QStringLiteral("63"),
                        &addresses))
        return fail(QStringLiteral("--address takes cabinet numbers 1 to 62 separated by commas, each once, "
                                   "or 63 alone for every cabinet"),
                    2);

    FlashConsole console(context.ui());
    FirmwareUpdate update(context.link(), console);
    FirmwareUpdate::Files files;
    files.main = mainFile;
    files.indicator = indicatorFile;
    files.regenerate = false;
    update.setFiles(files);

    QStringList summary;
    // The summary is printed even when a check fails, so the lines explaining the failure are
    // visible.
    const bool imagesGood = update.cabinetSummary(addresses, &summary);
    for (const QString &line : summary)
        printOut(line);
    if (!imagesGood)
        return fail(QStringLiteral("an image file failed its check; nothing written"));
    if (options.isSet(QStringLiteral("dry-run")))
        return 0;

    QString error;
    if (!context.connectLink(&error))
        return fail(error);
    Link &link = context.link();
    // Who is listening: one whole report cycle, or the time after which the
    // window too would show every cabinet absent.
    CabinetRoll roll(link);
    // Waits at most cabinetReportMs; false means no full cycle of reports arrived in that time.
    const bool reports = roll.waitForCycle(link.timings().cabinetReportMs);
    // The link closed during the wait, so nothing has been sent yet.
    if (link.closing())
        return fail(QStringLiteral("nothing written: stopped while waiting for the cabinet reports"));
    QString warning = roll.absenceWarning(addresses);
    // The note about missing reports is put before the absence warning, so both are shown at the
    // confirmation.
    if (!reports)
        warning = QStringLiteral("Сборщик не прислал отчётов о шкафах за %1 с. ").arg(link.timings().cabinetReportMs / 1000)
                  + warning;
    // A nonzero value is already an exit code whose reason has been printed.
    if (const int refused = confirmFlash(context, warning))
        return refused;

    // Both callbacks capture locals by reference; roll and console outlive the update calls below.
    update.reportedPresent = [&roll](int address) { return roll.present(address); };
    update.progressChanged = [&console](const UpdateProgress &p) { console.showProgress(p); };
    QList<FirmwareUpdate::CabinetResult> results;
    {
        // The grant is held only while the updates run and is released at the end of this block.
        const ExchangeGrant grant(link.exchanges(), QStringLiteral("firmware"));
        results = update.updateCabinetsInTurn(addresses);
    }
    // Closes the open log line first, then the progress line, so the result table starts on a
    // fresh line.
    console.endLine();
    context.ui().endProgressLine();
    return finishCabinets(addresses, results);
}

const CliCommandRegistration registration(
    {"flash-cabinets",
     "flash-cabinets --main FILE --ind FILE [--address N[,N...]] [--dry-run] [--yes]  write the cabinets' "
     "firmware; exit 0 written, 3 sent but unconfirmed",
     runFlashCabinets, [](QCommandLineParser &parser) {
         parser.addOption({QStringLiteral("main"), QStringLiteral("Image of the cabinets' main unit."),
                           QStringLiteral("FILE")});
         parser.addOption({QStringLiteral("ind"), QStringLiteral("Image of the cabinets' indicator."),
                           QStringLiteral("FILE")});
         parser.addOption({QStringLiteral("address"),
                           QStringLiteral("Cabinet numbers 1 to 62, separated by commas, updated in turn; "
                                          "63, the default, reaches every cabinet at once."),
                           QStringLiteral("N[,N...]")});
         parser.addOption({QStringLiteral("dry-run"),
                           QStringLiteral("Check the images and show what would be sent; touch nothing.")});
         parser.addOption({QStringLiteral("yes"),
                           QStringLiteral("Write without asking, even when no cabinet was reported listening.")});
     }});

}  // namespace
