/*
 * Loads batches of one cabinet over a run of days from a temporary cache of day files, and checks
 * the Batch they make. Each date gets one BatchDay with its status, neighbouring days without data
 * merge into gaps, and out-of-tolerance runs and alarms lie on one slot axis through the whole
 * span. Placements are read from a cabinet's task file. writeMonthEnd builds the shared cache, and
 * loadFrom refreshes a CacheFolder before calling loadBatch. A batch slot is day(index) plus the
 * slot within that day, with index counting from the span's first date.
 */
#include <QtTest>

#include "batch/batchreport.h"
#include "batch/batchseries.h"
#include "batchfixture.h"
#include "link/cp1251.h"
#include "report/dayreport.h"
#include "tasks/taskdata.h"
#include "viewer/cachefolder.h"

using namespace batch;

// Gives BatchDay::Status a Qt meta-type, as QVariant-based test machinery needs for values of that
// type.
Q_DECLARE_METATYPE(BatchDay::Status)

namespace {

// Dates shared by the cache and the checks; 31 January is deliberately left without a file.
const QDate jan30(2026, 1, 30);
const QDate feb1(2026, 2, 1);
const QDate feb2(2026, 2, 2);

// Cabinets 12 and 13 from 30 January to 2 February 2026; no file for the
// 31st, and cabinet 13 is absent on 2 February.
void writeMonthEnd(const QTemporaryDir &cache)
{
    // On the 30th, cabinet 12 is warm at slots 100 and 101, so that run spans 100 to 102 with the
    // end exclusive. It is cold at the day's last slot, 8639, with alarm bits 0x0004. Cabinet 13
    // keeps its default readings all day.
    DayFileBuilder d30;
    d30.record(slotTime(0), {block(12), block(13)})
        .record(slotTime(100), {block(12, 38.0f), block(13)})
        .record(slotTime(101), {block(12, 38.0f), block(13)})
        .record(slotTime(102), {block(12), block(13)})
        .record(slotTime(8639), {block(12, 37.0f, 55.0f, 0x0004), block(13)});
    QVERIFY(saveDay(cache, jan30, d30));

    // The cabinets come in the opposite order from the 30th, so the loader has to find cabinet 12
    // by number, not by position. Slots 8638 and 8639 hold humidity 61 with bits 0x0002 and then
    // 0x0040, which starts a run that carries on into 2 February.
    DayFileBuilder d1;
    d1.record(slotTime(0), {block(13), block(12)})
        .record(slotTime(8638), {block(13), block(12, 37.5f, 61.0f, 0x0002)})
        .record(slotTime(8639), {block(13), block(12, 37.5f, 61.0f, 0x0040)});
    // The cache may hold a name in lower case: it must be opened as it is.
    QVERIFY(d1.save(QDir(cache.path()).filePath(dayName(feb1).toLower())));

    // Only cabinet 12 is recorded. Slot 0 continues last night's high humidity and 0x0040 alarm,
    // and slot 1 is normal again, which ends both at day(3) + 1. Cabinet 13 is absent from this
    // file.
    DayFileBuilder d2;
    d2.record(slotTime(0), {block(12, 37.5f, 61.0f, 0x0040)}).record(slotTime(1), {block(12)});
    QVERIFY(saveDay(cache, feb2, d2));
}

// The folder is refreshed so it lists the files just written before loadBatch reads it. The
// default report::Tolerances decide what counts as out of range.
Batch loadFrom(const QTemporaryDir &cache, int cabinet, const BatchSpan &span)
{
    CacheFolder folder(cache.path());
    folder.refresh();
    return loadBatch(folder, cabinet, span, report::Tolerances());
}

// Gives the first slot of the span's index-th day; for a span from 30 January, day(2) is midnight
// opening 1 February.
constexpr qint64 day(int index) { return qint64(index) * slotsPerDay; }

}  // namespace

class TestBatchModel : public QObject
{
    Q_OBJECT
private slots:
    void aBatchOverTheMonthEndNamesTheMissingDayAndEndsRunsThere();
    void runsGoOnAcrossMidnightBetweenPresentDays();
    void eachDaysSummaryEqualsTheDailySummaryOfItsFile();
    void missingDaysInARowAreOneGapAndACabinetAbsentFromItsFileIsAnother();
    void aDayOfTheCabinetWithoutDataIsAGapNamedByWhatItLacked();
    void dayOfIncubationCountsFromThePlacementsHour_data();
    void dayOfIncubationCountsFromThePlacementsHour();
    void placementsAreReadFromTheCabinetsTaskAsTheEditorLaysThemOut();
    void aPlacementEndingAtMidnightDoesNotReachIntoThatDay();
};

// Four dates from 30 January to 2 February give four days, with only the 31st marked NoFile.
void TestBatchModel::aBatchOverTheMonthEndNamesTheMissingDayAndEndsRunsThere()
{
    QTemporaryDir cache;
    writeMonthEnd(cache);
    const Batch b = loadFrom(cache, 12, BatchSpan::ofDates(jan30, feb2));

    QCOMPARE(b.days.size(), 4);
    const QList<QDate> dates{jan30, QDate(2026, 1, 31), feb1, feb2};
    const QList<BatchDay::Status> statuses{BatchDay::Status::Present, BatchDay::Status::NoFile,
                                           BatchDay::Status::Present, BatchDay::Status::Present};
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(b.days.at(i).date, dates.at(i));
        QCOMPARE(b.days.at(i).status, statuses.at(i));
    }
    // fileName is the canonical upper-case name, even though the file on disk was saved
    // lower-cased. series holds the cabinet's readings, here the humidity of 61 at slot 8638.
    QCOMPARE(b.days.at(2).fileName, QStringLiteral("26-02-01.INC"));
    QVERIFY(b.days.at(2).series);
    QCOMPARE(b.days.at(2).series->hMeas[8638], 61.0f);

    // The single missing day is one gap covering day index 1 alone, and seriesAt returns null
    // anywhere inside it.
    QCOMPARE(b.gaps.size(), 1);
    QCOMPARE(b.gaps.at(0).firstDay, 1);
    QCOMPARE(b.gaps.at(0).lastDay, 1);
    QCOMPARE(b.gaps.at(0).text, QStringLiteral("31.01.2026: нет файла"));
    QCOMPARE(b.seriesAt(day(1) + 5), nullptr);

    // The cold slot at 23:59:50 on the 30th is alone: the missing day ends
    // its run and its alarm at midnight.
    QCOMPARE(b.temperatureOut.size(), 2);
    // The first run is the warm slots 100–101, with side +1 meaning above and the end exclusive.
    // The second run starts at the cold last slot of the 30th and is cut at day(1).
    QCOMPARE(b.temperatureOut.at(0).first, 100);
    QCOMPARE(b.temperatureOut.at(0).end, 102);
    QCOMPARE(b.temperatureOut.at(0).side, +1);
    QCOMPARE(b.temperatureOut.at(1).first, 8639);
    QCOMPARE(b.temperatureOut.at(1).end, day(1));
    QCOMPARE(b.temperatureOut.at(1).side, -1);
    QCOMPARE(b.alarms.at(0).first, 8639);
    QCOMPARE(b.alarms.at(0).end, day(1));
    QCOMPARE(b.alarms.at(0).bits, 0x0004u);

    // dateOf maps a batch slot back to its date. Counting 30 January as day 1, the midnight
    // opening 1 February is incubation day 3. A date outside the span has index -1.
    QCOMPARE(b.dateOf(day(2) + 10), feb1);
    QCOMPARE(b.dayOfIncubation(day(2)), 3);
    QCOMPARE(b.dayIndexOf(feb2), 3);
    QCOMPARE(b.dayIndexOf(QDate(2026, 2, 3)), -1);
}

// Both 1 and 2 February are present, so the humidity run begun at day(2) + 8638 carries over
// midnight. It ends at day(3) + 1, because slot 1 of the 2nd is the first normal one. The alarm
// over the same slots merges its bits: 0x0002 | 0x0040 = 0x0042.
void TestBatchModel::runsGoOnAcrossMidnightBetweenPresentDays()
{
    QTemporaryDir cache;
    writeMonthEnd(cache);
    const Batch b = loadFrom(cache, 12, BatchSpan::ofDates(jan30, feb2));

    QCOMPARE(b.humidityOut.size(), 1);
    QCOMPARE(b.humidityOut.at(0).first, day(2) + 8638);
    QCOMPARE(b.humidityOut.at(0).end, day(3) + 1);
    QCOMPARE(b.humidityOut.at(0).side, +1);
    QCOMPARE(b.alarms.size(), 2);
    QCOMPARE(b.alarms.at(1).first, day(2) + 8638);
    QCOMPARE(b.alarms.at(1).end, day(3) + 1);
    QCOMPARE(b.alarms.at(1).bits, 0x0042u);
}

// Every present day's summary must equal what report::loadReport computes for that cabinet from
// the same file. The file is reached through the folder's indexOf and diskPath, which also finds
// the lower-cased 1 February file by its canonical name.
void TestBatchModel::eachDaysSummaryEqualsTheDailySummaryOfItsFile()
{
    QTemporaryDir cache;
    writeMonthEnd(cache);
    CacheFolder folder(cache.path());
    folder.refresh();
    for (int cabinet : {12, 13}) {
        const Batch b = loadFrom(cache, cabinet, BatchSpan::ofDates(jan30, feb2));
        int compared = 0;
        for (const BatchDay &d : b.days) {
            if (!d.present())
                continue;
            report::DayReport daily;
            QString message;
            QVERIFY(report::loadReport(folder.diskPath(folder.indexOf(d.fileName)), report::Tolerances(), &daily,
                                       &message));
            QVERIFY(daily.find(cabinet));
            QVERIFY(d.summary == *daily.find(cabinet));
            ++compared;
        }
        // Cabinet 12 has data on the 30th, 1st and 2nd. Cabinet 13 is missing from the 2nd's file,
        // so only two of its days are present.
        QCOMPARE(compared, cabinet == 12 ? 3 : 2);
    }
}

// From 27 to 31 January only the 30th has a file. The three missing days before it form one gap,
// written as a date range, and the 31st forms another.
void TestBatchModel::missingDaysInARowAreOneGapAndACabinetAbsentFromItsFileIsAnother()
{
    QTemporaryDir cache;
    writeMonthEnd(cache);
    const Batch early = loadFrom(cache, 12, BatchSpan::ofDates(QDate(2026, 1, 27), QDate(2026, 1, 31)));
    QCOMPARE(early.gaps.size(), 2);
    QCOMPARE(early.gaps.at(0).text, QStringLiteral("27.01.2026 – 29.01.2026: нет файла"));
    QCOMPARE(early.gaps.at(1).text, QStringLiteral("31.01.2026: нет файла"));

    // For cabinet 13 the 2nd has a file but no block for that cabinet, so the day is NoCabinet.
    // Its gap text names the missing cabinet data rather than a missing file. Its default readings
    // produce no runs or alarms.
    const Batch b13 = loadFrom(cache, 13, BatchSpan::ofDates(jan30, feb2));
    QCOMPARE(b13.days.at(3).status, BatchDay::Status::NoCabinet);
    QCOMPARE(b13.gaps.size(), 2);
    QCOMPARE(b13.gaps.at(1).text, QStringLiteral("02.02.2026: нет данных шкафа"));
    QVERIFY(b13.temperatureOut.isEmpty());
    QVERIFY(b13.alarms.isEmpty());
}

// A cabinet in its files but without a slot of data is no better for the
// batch than a missing file: the days are gaps, named for what they lacked.
void TestBatchModel::aDayOfTheCabinetWithoutDataIsAGapNamedByWhatItLacked()
{
    QTemporaryDir cache;
    // blind has zero reading counts and empty has zero setpoints; each day file holds two slots of
    // its block.
    TestBlock blind = block(12), empty = block(12);
    blind.tCount = blind.hCount = 0;
    empty.tSet = empty.hSet = 0;
    const QList<QPair<QDate, TestBlock>> days{{QDate(2026, 2, 3), block(12)}, {QDate(2026, 2, 4), blind},
                                              {QDate(2026, 2, 5), blind}, {QDate(2026, 2, 6), empty}};
    for (const auto &[date, b] : days) {
        DayFileBuilder f;
        f.record(slotTime(0), {b}).record(slotTime(1), {b});
        QVERIFY(saveDay(cache, date, f));
    }
    const Batch b = loadFrom(cache, 12, BatchSpan::ofDates(QDate(2026, 2, 3), QDate(2026, 2, 6)));
    QVERIFY(b.days.at(0).hasData());
    for (int d = 1; d < 4; ++d) {
        QCOMPARE(b.days.at(d).status, BatchDay::Status::Present);
        QVERIFY(!b.days.at(d).hasData());
    }
    // The two blind days in a row merge into one gap. The empty day lacks something else, so it
    // becomes a gap of its own.
    QCOMPARE(b.gaps.size(), 2);
    QCOMPARE(b.gaps.at(0).text, QStringLiteral("04.02.2026 – 05.02.2026: нет показаний"));
    QCOMPARE(b.gaps.at(1).text, QStringLiteral("06.02.2026: нет задания"));

    // The report's data column says the same.
    const QList<QByteArray> rows = batch::csv(b).trimmed().split('\n');
    // The status column is found by its header name, not by its position. Each data row's text
    // must match the gap reasons, with "есть" for the day that has data.
    const int status = int(rows.first().split(',').indexOf("status"));
    QVERIFY(status >= 0);
    QStringList said;
    for (const QByteArray &row : rows.mid(1))
        said << QString::fromUtf8(row.split(',').value(status));
    QCOMPARE(said, (QStringList{"есть", "нет показаний", "нет показаний", "нет задания"}));
}

// The span runs from 27 January to 5 February, with incubation set on 28 January at hour 10. Slot
// 3600 is 10:00, since slot 3599 is 09:59:50. Day n begins at 10:00, n − 1 days after setting. So
// 10:00 on 2 February, five days on, is day 6. Earlier times count down: 09:59:50 on the 28th is
// day 0 and midnight on the 27th is day -1.
void TestBatchModel::dayOfIncubationCountsFromThePlacementsHour_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<int>("slot");
    QTest::addColumn<int>("expected");
    QTest::newRow("09:59:50 of the setting day is before the start") << QDate(2026, 1, 28) << 3599 << 0;
    QTest::newRow("10:00 of the setting day is day 1") << QDate(2026, 1, 28) << 3600 << 1;
    QTest::newRow("09:59:50 of the next day is still day 1") << QDate(2026, 1, 29) << 3599 << 1;
    QTest::newRow("10:00 of the next day is day 2") << QDate(2026, 1, 29) << 3600 << 2;
    QTest::newRow("across the month end") << QDate(2026, 2, 2) << 3600 << 6;
    QTest::newRow("the day before setting") << QDate(2026, 1, 27) << 0 << -1;
}

void TestBatchModel::dayOfIncubationCountsFromThePlacementsHour()
{
    QFETCH(QDate, date);
    QFETCH(int, slot);
    QFETCH(int, expected);
    // The span is built from from, to, the setting date and the setting hour, in that order.
    const BatchSpan span{QDate(2026, 1, 27), QDate(2026, 2, 5), QDate(2026, 1, 28), 10};
    QCOMPARE(dayOfIncubation(span, date, slot), expected);
}

// The task file is cp1251-encoded and named by cabinet number. Placements come back sorted by
// start, so the hens come before the ducks even though the file lists them second. The hens' end
// comes from the start plus the 3 d. 12 h. length: 30 January 10:00 becomes 2 February 22:00. The
// 01.01.2026 written in their header is ignored.
void TestBatchModel::placementsAreReadFromTheCabinetsTaskAsTheEditorLaysThemOut()
{
    QTemporaryDir data;
    // The second profile is written first, and the first header's end was
    // never laid out: the editor's layout decides, not the file's fields.
    const QString task = QStringLiteral(
        "Утки - 01 д. 00 час., \t10.02.2026 08:00 \t11.02.2026 08:00\r\n"
        "  01 д. 00 час., \t37.5°C 60%, \t10.02.2026 08:00 \t11.02.2026 08:00\r\n"
        "Куры - 03 д. 12 час., \t30.01.2026 10:00 \t01.01.2026 00:00\r\n"
        "  02 д. 00 час., \t37.8°C 55%, \t30.01.2026 10:00 \t01.01.2026 00:00\r\n"
        "  01 д. 12 час., \t37.5°C 70%, \t01.01.2026 00:00 \t01.01.2026 00:00\r\n");
    QFile file(QDir(data.path()).filePath(QStringLiteral("12.txt")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(cp1251::encode(task));
    file.close();

    QList<Placement> placements;
    QString error;
    QVERIFY2(readPlacements(TaskDataFolder(data.path()), 12, &placements, &error), qPrintable(error));
    QCOMPARE(placements.size(), 2);
    const Placement &hens = placements.at(0);
    QCOMPARE(hens.name, QStringLiteral("Куры"));
    QCOMPARE(hens.startDate, jan30);
    QCOMPARE(hens.startHour, 10);
    QCOMPARE(hens.endDate, feb2);
    QCOMPARE(hens.endHour, 22);
    QCOMPARE(placements.at(1).name, QStringLiteral("Утки"));

    // placementAt gives the index of the placement in force on a date. It is -1 before the first
    // placement, 0 through the hens' days, and still 0 on 5 February after they ended. It becomes
    // 1 from the ducks' start.
    QCOMPARE(placementAt(placements, QDate(2026, 1, 29)), -1);
    QCOMPARE(placementAt(placements, feb1), 0);
    QCOMPARE(placementAt(placements, QDate(2026, 2, 5)), 0);
    QCOMPARE(placementAt(placements, QDate(2026, 2, 10)), 1);

    // The placement's batch: its days from the cache, counted from 10:00.
    QTemporaryDir cache;
    writeMonthEnd(cache);
    // hens.span() runs from 30 January to 2 February with origin hour 10. The days of incubation
    // are therefore counted from 10:00, not from midnight.
    const Batch b = loadFrom(cache, 12, hens.span());
    QCOMPARE(b.span.from, jan30);
    QCOMPARE(b.span.to, feb2);
    QCOMPARE(b.days.size(), 4);
    QCOMPARE(b.dayOfIncubation(100), 0);            // 00:16:40 on the setting day
    QCOMPARE(b.dayOfIncubation(day(3) + 3600), 4);   // 10:00 on 2 February

    // A cabinet without a task file has no placements and no error.
    QVERIFY(readPlacements(TaskDataFolder(data.path()), 13, &placements, &error));
    QVERIFY(placements.isEmpty());
}

// Ending at hour 0 of 3 February means the placement finished at midnight, so its span stops on
// the 2nd. Ending at 01:00 reaches into the 3rd. The span's origin hour is the start hour, 6.
void TestBatchModel::aPlacementEndingAtMidnightDoesNotReachIntoThatDay()
{
    const Placement atMidnight{QStringLiteral("A"), jan30, 6, QDate(2026, 2, 3), 0};
    QCOMPARE(atMidnight.span().to, feb2);
    const Placement atOne{QStringLiteral("B"), jan30, 6, QDate(2026, 2, 3), 1};
    QCOMPARE(atOne.span().to, QDate(2026, 2, 3));
    QCOMPARE(atOne.span().originHour, 6);
}

QTEST_GUILESS_MAIN(TestBatchModel)
#include "test_batchmodel.moc"
