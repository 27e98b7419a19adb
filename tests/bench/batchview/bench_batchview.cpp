// One cabinet's batch over 21 generated full days of 63 cabinets (8640
// records each, about 14.7 MB a day) against a plain read of the same 21
// files, measured in the same run, with the files in the page cache (warm)
// and dropped from it before each round (cold, Linux). Prints both times and
// their ratio; nothing here fails on a number.
//
//   plain read   each file read whole into memory, one after another
//   batch        the batch window's load: every day read, indexed, the
//                cabinet's day model and summary built, runs and gaps found
//
// Then one frame of the batch chart at 1600 x 700 px, painted into an image
// as the window paints it, over the whole batch, one day and one hour, alone
// and with two overlays, against the 16 ms of a frame at 60 Hz. Run it with
// QT_QPA_PLATFORM=offscreen where there is no display.
#include "batch/batchchart.h"
#include "batch/batchseries.h"
#include "bench/common/fullday.h"
#include "bench/common/pagecache.h"
#include "statgen.h"
#include "viewer/cachefolder.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <vector>

#ifdef Q_OS_LINUX
#include <fcntl.h>
#include <time.h>
#include <unistd.h>
#endif

namespace {

using bench::median;
using bench::dropFromPageCache;
using bench::timeMs;

constexpr int dayCount = 21;
const QDate firstDay(2026, 1, 20);

// CPU time of this thread: on a machine shared with other jobs the wall
// time of a frame also counts the time the thread waited for a core.
double threadCpuMs()
{
#ifdef Q_OS_LINUX
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
#else
    return 0;
#endif
}

bool dropAll(const QStringList &paths)
{
    bool all = true;
    for (const QString &p : paths)
        all = dropFromPageCache(p) && all;
    return all;
}

qint64 plainRead(const QStringList &paths)
{
    qint64 total = 0;
    for (const QString &p : paths) {
        QFile f(p);
        if (!f.open(QIODevice::ReadOnly))
            continue;
        total += f.readAll().size();
    }
    return total;
}

}  // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    QTemporaryDir dir;
    QStringList paths;
    for (int d = 0; d < dayCount; ++d) {
        statgen::Options o;
        o.date = firstDay.addDays(d);
        statgen::parseCabinets(QStringLiteral("1-63"), &o.cabinets, nullptr);
        o.seed = uint32_t(2026 + d);
        o.gaps = false;
        const QByteArray bytes = statgen::generateDay(o);
        QFile f(QDir(dir.path()).filePath(statgen::dayFileName(o.date)));
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            return 1;
        paths.append(f.fileName());
    }
    std::printf("%d day files of 63 cabinets, %lld bytes each\n\n", dayCount,
                static_cast<long long>(QFileInfo(paths.first()).size()));

    CacheFolder cache(dir.path());
    cache.refresh();
    const batch::BatchSpan span = batch::BatchSpan::ofDates(firstDay, firstDay.addDays(dayCount - 1));
    const report::Tolerances tolerances;
    volatile long long sink = 0;

    // Each round times both, so that a busy machine slows them alike.
    std::vector<double> read, load, ratio;
    for (int round = 0; round < 9; ++round) {
        read.push_back(timeMs([&] { sink = sink + plainRead(paths); }));
        load.push_back(timeMs([&] { sink = sink + batch::loadBatch(cache, 12, span, tolerances).alarms.size(); }));
        ratio.push_back(load.back() / read.back());
    }
    std::printf("warm (files in the page cache)\n");
    std::printf("%-40s %9.1f ms   %6.2f x\n", "plain read of 21 files (baseline)", median(read), 1.0);
    std::printf("%-40s %9.1f ms   %6.2f x of the read\n", "batch of cabinet 12 over 21 days", median(load),
                median(ratio));

    std::vector<double> coldRead, coldLoad, coldRatio;
    for (int round = 0; round < 5 && dropAll(paths); ++round) {
        coldRead.push_back(timeMs([&] { sink = sink + plainRead(paths); }));
        dropAll(paths);
        coldLoad.push_back(
            timeMs([&] { sink = sink + batch::loadBatch(cache, 12, span, tolerances).alarms.size(); }));
        coldRatio.push_back(coldLoad.back() / coldRead.back());
    }
    if (!coldRead.empty()) {
        std::printf("\ncold (files dropped from the page cache before each)\n");
        std::printf("%-40s %9.1f ms   %6.2f x\n", "plain read of 21 files (baseline)", median(coldRead), 1.0);
        std::printf("%-40s %9.1f ms   %6.2f x of the read\n", "batch of cabinet 12 over 21 days",
                    median(coldLoad), median(coldRatio));
    } else {
        std::printf("\ncold: the page cache cannot be dropped here\n");
    }

    // Frames: the image is reused, as a window's backing store is.
    auto main = std::make_shared<const batch::Batch>(batch::loadBatch(cache, 12, span, tolerances));
    const QList<batch::Overlay> overlays{
        {std::make_shared<const batch::Batch>(batch::loadBatch(cache, 13, span, tolerances)), 0,
         batch::overlayColour(0), QStringLiteral("13")},
        {std::make_shared<const batch::Batch>(batch::loadBatch(cache, 14, span, tolerances)), 0,
         batch::overlayColour(1), QStringLiteral("14")}};
    QImage frame(1600, 700, QImage::Format_ARGB32_Premultiplied);
    struct View
    {
        const char *name;
        qint64 first, count;
    };
    const View views[] = {{"whole batch (181440 slots)", 0, main->slotCount()},
                          {"one day", 10 * 8640, 8640},
                          {"one hour", 10 * 8640 + 4320, 360}};
    std::printf("\nframes at 1600 x 700 px (budget 16 ms)\n");
    for (const View &v : views) {
        for (int withOverlays = 0; withOverlays < 2; ++withOverlays) {
            BatchViewport viewport;
            viewport.setTotal(main->slotCount());
            viewport.show(v.first, v.count);
            std::vector<double> wall, cpu;
            for (int i = 0; i < 21; ++i) {
                const double cpuBefore = threadCpuMs();
                wall.push_back(timeMs([&] {
                    QPainter p(&frame);
                    batch::paintBatchChart(p, frame.rect(), *main, QStringLiteral("12"),
                                           withOverlays ? overlays : QList<batch::Overlay>(), viewport);
                }));
                cpu.push_back(threadCpuMs() - cpuBefore);
            }
            std::printf("%-28s %-16s %7.2f ms   %5.2f of a frame   (CPU %6.2f ms)\n", v.name,
                        withOverlays ? "with 2 overlays" : "alone", median(wall), median(wall) / 16.0, median(cpu));
        }
    }
    return sink == -1;
}
