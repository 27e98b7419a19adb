// The time still to go of an update: the ideal time of the blocks left,
// stretched by how the blocks done so far compared with their ideal.
#include <QtTest>

#include "firmware/updateprogress.h"

class TestUpdateProgress : public QObject
{
    Q_OBJECT
private slots:
    void theTimeToGoFollowsTheBlocksDone_data();
    void theTimeToGoFollowsTheBlocksDone();
    void idealBlocksAreTheirBytesOnTheLineAndTheirPause();
};

void TestUpdateProgress::theTimeToGoFollowsTheBlocksDone_data()
{
    QTest::addColumn<int>("done");
    QTest::addColumn<int>("retries");
    QTest::addColumn<qint64>("elapsedMs");
    QTest::addColumn<qint64>("remainingMs");
    // Two indicator blocks of 600 ms, two main-unit blocks of 500 ms.
    QTest::newRow("before the first block: the whole ideal") << 0 << 0 << qint64(0) << qint64(2200);
    QTest::newRow("before the first block, however long it waits") << 0 << 0 << qint64(5000) << qint64(2200);
    QTest::newRow("on time: the ideal of the rest") << 2 << 0 << qint64(1200) << qint64(1000);
    QTest::newRow("twice as slow: twice the rest") << 2 << 1 << qint64(2400) << qint64(2000);
    QTest::newRow("faster than ideal: less than the rest") << 3 << 0 << qint64(850) << qint64(250);
    QTest::newRow("every block done") << 4 << 2 << qint64(3000) << qint64(0);
}

void TestUpdateProgress::theTimeToGoFollowsTheBlocksDone()
{
    QFETCH(int, done);
    QFETCH(int, retries);
    QFETCH(qint64, elapsedMs);
    QFETCH(qint64, remainingMs);
    const qint64 start = 100000;
    ProgressEstimate estimate({600, 600, 500, 500}, start);
    for (int i = 0; i < done; ++i)
        estimate.blockDone();
    for (int i = 0; i < retries; ++i)
        estimate.retry();
    const UpdateProgress p = estimate.at(start + elapsedMs);
    QCOMPARE(p.blocksDone, done);
    QCOMPARE(p.blocksTotal, 4);
    QCOMPARE(p.retries, retries);
    QCOMPARE(p.remainingMs, remainingMs);
}

void TestUpdateProgress::idealBlocksAreTheirBytesOnTheLineAndTheirPause()
{
    // 460800 bps, 8N1: 46080 bytes/s. A cabinet block is paced, ten bytes on
    // the line per byte: 0x16 and 1544 bytes then 300 ms, or 0x15 0x11 and
    // 1544 bytes then 200 ms. A collector block: 0x13, 1544 bytes, one byte back.
    QCOMPARE(idealCabinetBlockMs(CabinetBlockKind::Indicator), qint64(335 + 300));
    QCOMPARE(idealCabinetBlockMs(CabinetBlockKind::Main), qint64(336 + 200));
    QCOMPARE(idealCollectorBlockMs(), qint64(34));
}

QTEST_GUILESS_MAIN(TestUpdateProgress)
#include "test_update_progress.moc"
