// Batches of card files against the in-process collector: "Прервать" and
// going on from the kept part, requests that come between two files, and
// automatic collection when the link connects.
#include <QtTest>

#include "collectorfixture.h"
#include "files/autocollect.h"

#include <QSettings>

class TestBatchRead : public QObject
{
    Q_OBJECT
private slots:
    void abortEndsTheBatchAndTheNextReadGoesOnFromThePart();
    void aRequestMadeDuringAFileRunsBeforeTheNextFile();
    void anAutomaticRunAtConnectReadsEveryNewFile();
    void automaticCollectionIsOffUntilTurnedOn();
    void aFileThatKeepsFailingDoesNotStopAnUnattendedBatch();
    void theDailyRunIsDueAtTheNextSetTime_data();
    void theDailyRunIsDueAtTheNextSetTime();
    void theHistoryKeepsItsLinesAndOnlyTheLatestRuns();
    void theSettingsAreSavedAndReadBack();
};

// Stops the batch inside the second of three files, checks what was kept, then starts again from
// the second file and expects it to pick up at the kept length instead of at zero.
void TestBatchRead::abortEndsTheBatchAndTheNextReadGoesOnFromThePart()
{
    CollectorFixture f(LineTimings::instant());
    const QByteArray a = randomBytes(20000, 1), b = randomBytes(80000, 2), c = randomBytes(20000, 3);
    f.card->setFile("24-05-16.INC", a);
    f.card->setFile("24-05-17.INC", b);
    f.card->setFile("24-05-18.INC", c);
    f.card->setStreamRate(400000);
    QVERIFY(f.open());
    const QList<CardEntry> all{CollectorFixture::entry("24-05-16.INC", a.size()),
                               CollectorFixture::entry("24-05-17.INC", b.size()),
                               CollectorFixture::entry("24-05-18.INC", c.size())};
    // "Прервать" in the middle of the second file, past its second checkpoint.
    bool aborted = false;
    // The handler runs on every progress signal; the flag limits it to one abort() call, and the
    // two conditions place that call inside the second file (80000 bytes), once its offset has
    // passed 40000.
    const auto connection = QObject::connect(f.transfer.get(), &FileTransfer::progressed, [&](quint64 offset) {
        if (!aborted && f.batch->progress().fileNumber() == 2 && offset > 40000) {
            aborted = true;
            f.batch->abort();
        }
    });
    QVERIFY(f.batch->start(all));
    QVERIFY(f.waitForBatch());
    QVERIFY(aborted);
    // result() is read only after waitForBatch() has seen running() turn false.
    const BatchRead::Result first = f.batch->result();
    QVERIFY(first.aborted);
    // Only the whole file counts as read; the stopped file appears neither in read nor in
    // failures.
    QCOMPARE(first.read, QStringList{"24-05-16.INC"});
    QVERIFY(first.failures.isEmpty());
    QVERIFY2(first.abortText.contains(QStringLiteral("24-05-17.INC: Чтение прервано. Принятые 32767 байт")),
             qPrintable(first.abortText));
    // Stopping asks the operator nothing.
    QVERIFY(f.ui.questions.isEmpty());
    // The third file was never opened; the second kept what checksums confirmed.
    QCOMPARE(f.requests(), (QStringList{"open 24-05-16.INC", "seek 0", "open 24-05-17.INC", "seek 0"}));
    // The finished file is cached under its own name, while the stopped one has no cached copy,
    // only a ".part" file holding its first 32767 bytes, fewer than the 40000 reached when abort()
    // was called.
    QCOMPARE(f.cached("24-05-16.INC"), a);
    QCOMPARE(f.cached("24-05-17.INC"), QByteArray("<missing>"));
    QCOMPARE(f.cached("24-05-17.INC.part"), b.left(32767));

    // Disconnected so that the second run cannot be stopped by the handler.
    QObject::disconnect(connection);
    // mid(1) starts from the stopped file and includes the one never opened.
    QVERIFY(f.batch->start(all.mid(1)));
    QVERIFY(f.waitForBatch());
    QCOMPARE(f.batch->result().read, (QStringList{"24-05-17.INC", "24-05-18.INC"}));
    // requests() returns the whole collector log, so mid(4) skips the four requests of the first
    // run; the second file now seeks to 32767, the length of its ".part", and the third starts at
    // 0.
    QCOMPARE(f.requests().mid(4), (QStringList{"open 24-05-17.INC", "seek 32767", "open 24-05-18.INC", "seek 0"}));
    QCOMPARE(f.cached("24-05-17.INC"), b);
    QCOMPARE(f.cached("24-05-18.INC"), c);
    // Once the file is complete its ".part" is gone and the full copy takes its place.
    QVERIFY(!QFileInfo::exists(QDir(f.cachePath()).filePath("24-05-17.INC.part")));
}

// A request handed to the link's exchanges while a file streams does not run at once: run()
// returns false, and the request, logged by the fixture as "time", is made after A is done and
// before B is opened.
void TestBatchRead::aRequestMadeDuringAFileRunsBeforeTheNextFile()
{
    // The default line model is used here, so each stream takes long enough for the progress
    // handler to fire while A is still arriving.
    CollectorFixture f;
    const QByteArray a = randomBytes(30000, 4), b = randomBytes(30000, 5);
    f.card->setFile("A.INC", a);
    f.card->setFile("B.INC", b);
    QVERIFY(f.open());
    bool asked = false, answered = false;
    QObject::connect(f.transfer.get(), &FileTransfer::progressed, [&](quint64 offset) {
        // Waits until 10000 bytes of the file have arrived and asks only once.
        if (asked || offset < 10000)
            return;
        asked = true;
        // As the clock button would: it waits for the collector, then asks.
        const bool ranAtOnce = f.link->exchanges().run([&] { answered = f.link->request(7); });
        QVERIFY(!ranAtOnce);
    });
    QVERIFY(f.batch->start({CollectorFixture::entry("A.INC", a.size()), CollectorFixture::entry("B.INC", b.size())}));
    QVERIFY(f.waitForBatch());
    // answered turns true only inside the deferred callback, so this proves it ran before the
    // batch ended.
    QVERIFY(answered);
    QCOMPARE(f.requests(), (QStringList{"open A.INC", "seek 0", "time", "open B.INC", "seek 0"}));
    QCOMPARE(f.cached("A.INC"), a);
    QCOMPARE(f.cached("B.INC"), b);
}

// With collection turned on, opening the link starts a run by itself: the file already cached with
// the same bytes is not new, the other three are read, and a request made during the first stream
// runs between the first and second files.
void TestBatchRead::anAutomaticRunAtConnectReadsEveryNewFile()
{
    CollectorFixture f;
    const QByteArray old = randomBytes(5000, 6);
    const QByteArray d1 = randomBytes(40000, 7), d2 = randomBytes(30000, 8), d3 = randomBytes(20000, 9);
    f.card->setFile("24-05-15.INC", old);
    f.card->setFile("24-05-16.INC", d1);
    f.card->setFile("24-05-17.INC", d2);
    f.card->setFile("24-05-18.INC", d3);
    {
        // The old day is cached beforehand so the listing finds a copy of the same name and size;
        // the inner scope closes the file before the link opens.
        QFile cachedOld(QDir(f.cachePath()).filePath("24-05-15.INC"));
        QVERIFY(cachedOld.open(QIODevice::WriteOnly));
        cachedOld.write(old);
    }
    AutoCollector collector(*f.link, *f.lists, *f.batch);
    // Turning collection on is what makes connecting start a run; the following test shows nothing
    // happens with the default settings.
    collector.setSettings({true, QTime(3, 0)});
    // The spy serves both to wait for the run and, after the reopen, to show no second run began.
    QSignalSpy finished(&collector, &AutoCollector::runFinished);

    // The operator asks the collector while the first new file streams: the
    // request waits for that file, runs, and the run goes on after it.
    bool asked = false, answered = false;
    QObject::connect(f.transfer.get(), &FileTransfer::progressed, [&](quint64 offset) {
        if (!asked && offset > 10000) {
            asked = true;
            f.link->exchanges().run([&] { answered = f.link->request(7); });
        }
    });
    QVERIFY(f.open());
    QVERIFY(f.link->waitUntil([&] { return !finished.isEmpty(); }));

    // constLast() is the run just finished.
    const AutoCollectRun run = collector.history().constLast();
    QCOMPARE(run.trigger, AutoCollector::connectTrigger);
    QVERIFY(run.listed);
    QCOMPARE(run.newFiles, 3);
    // The new files are read in descending name order, the latest day first.
    QCOMPARE(run.read, (QStringList{"24-05-18.INC", "24-05-17.INC", "24-05-16.INC"}));
    QVERIFY(run.failures.isEmpty());
    QVERIFY(answered);
    QCOMPARE(f.requests(), (QStringList{"open 24-05-18.INC", "seek 0", "time", "open 24-05-17.INC", "seek 0",
                                        "open 24-05-16.INC", "seek 0"}));
    QCOMPARE(f.cached("24-05-16.INC"), d1);
    QCOMPARE(f.cached("24-05-17.INC"), d2);
    QCOMPARE(f.cached("24-05-18.INC"), d3);
    QVERIFY(f.ui.questions.isEmpty());
    QVERIFY(f.ui.messages.isEmpty());

    // A reopen of the program's own is no new connection.
    QVERIFY(f.link->reopenLink());
    QTest::qWait(300);
    QCOMPARE(finished.size(), 1);
}

// With default settings, opening the link starts no run: after 300 ms the history is empty and the
// file is not cached.
void TestBatchRead::automaticCollectionIsOffUntilTurnedOn()
{
    CollectorFixture f(LineTimings::instant());
    f.card->setFile("24-05-16.INC", randomBytes(100, 1));
    AutoCollector collector(*f.link, *f.lists, *f.batch);
    QVERIFY(!collector.settings().enabled);
    QVERIFY(f.open());
    QTest::qWait(300);
    QVERIFY(collector.history().isEmpty());
    QCOMPARE(f.cached("24-05-16.INC"), QByteArray("<missing>"));
}

// In unattended mode a file whose every stream breaks is given up as one failure, the batch goes
// on to the next file, and the operator is asked nothing.
void TestBatchRead::aFileThatKeepsFailingDoesNotStopAnUnattendedBatch()
{
    CollectorFixture f(LineTimings::instant());
    const QByteArray good = randomBytes(3000, 2);
    f.card->setFile("A.INC", good);
    f.card->setFile("B.INC", randomBytes(3000, 3));
    // The fault injected into a stream: an embedded reply 'N' at offset 100.
    SimCard::StreamFault broken;
    broken.kind = SimCard::StreamFault::Kind::EmbeddedReply;
    broken.offset = 100;
    broken.reply = 'N';
    // Every stream of B breaks; the card streams B first.
    QVERIFY(f.open());
    int streams = 0;
    // Each time receiving starts, up to four more faults are queued, in addition to the one queued
    // before the start, so that retries of B meet a fault as well.
    QObject::connect(f.transfer.get(), &FileTransfer::receivingChanged, [&](bool on) {
        if (on && ++streams <= 4)
            f.card->queueStreamFault(broken);
    });
    f.card->queueStreamFault(broken);
    f.batch->setUnattended(true);
    QVERIFY(f.batch->start({CollectorFixture::entry("B.INC", 3000), CollectorFixture::entry("A.INC", 3000)}));
    QVERIFY(f.waitForBatch());
    QVERIFY(f.ui.questions.isEmpty());
    QCOMPARE(f.batch->result().read, QStringList{"A.INC"});
    QCOMPARE(f.batch->result().failures.size(), 1);
    // A failure text starts with the file name and ": ".
    QVERIFY(f.batch->result().failures.first().startsWith(QStringLiteral("B.INC: ")));
    QCOMPARE(f.cached("A.INC"), good);
}

// Each row gives the present moment, the daily time and the expected wait: from 5:00 to 6:30 it is
// 90 minutes, or 5400000 ms; a time already past, or equal to now, goes to the next day, so
// equality gives a full day rather than zero; 23:59:30 to 0:00 crosses midnight and gives 30000
// ms.
void TestBatchRead::theDailyRunIsDueAtTheNextSetTime_data()
{
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QTime>("at");
    QTest::addColumn<qint64>("expected");
    const QDate day(2026, 3, 10);
    QTest::newRow("later today") << QDateTime(day, QTime(5, 0)) << QTime(6, 30) << qint64(90 * 60000);
    QTest::newRow("already past: tomorrow") << QDateTime(day, QTime(7, 0)) << QTime(6, 0) << qint64(23 * 3600000);
    QTest::newRow("exactly now: tomorrow") << QDateTime(day, QTime(6, 0)) << QTime(6, 0) << qint64(24 * 3600000);
    QTest::newRow("just before midnight") << QDateTime(day, QTime(23, 59, 30)) << QTime(0, 0) << qint64(30000);
}

void TestBatchRead::theDailyRunIsDueAtTheNextSetTime()
{
    QFETCH(QDateTime, now);
    QFETCH(QTime, at);
    QFETCH(qint64, expected);
    QCOMPARE(AutoCollector::msUntil(now, at), expected);
}

// A history line read back gives the same run, and setHistory() keeps only the latest historySize
// runs: of historySize + 5 runs numbered 0 upwards, the first kept is number 5.
void TestBatchRead::theHistoryKeepsItsLinesAndOnlyTheLatestRuns()
{
    AutoCollectRun run;
    run.started = QDateTime(QDate(2026, 3, 10), QTime(6, 0, 1));
    run.trigger = AutoCollector::dailyTrigger;
    run.newFiles = 3;
    run.read = {"24-05-17.INC", "24-05-18.INC"};
    // The tab inside this failure text comes back as a space, as checked further down.
    run.failures = {"24-05-16.INC: Ошибка во время приема файла.\tПозиция: 0"};
    const std::optional<AutoCollectRun> back = AutoCollectRun::fromLine(run.toLine());
    QVERIFY(back);
    QCOMPARE(back->started, run.started);
    QCOMPARE(back->trigger, run.trigger);
    QCOMPARE(back->newFiles, 3);
    QCOMPARE(back->read, run.read);
    QCOMPARE(back->failures, QStringList{"24-05-16.INC: Ошибка во время приема файла. Позиция: 0"});
    // A line that cannot be parsed, or whose first field is not a date, gives no run.
    QVERIFY(!AutoCollectRun::fromLine(QStringLiteral("garbage")));
    QVERIFY(!AutoCollectRun::fromLine(QStringLiteral("not a date\tx\t1\t1\t\t")));

    CollectorFixture f(LineTimings::instant());
    AutoCollector collector(*f.link, *f.lists, *f.batch);
    QList<AutoCollectRun> many;
    for (int i = 0; i < AutoCollector::historySize + 5; ++i) {
        run.newFiles = i;
        many << run;
    }
    collector.setHistory(many);
    QCOMPARE(collector.history().size(), AutoCollector::historySize);
    QCOMPARE(collector.history().first().newFiles, 5);
}

// An empty settings file gives collection off at 6:00; saved values are read back through a new
// QSettings on the same file; an unreadable time falls back to 6:00.
void TestBatchRead::theSettingsAreSavedAndReadBack()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("settings.ini");
    {
        QSettings empty(path, QSettings::IniFormat);
        const AutoCollectSettings defaults = AutoCollectSettings::load(empty);
        QVERIFY(!defaults.enabled);
        QCOMPARE(defaults.dailyAt, QTime(6, 0));
        AutoCollectSettings s{true, QTime(21, 45)};
        s.save(empty);
    }
    QSettings again(path, QSettings::IniFormat);
    QCOMPARE(AutoCollectSettings::load(again), (AutoCollectSettings{true, QTime(21, 45)}));
    // A time that cannot be read leaves the default.
    again.setValue("autoCollect/dailyAt", "25:99");
    QCOMPARE(AutoCollectSettings::load(again).dailyAt, QTime(6, 0));
}

QTEST_GUILESS_MAIN(TestBatchRead)
#include "test_batchread.moc"
