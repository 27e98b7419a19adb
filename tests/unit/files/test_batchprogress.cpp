// The progress of a batch: its figures, and its time left at half-way
// against batches played out on the line model's own clock.
#include <QtTest>

#include "files/batchprogress.h"
#include "files/sizetext.h"

namespace {

constexpr int lineRate = 46080;

// A batch played on a simulated clock as the line model carries it: each
// file costs `requestMs` of requests around its stream, and its stream (data
// and checksum pairs) comes at the line rate in chunks of 4096 bytes, the
// pump's read. Returns the estimate of time left and the real time left at
// the moment half the bytes are done.
struct HalfWay
{
    qint64 estimateMs = -1;
    qint64 realMs = -1;
};

HalfWay playBatch(const QList<quint64> &sizes, int requestMs)
{
    QList<BatchProgress::File> files;
    quint64 total = 0;
    for (quint64 s : sizes) {
        files.append({QStringLiteral("F"), s});
        total += s;
    }
    BatchProgress p;
    double now = 0;
    p.start(files, 0, lineRate);
    qint64 halfAt = -1, estimate = -1;
    for (int i = 0; i < sizes.size(); ++i) {
        p.fileStarted(i, 0, qint64(now));
        now += requestMs * 0.75;   // open, seek and the read request before the data
        const double wirePerData = (sizes[i] + 2.0 * (sizes[i] / 16384 + 1)) / double(sizes[i]);
        quint64 done = 0;
        while (done < sizes[i]) {
            const quint64 chunk = qMin<quint64>(quint64(4096 / wirePerData), sizes[i] - done);
            done += chunk;
            now += chunk * wirePerData * 1000.0 / lineRate;
            p.fileProgress(done, qint64(now));
            if (halfAt < 0 && p.bytesDone() * 2 >= total) {
                halfAt = qint64(now);
                estimate = p.msLeft();
            }
        }
        now += requestMs * 0.25;   // the close
        p.fileFinished(qint64(now));
    }
    return {estimate, qint64(now) - halfAt};
}

}  // namespace

class TestBatchProgress : public QObject
{
    Q_OBJECT
private slots:
    void timeLeftAtHalfWayIsWithinFivePercent_data();
    void timeLeftAtHalfWayIsWithinFivePercent();
    void theFiguresOfABatch();
    void aResumedFileCountsAsDoneButNotAsSpeed();
    void aFailedFileIsNoLongerWaitedFor();
    void sizesAndDurationsAsShown_data();
    void sizesAndDurationsAsShown();
};

void TestBatchProgress::timeLeftAtHalfWayIsWithinFivePercent_data()
{
    QTest::addColumn<QList<quint64>>("sizes");
    QTest::addColumn<int>("requestMs");
    // Requests on the line model: four round trips, each waiting for the
    // device's 20 ms poll and its answer.
    QTest::newRow("one day of 30 cabinets") << QList<quint64>{6800000} << 100;
    QTest::newRow("five days") << QList<quint64>(5, 6800000) << 100;
    QTest::newRow("three small days") << QList<quint64>{200000, 200000, 200000} << 100;
    QTest::newRow("a month of catching up") << QList<quint64>(30, 6800000) << 100;
    QTest::newRow("today's file still short") << QList<quint64>{6800000, 6800000, 6800000, 2500000} << 100;
    QTest::newRow("a slow device") << QList<quint64>(4, 1000000) << 400;
    // Where the requests take a good part of the time, only the rate seen
    // gets it right.
    QTest::newRow("many small files") << QList<quint64>(40, 20000) << 100;
}

void TestBatchProgress::timeLeftAtHalfWayIsWithinFivePercent()
{
    QFETCH(QList<quint64>, sizes);
    QFETCH(int, requestMs);
    const HalfWay h = playBatch(sizes, requestMs);
    QVERIFY(h.realMs > 0);
    const double error = std::abs(double(h.estimateMs - h.realMs)) / double(h.realMs);
    QVERIFY2(error <= 0.05, qPrintable(QStringLiteral("estimate %1 ms, real %2 ms").arg(h.estimateMs).arg(h.realMs)));
}

void TestBatchProgress::theFiguresOfABatch()
{
    BatchProgress p;
    p.start({{QStringLiteral("24-05-16.INC"), 100000}, {QStringLiteral("24-05-17.INC"), 300000}}, 1000, lineRate);
    p.fileStarted(0, 0, 1000);
    QCOMPARE(p.fileNumber(), 1);
    QCOMPARE(p.fileCount(), 2);
    QCOMPARE(p.bytesTotal(), quint64(400000));
    // Before the batch has run a while the line rate is all there is.
    QCOMPARE(qRound(p.rate()), qRound(lineRate * 16384.0 / 16386.0));
    QCOMPARE(p.msLeft(), qint64(std::llround(400000 * 1000.0 / p.rate())));
    p.fileProgress(100000, 4000);
    p.fileFinished(4000);
    p.fileStarted(1, 0, 4000);
    p.fileProgress(100000, 6000);
    QCOMPARE(p.fileNumber(), 2);
    QCOMPARE(p.fileName(), QStringLiteral("24-05-17.INC"));
    QCOMPARE(p.bytesDone(), quint64(200000));
    QCOMPARE(p.percent(), 50);
    QCOMPARE(p.rate(), 40000.0);       // 200000 bytes in 5 s
    QCOMPARE(p.msLeft(), qint64(5000));
    QCOMPARE(p.text(), QStringLiteral("Файл 2 из 2: 24-05-17.INC, 195,3 КБ из 390,6 КБ, 39,1 КБ/с, осталось 0:05"));
    // A file that grew since the listing.
    p.fileProgress(320000, 7000);
    QCOMPARE(p.bytesTotal(), quint64(420000));
}

void TestBatchProgress::aResumedFileCountsAsDoneButNotAsSpeed()
{
    BatchProgress p;
    p.start({{QStringLiteral("A"), 1000000}}, 0, lineRate);
    p.fileStarted(0, 600000, 0);
    QCOMPARE(p.bytesDone(), quint64(600000));
    p.fileProgress(700000, 2500);
    QCOMPARE(p.rate(), 40000.0);   // the 100000 bytes carried in 2.5 s
    QCOMPARE(p.msLeft(), qint64(7500));
}

void TestBatchProgress::aFailedFileIsNoLongerWaitedFor()
{
    BatchProgress p;
    p.start({{QStringLiteral("A"), 100000}, {QStringLiteral("B"), 100000}}, 0, lineRate);
    p.fileStarted(0, 0, 0);
    p.fileProgress(20000, 500);
    p.fileFinished(600);
    QCOMPARE(p.bytesTotal(), quint64(120000));
    QCOMPARE(p.bytesDone(), quint64(20000));
}

void TestBatchProgress::sizesAndDurationsAsShown_data()
{
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("size");
    QTest::addColumn<qint64>("ms");
    QTest::addColumn<QString>("duration");
    QTest::newRow("nothing") << qint64(0) << "0 Б" << qint64(0) << "0:00";
    QTest::newRow("under a kilobyte") << qint64(1023) << "1023 Б" << qint64(1) << "0:01";
    QTest::newRow("one kilobyte") << qint64(1024) << "1,0 КБ" << qint64(59999) << "1:00";
    QTest::newRow("rounds to tenths") << qint64(1535) << "1,5 КБ" << qint64(148000) << "2:28";
    QTest::newRow("just under a megabyte") << qint64(1048575) << "1024,0 КБ" << qint64(3599000) << "59:59";
    QTest::newRow("a day of 30 cabinets") << qint64(6800000) << "6,5 МБ" << qint64(3723000) << "1:02:03";
}

void TestBatchProgress::sizesAndDurationsAsShown()
{
    QFETCH(qint64, bytes);
    QFETCH(QString, size);
    QFETCH(qint64, ms);
    QFETCH(QString, duration);
    QCOMPARE(sizetext::bytes(quint64(bytes)), size);
    QCOMPARE(sizetext::duration(ms), duration);
}

QTEST_GUILESS_MAIN(TestBatchProgress)
#include "test_batchprogress.moc"
