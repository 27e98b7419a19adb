// bench_line: a sensor read and a ten-block cabinet update over the simulated
// line at the real rate, with the program's own pauses, against their ideal
// time measured in the same run: the pauses the procedures prescribe plus the
// time the bytes they wrote take on the line. A real drain makes every pause
// start when the bytes have left; the ratio shows how much more it costs.
#include "firmware/firmwareimage.h"
#include "firmware/firmwareupdate.h"
#include "firmware/hexfile.h"
#include "firmware/imagebuilder.h"
#include "firmware/kernelprotocol.h"
#include "integration/firmware_sim/hexprogram.h"
#include "link/link.h"
#include "link/operatorui.h"
#include "service/sensorservice.h"
#include "sim/collector.h"
#include "sim/kernels/bootkernels.h"
#include "sim/sensors/simsensor.h"
#include "support/recordingport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QSaveFile>
#include <QTemporaryDir>
#include <cstdio>

namespace {

// At 460800 bps with 8N1 framing each byte costs ten bits, so 46080 bytes leave per second; 4608
// written bytes, for example, count as 0.1 s of line time in the ideal.
constexpr double lineRate = 46080.0;   // bytes/s at 460800 bps, 8N1

struct Bench
{
    // The members are built in declaration order, and the link's port factory captures this and
    // uses collector and written, so both must stay declared above link.
    Collector collector{CollectorConfig::quiet()};
    ScriptedOperator ui;
    std::shared_ptr<QByteArray> written = std::make_shared<QByteArray>();
    Link link{[this](const QString &) { return std::make_unique<RecordingPort>(&collector, written); }, ui};

    // Opens the simulated port and blocks in waitUntil until the link reports Open, so the timed
    // work never includes opening the port.
    Bench()
    {
        link.setMeasurementLogPath(QString());
        link.setPort(QStringLiteral("sim:bench"), QStringLiteral("sim"));
        link.startPump();
        link.waitUntil([this] { return link.state() == Link::Open; });
    }
    ~Bench() { link.setClosing(); }
};

// The ideal is the prescribed pauses plus the bytes' time on the line. With pauses of 0.5 s and
// 2304 bytes, 2304 / 46080 = 0.05 s, so the ideal is 0.55 s; a measured 0.605 s prints 1.1000 x
// and +10.00 %.
void report(const char *what, double seconds, double pauses, qsizetype bytes)
{
    const double ideal = pauses + double(bytes) / lineRate;
    std::printf("%s\n", what);
    std::printf("  ideal: pauses %.3f s + %lld bytes on the line %.3f s = %.3f s\n", pauses, (long long)bytes,
                double(bytes) / lineRate, ideal);
    std::printf("  measured %.3f s   %.4f x ideal (%+.2f %%)\n", seconds, seconds / ideal, (seconds / ideal - 1) * 100);
}

bool sensorRead()
{
    // A sensor at address 7 with a default record is put on the collector's bus before the service
    // is made, so readRecord(7) has something to answer.
    Bench bench;
    auto sensor = std::make_shared<SimSensor>(bench.collector, 7);
    sensor->setRecord(SimSensor::makeRecord(7, {}));
    bench.collector.addBusDevice(sensor);
    SensorService service(bench.link, bench.ui);
    const SensorTimings pauses = service.timings();
    // The buffer is cleared after the setup, so only the bytes written during the timed read count
    // toward the ideal.
    bench.written->clear();

    QElapsedTimer clock;
    clock.start();
    const auto read = service.readRecord(7);
    const double seconds = clock.nsecsElapsed() / 1e9;
    report("sensor read (address 7), the program's pauses:", seconds,
           (pauses.settleMs + pauses.readSelectMs + pauses.replyMs) / 1000.0, bench.written->size());
    return read.outcome == SensorService::ReadOutcome::Good;
}

QByteArray imageFile(std::initializer_list<quint32> pages, quint32 seed)
{
    // Builds a hex program over the given page addresses with the seed, parses it as Intel HEX and
    // returns the built image file's bytes.
    return buildImageFile(parseIntelHex(HexProgram::onPages(pages, seed).hexText()).chunks).file;
}

bool cabinetUpdate()
{
    QTemporaryDir work;
    const QString previous = QDir::currentPath();
    // The images are written as relative names into the temporary folder, which is made the
    // current folder until the end.
    QDir::setCurrent(work.path());
    // Ten blocks: two for the indicator, eight for the main unit.
    const QList<std::pair<const char *, QByteArray>> images = {
        {"fwimg.ind", imageFile({0x000000, 0x000400}, 0x13579B)},
        {"fwimg.main", imageFile({0x000000, 0x000400, 0x000800, 0x000C00, 0x001000, 0x001400, 0x001800, 0x001C00},
                                 0x5A5A5A)},
    };
    for (const auto &[name, bytes] : images) {
        QSaveFile f(QString::fromLatin1(name));
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
            return false;
    }

    bool ok = false;
    {
        Bench bench;
        BootKernels *kernels = BootKernels::install(bench.collector);
        auto cabinet = kernels->addCabinet(5);
        FirmwareUpdate update(bench.link, bench.ui);
        update.setConverterSetup(ConverterSetup{work.filePath(QStringLiteral("no-fwmaker")), work.path(), work.path()});
        bench.written->clear();

        QElapsedTimer clock;
        clock.start();
        // The run counts as good only when the update reports Written and the simulated cabinet
        // was started exactly once.
        ok = update.updateCabinets(5) == FirmwareUpdate::Outcome::Written && cabinet->starts() == 1;
        const double seconds = clock.nsecsElapsed() / 1e9;
        using namespace bootkernel;
        // The count of pauses follows the ten blocks: four bursts, two indicator blocks, eight
        // main-unit blocks and one start.
        const double pauses = (4 * burstPauseMs + 2 * indicatorBlockPauseMs + 8 * mainBlockPauseMs + startPauseMs)
                              / 1000.0;
        report("cabinet update, 2 indicator + 8 main-unit blocks, the program's pauses:", seconds, pauses,
               bench.written->size());
    }
    QDir::setCurrent(previous);
    return ok;
}

}  // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // Both benchmarks run even when the first fails. The message names the sensor read whenever it
    // failed, and the update otherwise.
    const bool read = sensorRead();
    const bool update = cabinetUpdate();
    if (!read || !update)
        std::printf("FAILED: %s\n", !read ? "the sensor read" : "the cabinet update");
    return read && update ? 0 : 1;
}
