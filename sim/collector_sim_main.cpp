// collector-sim: a simulated statistics collector on a pseudo-terminal. The
// first line on standard output is the path to open as the serial port.
#include "common/stopsignals.h"
#include "sim/card/simcard.h"
#include "sim/collector.h"
#include "sim/day/dayplayer.h"
#include "sim/gsm/gsmmodule.h"
#include "sim/kernels/bootkernels.h"
#include "sim/kernels/kernelreport.h"
#include "sim/linetimings.h"
#include "sim/ptyendpoint.h"
#include "sim/sensors/demosensors.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSaveFile>

#include <cstdio>

// Builds a collector from the demonstration configuration and the options, then adds boot kernels,
// sensors, optional card, GSM module and day player. It serves on a pseudo-terminal until quit. A
// bad option value returns 2; failing to open the terminal, catch signals or write the report
// returns 1.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("collector-sim"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Simulated statistics collector served on a pseudo-terminal.\n"
        "Prints the terminal's path as the first line, then serves until SIGTERM or SIGINT."));
    parser.addHelpOption();
    const QCommandLineOption noCard(QStringLiteral("no-card"), QStringLiteral("Report no SD card and no task."));
    const QCommandLineOption noTime(QStringLiteral("no-time"), QStringLiteral("Start with the clock not set."));
    const QCommandLineOption silent(QStringLiteral("silent"), QStringLiteral("Receive everything, send nothing."));
    const QCommandLineOption refuse(QStringLiteral("refuse"),
                                    QStringLiteral("Answer command CODE with %N (may be repeated)."),
                                    QStringLiteral("CODE"));
    const QCommandLineOption reportMs(QStringLiteral("report-ms"),
                                      QStringLiteral("Interval of cabinet report cycles, 0 for none."),
                                      QStringLiteral("N"));
    const QCommandLineOption gsm(QStringLiteral("gsm-chatter"),
                                 QStringLiteral("Talk to the GSM module now and then (marker bytes 3 and 4)."));
    const QCommandLineOption pace(QStringLiteral("pace"),
                                  QStringLiteral("Send no faster than the real line, %1 bytes/s (the default).")
                                      .arg(LineTimings::lineRate));
    const QCommandLineOption card(QStringLiteral("card"), QStringLiteral("Serve the files of DIR as the SD card."),
                                  QStringLiteral("DIR"));
    parser.addOptions({noCard, noTime, silent, refuse, reportMs, gsm, pace, card});
    const QCommandLineOption gsmSettings(QStringLiteral("gsm-settings"),
                                         QStringLiteral("Settings text of the GSM module."), QStringLiteral("TEXT"));
    const QCommandLineOption gsmFault(QStringLiteral("gsm-fault"),
                                      QStringLiteral("GSM module fault: wrong-checksum, silent or nak-first "
                                                     "(may be repeated)."),
                                      QStringLiteral("NAME"));
    parser.addOption(gsmSettings);
    parser.addOption(gsmFault);
    const QCommandLineOption instant(QStringLiteral("instant"),
                                     QStringLiteral("No line model: read at once, answer at once, send at any speed."));
    const QCommandLineOption pollMs(QStringLiteral("poll-ms"),
                                    QStringLiteral("The collector reads its input every N ms (default %1).")
                                        .arg(LineTimings().devicePollMs),
                                    QStringLiteral("N"));
    const QCommandLineOption answerMs(QStringLiteral("answer-ms"),
                                      QStringLiteral("Processing delay before an answer, N ms (default %1).")
                                          .arg(LineTimings().answerDelayMs),
                                      QStringLiteral("N"));
    const QCommandLineOption cabinetError(QStringLiteral("cabinet-error"),
                                          QStringLiteral("The boot kernel of cabinet A refuses its N-th block "
                                                         "(counted from 0, every block sent counts)."),
                                          QStringLiteral("A:N"));
    const QCommandLineOption collectorRefuse(QStringLiteral("collector-refuse"),
                                             QStringLiteral("The collector's boot kernel refuses its N-th block."),
                                             QStringLiteral("N"));
    const QCommandLineOption kernelReport(QStringLiteral("kernel-report"),
                                          QStringLiteral("At exit, write what every boot kernel holds to FILE."),
                                          QStringLiteral("FILE"));
    const QCommandLineOption cabinetList(QStringLiteral("cabinets"),
                                         QStringLiteral("The cabinets on the bus, reported connected and each with "
                                                        "its boot kernel: numbers 1..62 separated by commas, or "
                                                        "none for an empty bus."),
                                         QStringLiteral("LIST"));
    const QCommandLineOption unplug(QStringLiteral("unplug-at"),
                                    QStringLiteral("The cable is pulled when cabinet A's kernel has received its "
                                                   "N-th block (from 0): the simulator ends."),
                                    QStringLiteral("A:N"));
    parser.addOptions({instant, pollMs, answerMs, cabinetError, collectorRefuse, kernelReport, cabinetList, unplug});
    const QCommandLineOption day(QStringLiteral("day"),
                                 QStringLiteral("Live through the demonstration day (alarms, a cabinet gone, silence) "
                                                "SPEED times faster than real time, over and over."),
                                 QStringLiteral("SPEED"));
    parser.addOption(day);
    // QCommandLineParser::process prints help or an error and exits on --help or an unknown
    // option, so nothing below runs then.
    parser.process(app);

    // Every option that changes the configuration is applied before the Collector is built from
    // it, because the collector receives a copy here.
    CollectorConfig config = CollectorConfig::demonstration();
    config.gsmChatter = parser.isSet(gsm);
    // Without a card there is no task file either.
    if (parser.isSet(noCard)) {
        config.cardPresent = false;
        config.taskPresent = false;
    }
    // The clock offset is optional; resetting it leaves the clock unset.
    if (parser.isSet(noTime))
        config.clockOffsetMs.reset();
    if (parser.isSet(reportMs)) {
        bool ok = false;
        const int ms = parser.value(reportMs).toInt(&ok);
        // Zero is accepted and means no report cycles; negative values or non-numbers return 2.
        if (!ok || ms < 0) {
            std::fprintf(stderr, "collector-sim: --report-ms needs a number of milliseconds\n");
            return 2;
        }
        config.reportMs = ms;
    }

    if (parser.isSet(cabinetList)) {
        config.cabinets.clear();
        const QString list = parser.value(cabinetList);
        // "none" gives an empty bus. Any other value is split at commas, so an empty value yields
        // one empty part, which fails toInt and returns 2.
        for (const QString &part : list == QLatin1String("none") ? QStringList() : list.split(QLatin1Char(','))) {
            bool ok = false;
            const int number = part.toInt(&ok);
            if (!ok || number < 1 || number > 62) {
                std::fprintf(stderr, "collector-sim: --cabinets needs numbers 1..62 separated by commas, or none\n");
                return 2;
            }
            // Every listed cabinet starts connected and monitored. A repeated number simply
            // rewrites the same entry.
            config.cabinets.insert(number, CollectorConfig::linkConnected | CollectorConfig::monitored);
        }
    }

    Collector collector(config);
    collector.setSilent(parser.isSet(silent));
    // --refuse may be repeated; each code from 0 to 31 is marked refused on the collector.
    for (const QString &value : parser.values(refuse)) {
        bool ok = false;
        const int code = value.toInt(&ok);
        if (!ok || code < 0 || code > 31) {
            std::fprintf(stderr, "collector-sim: --refuse needs a command code 0..31\n");
            return 2;
        }
        collector.setRefused(quint8(code), true);
    }

    // The timing overrides below apply on top of the chosen base, so "--instant --poll-ms 5" keeps
    // the instant line model but polls every 5 ms.
    LineTimings line = parser.isSet(instant) ? LineTimings::instant() : LineTimings();
    // Each pair links an option to the LineTimings field it sets through a pointer to member, so
    // both options share one parse and one error message naming the option.
    for (const auto &[option, field] : {std::pair{&pollMs, &LineTimings::devicePollMs},
                                        std::pair{&answerMs, &LineTimings::answerDelayMs}}) {
        if (!parser.isSet(*option))
            continue;
        bool ok = false;
        const int ms = parser.value(*option).toInt(&ok);
        if (!ok || ms < 0) {
            std::fprintf(stderr, "collector-sim: --%s needs a number of milliseconds\n",
                         qPrintable(option->names().constFirst()));
            return 2;
        }
        line.*field = ms;
    }

    // The bus behind the collector: a boot kernel in every cabinet, sensors
    // in some of them, and the collector's own kernel.
    BootKernels *kernels = BootKernels::install(collector);
    installDemoSensors(collector);
    for (const QString &value : parser.values(cabinetError)) {
        const QStringList parts = value.split(QLatin1Char(':'));
        bool okAddress = false, okBlock = false;
        const int address = parts.value(0).toInt(&okAddress);
        const int block = parts.value(1).toInt(&okBlock);
        // A null kernel from addCabinet is taken as an invalid address. A value with a missing
        // part fails toInt through parts.value(), which returns an empty string.
        const auto kernel = okAddress ? kernels->addCabinet(address) : nullptr;
        if (parts.size() != 2 || !kernel || !okBlock || block < 0) {
            std::fprintf(stderr, "collector-sim: --cabinet-error needs A:N, A a cabinet 1..62, N from 0\n");
            return 2;
        }
        kernel->faults.errorAt.insert(block, 0x5A);
    }
    for (const QString &value : parser.values(collectorRefuse)) {
        bool ok = false;
        const int block = value.toInt(&ok);
        if (!ok || block < 0) {
            std::fprintf(stderr, "collector-sim: --collector-refuse needs a block number from 0\n");
            return 2;
        }
        // Every --collector-refuse value adds a block number to the refusals of the collector's
        // own kernel.
        kernels->collectorKernel().faults.refusals.insert(block);
    }

    if (parser.isSet(unplug)) {
        const QStringList parts = parser.value(unplug).split(QLatin1Char(':'));
        bool okAddress = false, okBlock = false;
        const int address = parts.value(0).toInt(&okAddress);
        const int block = parts.value(1).toInt(&okBlock);
        // Only the last --unplug-at value is used, because value() returns the last occurrence.
        const auto kernel = okAddress ? kernels->addCabinet(address) : nullptr;
        if (parts.size() != 2 || !kernel || !okBlock || block < 0) {
            std::fprintf(stderr, "collector-sim: --unplug-at needs A:N, A a cabinet 1..62, N from 0\n");
            return 2;
        }
        // Quitting ends the event loop normally, so the kernel report below is still written.
        kernel->onBlock = [block](CabinetKernel::Unit, int reception) {
            if (reception == block)
                QCoreApplication::quit();
        };
    }

    if (parser.isSet(card)) {
        QString error;
        // A line with a positive byte rate makes the card stream at the line rate; a line without
        // one, such as the instant model, uses the pseudo-terminal rate.
        if (!serveCardFolder(collector, parser.value(card), line.bytesPerSecond > 0, &error)) {
            std::fprintf(stderr, "collector-sim: %s\n", qPrintable(error));
            return 2;
        }
    }

    QString gsmError;
    // Settings are passed only when the option is given, so the GSM module can tell an empty TEXT
    // from no option at all.
    const auto typedGsm = parser.isSet(gsmSettings) ? std::optional(parser.value(gsmSettings)) : std::nullopt;
    if (!GsmModule::installWithOptions(collector, typedGsm, parser.values(gsmFault), &gsmError)) {
        std::fprintf(stderr, "collector-sim: %s\n", qPrintable(gsmError));
        return 2;
    }

    if (parser.isSet(day)) {
        bool ok = false;
        const double speed = parser.value(day).toDouble(&ok);
        // The speed must be above 0 and at most 1000; 10 plays the day ten times faster than real
        // time.
        if (!ok || speed <= 0 || speed > 1000) {
            std::fprintf(stderr, "collector-sim: --day needs a speed above 0, up to 1000\n");
            return 2;
        }
        // The player is parented to the collector and scripted from the final cabinet list, so
        // --cabinets shapes the day.
        auto *player = new DayPlayer(collector, DayScript::demonstration(config.cabinets), 0, &collector);
        player->startLive(speed);
    }

    PtyEndpoint endpoint(collector);
    if (!endpoint.open()) {
        std::fprintf(stderr, "collector-sim: %s\n", qPrintable(endpoint.errorText()));
        return 1;
    }
    // The line timings take effect on the endpoint only after it is open.
    endpoint.setLine(line);
    // SIGTERM and SIGINT call QCoreApplication::quit, ending exec() the same way --unplug-at does.
    if (!stopOnSignals(&app, &QCoreApplication::quit)) {
        std::fprintf(stderr, "collector-sim: cannot catch signals\n");
        return 1;
    }

    // The path is flushed at once because standard output is fully buffered when piped, and a
    // parent reading the first line would otherwise wait.
    std::printf("%s\n", qPrintable(endpoint.slavePath()));
    std::fflush(stdout);
    const int code = app.exec();
    endpoint.takeWaitingInput();
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves any earlier report intact.
    if (parser.isSet(kernelReport)) {
        QSaveFile report(parser.value(kernelReport));
        if (!report.open(QIODevice::WriteOnly) || report.write(describeKernels(*kernels)) < 0 || !report.commit()) {
            std::fprintf(stderr, "collector-sim: cannot write the kernel report\n");
            return 1;
        }
    }
    // The result of exec() is returned once the report, if any, has been written.
    return code;
}
