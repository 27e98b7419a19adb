// bench_batch: reads batches of card files from the in-process collector on
// the line model (real line rate, polling device) and compares the batch's
// time-left estimate at half-way with the time the rest really took. The
// baseline is the same estimate from the line rate alone, without the rate
// the batch has seen.
#include "files/batchread.h"
#include "unit/files/collectorfixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cmath>
#include <cstdio>

namespace {

struct Case
{
    const char *name;
    int files;
    int size;
};

void runCase(const Case &c)
{
    CollectorFixture f;
    QList<CardEntry> entries;
    quint64 total = 0;
    for (int i = 0; i < c.files; ++i) {
        const QString name = QStringLiteral("24-05-%1.INC").arg(10 + i);
        f.card->setFile(name.toLatin1(), randomBytes(c.size, quint32(i + 1)));
        entries << CollectorFixture::entry(name, c.size);
        total += quint64(c.size);
    }
    if (!f.open()) {
        std::printf("%-28s the link did not open\n", c.name);
        return;
    }
    QElapsedTimer clock;
    qint64 halfAt = -1, estimate = -1, lineOnly = -1;
    QObject::connect(f.batch.get(), &BatchRead::progressChanged, [&] {
        const BatchProgress &p = f.batch->progress();
        if (halfAt < 0 && p.bytesDone() * 2 >= total) {
            halfAt = clock.elapsed();
            estimate = p.msLeft();
            lineOnly = qint64(double(p.bytesTotal() - p.bytesDone()) * 1000.0 / BatchProgress::dataRate(46080));
        }
    });
    clock.start();
    f.batch->start(entries);
    f.waitForBatch();
    const qint64 end = clock.elapsed();
    const qint64 real = end - halfAt;
    const bool whole = f.batch->result().read.size() == c.files;
    std::printf("%-28s %s total %6lld ms; at half-way: real rest %6lld ms, estimate %6lld ms (%+5.1f %%), "
                "line rate alone %6lld ms (%+5.1f %%)\n",
                c.name, whole ? "read" : "FAILED", static_cast<long long>(end), static_cast<long long>(real),
                static_cast<long long>(estimate), 100.0 * double(estimate - real) / double(real),
                static_cast<long long>(lineOnly), 100.0 * double(lineOnly - real) / double(real));
}

}  // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const Case cases[] = {
        {"3 files of 150 KB", 3, 150 * 1024},
        {"6 files of 60 KB", 6, 60 * 1024},
        {"20 files of 16 KB", 20, 16 * 1024},
    };
    for (const Case &c : cases)
        runCase(c);
    return 0;
}
