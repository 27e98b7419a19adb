/*
 * Reads one sensor's parameter record over the link and prints it as name and value rows. The
 * address comes from --address or defaults to SensorService::broadcastAddress. SensorService does
 * the read, and the record is laid out by the same row helpers the page uses.
 */
#include "clicontext.h"
#include "link/link.h"
#include "service/sensorrecord.h"
#include "service/sensorservice.h"

#include <QCommandLineParser>

namespace {

int runSensorRead(CliContext &context, const QStringList &args)
{
    int address = SensorService::broadcastAddress;
    const QString given = context.options().value(QStringLiteral("address"));
    // ok starts as "no positional arguments". A stray argument and an unreadable --address thus
    // end in the same single check and the same message.
    bool ok = args.isEmpty();
    if (ok && !given.isEmpty())
        address = given.toInt(&ok);
    // The accepted range runs from 1 up to SensorService::broadcastAddress, which is also the
    // default.
    if (!ok || address < 1 || address > SensorService::broadcastAddress)
        return fail(QStringLiteral("sensor-read takes only --address N, N from 1 to 63"), 2);
    QString error;
    if (!context.connectLink(&error))
        return fail(error);

    SensorService service(context.link(), context.ui());
    const SensorService::ReadResult read = service.readRecord(address);
    if (read.outcome == SensorService::ReadOutcome::NoAnswer)
        return fail(QStringLiteral("the sensor at address %1 did not answer").arg(address));
    // A bad checksum has been reported on stderr; the record is shown anyway,
    // as the page shows it.
    QStringList rows = initialSensorRows();
    showRecord(read.record, rows);
    const QStringList &names = sensorRowNames();
    // The loop reads SensorRecord::rowCount entries, so initialSensorRows and sensorRowNames must
    // each hold at least that many.
    for (int row = 0; row < SensorRecord::rowCount; ++row)
        printRow({names[row], rows[row]});
    return 0;
}

const CliCommandRegistration registration(
    {"sensor-read", "sensor-read [--address N]  print a sensor's parameters (name TAB value); N 1..63, 63 when not given",
     runSensorRead,
     [](QCommandLineParser &parser) {
         parser.addOption({QStringLiteral("address"), QStringLiteral("Bus address of the sensor, 1 to 63 (broadcast)."),
                           QStringLiteral("N")});
     }});

}  // namespace
