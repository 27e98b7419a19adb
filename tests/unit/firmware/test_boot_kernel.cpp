/*
 * Checks the boot-kernel client against a scripted port and a virtual clock, so every timing and
 * byte sent can be asserted exactly. The Rig struct holds one client, its port, its operator log
 * and a record of gauge updates. Each test loads the port's script with what successive reads
 * find, calls one client method, and then compares the port's writes, reads, discards, flushes and
 * clock time with expected values. The helpers paced, imageOf and configReply build the expected
 * bus bytes, a firmware image and a configuration reply from small inputs. The last test uses the
 * real event-loop clock instead.
 */
#include <QtTest>

#include "firmware/bootkernel.h"
#include "firmware/firmwareimage.h"
#include "link/operatorui.h"
#include "scriptedport.h"

using namespace bootkernel;

namespace {

// The paced form of bus bytes: eight 0x80, then 0x80 + low five bits, then
// 0xC0 + high three bits.
QByteArray paced(const QByteArray &bytes)
{
    // Each input byte becomes ten output bytes. For example, 0x15 gives eight 0x80, then 0x80 |
    // 0x15 = 0x95, then 0xC0 | 0 = 0xC0, which the cabinet test checks. A 1544-byte block
    // therefore becomes 15440 bytes.
    QByteArray out;
    for (char c : bytes) {
        out += QByteArray(8, '\x80');
        out += char(0x80 | (quint8(c) & 0x1F));
        out += char(0xC0 | (quint8(c) >> 5));
    }
    return out;
}

// Builds an image with a 34-byte header, `blocks` blocks of 1544 bytes and two trailing bytes.
// Only blockCount is set; the header stays zero.
FirmwareImage imageOf(int blocks)
{
    FirmwareImage image;
    image.bytes = QByteArray(34, '\0');
    for (int j = 0; j < blocks; ++j) {
        // Each block has its own fill byte and its index in byte 0, so countWrites can tell blocks
        // apart. The fill value 0xA0 + j assumes fewer than 96 blocks so that it stays within one
        // byte.
        QByteArray block(1544, char(0xA0 + j));
        block[0] = char(j);
        image.bytes += block;
    }
    image.bytes += QByteArray(2, '\0');
    image.blockCount = blocks;
    return image;
}

QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out += char(v);
    return out;
}

// A boot configuration reply: version 0x01, revision 0x0A, the device id,
// silicon revision 0x234 and the processor type in the high nibble of byte 7.
QByteArray configReply(quint16 deviceId, int type)
{
    // For deviceId 0x00C1 and type 1 the reply is 01 0A C1 00 00 00 34 12 00 00. Byte 7 is (1 <<
    // 4) | 2 = 0x12, and its low nibble 2 together with byte 6 (0x34) gives the revision 0234 that
    // the log shows.
    return bytes({0x01, 0x0A, deviceId & 0xFF, deviceId >> 8, 0x00, 0x00, 0x34, (type << 4) | 0x02, 0x00, 0x00});
}

// The sync tests expect one write of these hundred 0x11 bytes for each synchronisation pass.
const QByteArray syncFillerPass(100, '\x11');
// The burst that the cabinet tests look for to count entries into boot mode.
const QByteArray bootBurst1536 = paced(QByteArray(1536, '\x15'));

// Wires a client to the scripted port, the operator log and the virtual clock, and records every
// gauge update in order.
struct Rig
{
    VirtualClock clock;
    ScriptedPort port{clock};
    ScriptedOperator ui;
    QList<QPair<FlashGauge, int>> gauges;
    bool portPresent = true;   // false: the link has closed and dropped its port
    BootKernelClient client;

    // The client gets the port through a lambda rather than a fixed pointer, so clearing
    // portPresent after construction is enough to make the client see a dropped port.
    explicit Rig(const LinkTimings &timings = {})
        : client([this] { return portPresent ? &port : nullptr; }, ui, clock, timings)
    {
        client.setGauge = [this](FlashGauge g, int v) { gauges.append({g, v}); };
    }
    // Counts writes that equal block j exactly as stored, which is the unpaced form the collector
    // receives.
    int blockSends(const FirmwareImage &image, int j) const { return port.countWrites(image.block(j).toByteArray()); }
};

}  // namespace

// Lets Arrival values travel through QTest data columns.
Q_DECLARE_METATYPE(Arrival)

class TestBootKernel : public QObject
{
    Q_OBJECT
private slots:
    void synchronisationLooksAtTheFirstByteOfEachRead_data();
    void synchronisationLooksAtTheFirstByteOfEachRead();
    void syncStopsOnceAReadBeginsWith0x10();
    void aSilentKernelIsNotInStepAfterAThousandPasses();
    void theConfigurationReplyIsAssembledFromPieces();
    void aConfigurationReplyCompletedLateIsATimeOut_data();
    void aConfigurationReplyCompletedLateIsATimeOut();
    void processorsAreFoundByDeviceIdAndType_data();
    void processorsAreFoundByDeviceIdAndType();
    void theProcessorTableKeepsItsRowsAndOrder();
    void aCollectorBlockIsTheCommandByteThenOneWrite();
    void anAcknowledgementCountsOnlyBeforeTheTimerFires_data();
    void anAcknowledgementCountsOnlyBeforeTheTimerFires();
    void tenRepeatsOfOneKindThenFailure_data();
    void tenRepeatsOfOneKindThenFailure();
    void timeOutsAndRefusalsAreCountedApart();
    void aFailedResynchronisationEndsTheBlock();
    void cabinetBootModeIsFourBurstsToTheAddress();
    void anAddressOutsideTheBusSendsNothing();
    void aCabinetBlockFollowedBySilenceIsWritten_data();
    void aCabinetBlockFollowedBySilenceIsWritten();
    void aStrayByteCostsOneMoreBootEntry();
    void bytesLeftFromAFailedAttemptDoNotFailTheNext();
    void eightFailedAttemptsFailTheBlock();
    void theCabinetLoopStops_data();
    void theCabinetLoopStops();
    void theCabinetLoopStopsAtTheNextAttempt();
    void theProgramsAreStarted();
    void aRealSleepRunsEventsAndEndsWhenTheProgramCloses();
};

void TestBootKernel::synchronisationLooksAtTheFirstByteOfEachRead_data()
{
    QTest::addColumn<QList<QByteArray>>("reads");
    QTest::addColumn<int>("verdict");
    // Only the first byte of each read decides the verdict; a 0x10 later in the same read is
    // ignored.
    QTest::newRow("a read beginning with 0x10 is in step") << QList<QByteArray>{bytes({0x10, 0x11})} << int(SyncVerdict::InStep);
    QTest::newRow("0x10 only inside a longer read does not count")
        << QList<QByteArray>{bytes({0x11, 0x10, 0x10})} << int(SyncVerdict::NotYet);
    QTest::newRow("a later read that begins with 0x10 does")
        << QList<QByteArray>{bytes({0x11, 0x10}), bytes({0x10})} << int(SyncVerdict::InStep);
    // An empty read leaves the last byte seen in place, so neither the filler nor a leftover 0x05
    // is taken for 0x10.
    QTest::newRow("empty reads keep the filler") << QList<QByteArray>{{}, {}} << int(SyncVerdict::NotYet);
    QTest::newRow("an empty read after another byte keeps that byte")
        << QList<QByteArray>{bytes({0x05}), {}} << int(SyncVerdict::NotYet);
    // The limit is reached on the thousandth pass without 0x10. The next two rows show that 999
    // passes are still NotYet, while a 0x10 in the thousandth read still wins.
    QTest::newRow("999 passes without 0x10 are not yet a failure")
        << QList<QByteArray>(999, bytes({0x11})) << int(SyncVerdict::NotYet);
    QTest::newRow("1000 passes without 0x10 fail") << QList<QByteArray>(1000, bytes({0x11})) << int(SyncVerdict::Failed);
    QList<QByteArray> lastMoment(999, bytes({0x00}));
    lastMoment << bytes({0x10});
    QTest::newRow("0x10 in the thousandth read still counts") << lastMoment << int(SyncVerdict::InStep);
}

void TestBootKernel::synchronisationLooksAtTheFirstByteOfEachRead()
{
    QFETCH(QList<QByteArray>, reads);
    QFETCH(int, verdict);
    QCOMPARE(int(syncVerdict(reads)), verdict);
}

void TestBootKernel::syncStopsOnceAReadBeginsWith0x10()
{
    Rig rig;
    rig.port.script = {{bytes({0x11, 0x10})}, {}, {bytes({0x10, 0x11})}};
    QVERIFY(rig.client.syncBootKernel());
    // Three passes, one read each: 0x11 first, then an empty read, then a read starting with 0x10,
    // which stops the loop.
    QCOMPARE(rig.port.writes, QList<QByteArray>(3, syncFillerPass));
    QCOMPARE(rig.port.reads, 3);
    QCOMPARE(rig.port.discards, 2);   // before the first pass and after success
    QCOMPARE(rig.port.purges, 0);     // never the output side: it may still hold the fillers
    // The script adds no time, so all 330 ms come from the client's sleeps: three tens and 300.
    QCOMPARE(rig.clock.now, 3 * 10 + 300);
}

void TestBootKernel::aSilentKernelIsNotInStepAfterAThousandPasses()
{
    Rig rig;
    QVERIFY(!rig.client.syncBootKernel());
    QCOMPARE(rig.port.writes.size(), 1000);
    QCOMPARE(rig.port.reads, 1000);
    QCOMPARE(rig.port.discards, 1 + 100);   // once at the start, then after every tenth pass
    QCOMPARE(rig.port.purges, 0);
}

void TestBootKernel::theConfigurationReplyIsAssembledFromPieces()
{
    Rig rig;
    const QByteArray reply = configReply(0x00C1, 1);
    // The ten reply bytes arrive as 3, 0, 4 and 3 bytes across four reads. The client must keep
    // reading and joining them until all ten have arrived.
    rig.port.script = {{reply.mid(0, 3)}, {}, {reply.mid(3, 4)}, {reply.mid(7, 3)}};
    const std::optional<BootConfig> config = rig.client.readBootConfig();
    QVERIFY(config);
    // The client stores the ten bytes unchanged in config->bytes.
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(config->bytes.data()), 10), reply);
    QCOMPARE(rig.port.writes, QList<QByteArray>{bytes({0x19})});
    QCOMPARE(rig.ui.log, QStringList{QStringLiteral("Запрос конфигурации...")});
}

void TestBootKernel::aConfigurationReplyCompletedLateIsATimeOut_data()
{
    QTest::addColumn<QList<Arrival>>("script");
    QTest::addColumn<int>("replyMs");
    const QByteArray reply = configReply(0x00C1, 1);
    QTest::newRow("no reply at all") << QList<Arrival>{} << 5000;
    // The tenth byte arrives together with 5000 ms of clock advance. A reply that is completed
    // exactly at the reply time counts as a time-out.
    QTest::newRow("nine bytes, then the tenth after the five seconds")
        << QList<Arrival>{{reply.first(9)}, {reply.mid(9), 5000}} << 5000;
    // The reply is whole but arrives at 60 ms, past the 50 ms limit, so it is refused.
    QTest::newRow("the whole reply after a shortened reply time")
        << QList<Arrival>{{reply, 60}} << 50;
}

void TestBootKernel::aConfigurationReplyCompletedLateIsATimeOut()
{
    QFETCH(QList<Arrival>, script);
    QFETCH(int, replyMs);
    LinkTimings timings;
    timings.replyMs = replyMs;
    Rig rig(timings);
    rig.port.script = script;
    QVERIFY(!rig.client.readBootConfig());
    QCOMPARE(rig.ui.log, QStringList({QStringLiteral("Запрос конфигурации..."), QStringLiteral("Тайм аут при общении!")}));
}

void TestBootKernel::processorsAreFoundByDeviceIdAndType_data()
{
    QTest::addColumn<int>("deviceId");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("lastLine");
    QTest::newRow("0x00C1 with type 1 is a dsPIC30F3012")
        << 0x00C1 << 1 << QStringLiteral("..Найден dsPIC30F3012 (ID: 0x00C1)");
    QTest::newRow("0x00C1 with type 3 is a dsPIC33FJ64GP206")
        << 0x00C1 << 3 << QStringLiteral("..Найден dsPIC33FJ64GP206 (ID: 0x00C1)");
    QTest::newRow("0x00C1 with type 2 is not found") << 0x00C1 << 2 << QStringLiteral("Устройство не найдено.");
    // The table lists this name twice; the test only requires that id 0x0240 finds it.
    QTest::newRow("a name listed twice is found by its second id")
        << 0x0240 << 1 << QStringLiteral("..Найден dsPIC30F2011 (ID: 0x0240)");
    QTest::newRow("the last row is found") << 0x044F << 3 << QStringLiteral("..Найден PIC24FJ64GA004 (ID: 0x044F)");
    QTest::newRow("an unknown id is not found") << 0x0FFF << 3 << QStringLiteral("Устройство не найдено.");
}

void TestBootKernel::processorsAreFoundByDeviceIdAndType()
{
    QFETCH(int, deviceId);
    QFETCH(int, type);
    QFETCH(QString, lastLine);
    Rig rig;
    BootConfig config;
    const QByteArray reply = configReply(quint16(deviceId), type);
    std::copy(reply.begin(), reply.end(), config.bytes.begin());
    const ProcessorRow *row = rig.client.findProcessor(config);
    // A null row goes with the "not found" line; every other row logs a "Найден" line.
    QCOMPARE(row != nullptr, !lastLine.startsWith(QStringLiteral("Устройство")));
    QCOMPARE(rig.ui.log, QStringList({QStringLiteral("..bootloader ver 0x01, rev 0x0A"),
                                      QStringLiteral("..device id 0x%1, proc 000%2, rev 0234")
                                          .arg(QString::number(deviceId, 16).toUpper().rightJustified(4, QLatin1Char('0')))
                                          .arg(type),
                                      lastLine}));
}

void TestBootKernel::theProcessorTableKeepsItsRowsAndOrder()
{
    // The test fixes the row count and sample rows at positions 0, 28 and 68, so reordering or
    // removing rows fails here. Every row must have type 1 or 3.
    QCOMPARE(ProcessorTable.size(), size_t(78));
    QCOMPARE(QByteArray(ProcessorTable.front().name), QByteArray("dsPIC30F2010"));
    QCOMPARE(ProcessorTable.front().deviceId, quint16(0x0040));
    QCOMPARE(QByteArray(ProcessorTable[28].name), QByteArray("dsPIC33FJ64GP206"));
    QCOMPARE(QByteArray(ProcessorTable[68].name), QByteArray("PIC24FJ64GA006"));
    QCOMPARE(ProcessorTable[68].deviceId, quint16(0x0405));
    for (const ProcessorRow &row : ProcessorTable)
        QVERIFY(row.type == 1 || row.type == 3);
}

void TestBootKernel::aCollectorBlockIsTheCommandByteThenOneWrite()
{
    Rig rig;
    const FirmwareImage image = imageOf(3);
    // The first read is empty and the second brings 0x11. The client must keep waiting through an
    // empty read instead of treating it as an answer.
    rig.port.script = {{}, {bytes({0x11})}};
    QVERIFY(rig.client.writeCollectorBlock(image, 2));
    QCOMPARE(rig.port.writes, QList<QByteArray>({bytes({0x13}), image.block(2).toByteArray()}));
    // 1544 bytes are the 8-byte block header plus 512 instructions of 3 bytes each.
    QCOMPARE(rig.port.writes[1].size(), 1544);
    QVERIFY(rig.ui.log.isEmpty());
    // There is one gauge update, with value 3, for block 2 of a three-block image.
    QCOMPARE(rig.gauges, (QList<QPair<FlashGauge, int>>{{FlashGauge::Main, 3}}));
}

namespace {

// "Повтор блока 0x0001: отказ, 3 из 10": a collector block going again, shown as it happens.
QString retryLine(int block, const char *why, int count)
{
    // For example, block 1, "отказ" and count 3 give "Повтор блока 0x0001: отказ, 3 из 10", with
    // the block number as four lowercase hex digits.
    return QStringLiteral("Повтор блока 0x%1: %2, %3 из 10")
        .arg(block, 4, 16, QLatin1Char('0'))
        .arg(QString::fromUtf8(why))
        .arg(count);
}

QStringList retryLines(int block, const char *why, int count)
{
    QStringList lines;
    for (int i = 1; i <= count; ++i)
        lines << retryLine(block, why, i);
    return lines;
}

}  // namespace

void TestBootKernel::anAcknowledgementCountsOnlyBeforeTheTimerFires_data()
{
    QTest::addColumn<int>("bootReplyMs");
    QTest::addColumn<int>("ackAfterMs");
    QTest::addColumn<int>("sends");
    // The wait sleeps one millisecond before its first read.
    QTest::newRow("0x11 before the 1.5 s is written") << 1500 << 1400 << 1;
    // The acknowledgement lands at 1 + 1500 = 1501 ms, which is past the limit. The client then
    // logs one time-out retry, synchronises on the 0x10 and sends the block a second time.
    QTest::newRow("0x11 read only after the 1.5 s is a time-out") << 1500 << 1500 << 2;
    // With a 40 ms limit, an acknowledgement at 61 ms is a time-out.
    QTest::newRow("a shortened time-out is honoured") << 40 << 60 << 2;
}

void TestBootKernel::anAcknowledgementCountsOnlyBeforeTheTimerFires()
{
    QFETCH(int, bootReplyMs);
    QFETCH(int, ackAfterMs);
    QFETCH(int, sends);
    LinkTimings timings;
    timings.bootReplyMs = bootReplyMs;
    Rig rig(timings);
    const FirmwareImage image = imageOf(1);
    // A late acknowledgement, then (if it was a time-out) in step again and
    // acknowledged at once.
    rig.port.script = {{bytes({0x11}), ackAfterMs}, {bytes({0x10})}, {bytes({0x11})}};
    // Whether the acknowledgement was late or on time, the block is written in the end; only the
    // number of sends and the log differ.
    QVERIFY(rig.client.writeCollectorBlock(image, 0));
    QCOMPARE(rig.blockSends(image, 0), sends);
    QCOMPARE(rig.ui.log, sends == 1 ? QStringList() : QStringList{retryLine(0, "нет ответа", 1)});
}

void TestBootKernel::tenRepeatsOfOneKindThenFailure_data()
{
    QTest::addColumn<Arrival>("failure");
    QTest::addColumn<QStringList>("repeats");   // the ten repeats, as they happen
    QTest::addColumn<QStringList>("log");       // then the end
    QTest::newRow("eleven time-outs")
        << Arrival{{}, 1500} << retryLines(1, "нет ответа", 10)
        << QStringList({QStringLiteral("Ошибка записи блока 0x0001"), QStringLiteral("Тайм аут при общении!")});
    QTest::newRow("eleven refusals") << Arrival{bytes({0x00})} << retryLines(1, "отказ", 10)
                                     << QStringList({QStringLiteral("Ошибка записи блока 0x0001")});
}

void TestBootKernel::tenRepeatsOfOneKindThenFailure()
{
    QFETCH(Arrival, failure);
    QFETCH(QStringList, repeats);
    QFETCH(QStringList, log);
    Rig rig;
    const FirmwareImage image = imageOf(2);
    // Each failure is followed by a 0x10 so that resynchronisation succeeds and the next attempt
    // follows. In the time-out row the failure adds 1500 ms, which reaches the default
    // acknowledgement time.
    for (int i = 0; i < 11; ++i)
        rig.port.script << failure << Arrival{bytes({0x10})};
    QVERIFY(!rig.client.writeCollectorBlock(image, 1));
    // The first send plus ten repeats makes 11 sends; the eleventh failure ends the block without
    // an eleventh retry line.
    QCOMPARE(rig.blockSends(image, 1), 11);
    QCOMPARE(rig.ui.log, repeats + log);

    // Ten of them are survived.
    Rig ten;
    for (int i = 0; i < 10; ++i)
        ten.port.script << failure << Arrival{bytes({0x10})};
    // After ten failures the eleventh send is acknowledged, so exactly ten of one kind are
    // tolerated.
    ten.port.script << Arrival{bytes({0x11})};
    QVERIFY(ten.client.writeCollectorBlock(image, 1));
    QCOMPARE(ten.blockSends(image, 1), 11);
    QCOMPARE(ten.ui.log, repeats);
}

void TestBootKernel::timeOutsAndRefusalsAreCountedApart()
{
    Rig rig;
    const FirmwareImage image = imageOf(1);
    // Time-outs and refusals alternate, ten of each. 0x7E, like 0x00, counts as a refusal.
    for (int i = 0; i < 10; ++i) {
        rig.port.script << Arrival{{}, 1500} << Arrival{bytes({0x10})};
        rig.port.script << Arrival{bytes({0x7E})} << Arrival{bytes({0x10})};
    }
    rig.port.script << Arrival{bytes({0x11})};
    QVERIFY(rig.client.writeCollectorBlock(image, 0));
    // There are 20 failures plus the acknowledged send. Neither counter reaches eleven because
    // each kind is counted on its own.
    QCOMPARE(rig.blockSends(image, 0), 21);
    // There is one gauge update per send, failed or not.
    QCOMPARE(rig.gauges.size(), 21);
    QStringList repeats;
    for (int i = 1; i <= 10; ++i)
        repeats << retryLine(0, "нет ответа", i) << retryLine(0, "отказ", i);
    QCOMPARE(rig.ui.log, repeats);
}

void TestBootKernel::aFailedResynchronisationEndsTheBlock()
{
    Rig rig;
    const FirmwareImage image = imageOf(1);
    // A refusal (0x42) is followed by nothing, so the following resynchronisation runs out of
    // passes.
    rig.port.script = {{bytes({0x42})}};
    QVERIFY(!rig.client.writeCollectorBlock(image, 0));
    QCOMPARE(rig.blockSends(image, 0), 1);
    // No retry line appears: a retry is logged only after resynchronisation succeeds, and here it
    // never does.
    QCOMPARE(rig.ui.log, QStringList{QStringLiteral("Ошибка записи блока 0x0000")});
}

void TestBootKernel::cabinetBootModeIsFourBurstsToTheAddress()
{
    Rig rig;
    rig.client.enterCabinetBoot(63);
    // 63 + 320 = 383 = 0x17F. The low five bits give 0x80 | 0x1F = 0x9F and the rest gives 0xC0 |
    // 0x0B = 0xCB, written without the eight 0x80 prefix bytes that paced adds.
    const QByteArray word63 = bytes({0x9F, 0xCB});   // bus word 383
    const QByteArray burst100 = paced(QByteArray(100, '\x15'));
    QCOMPARE(burst100.left(10), bytes({0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x95, 0xC0}));
    // Four bursts follow one another: 100, 1536, 100 and 100 paced 0x15 bytes, each preceded by
    // the address word twice.
    QCOMPARE(rig.port.writes, QList<QByteArray>({word63, word63, burst100, word63, word63, bootBurst1536, word63,
                                                 word63, burst100, word63, word63, burst100}));
    // There is one flush per burst, and the client's sleeps add up to 400 ms across the four.
    QCOMPARE(rig.port.flushes, 4);
    QCOMPARE(rig.clock.now, 400);

    Rig five;
    five.client.enterCabinetBoot(5);
    // For address 5: 5 + 320 = 325 = 0x145, which gives 0x85 and then 0xC0 | 0x0A = 0xCA.
    QCOMPARE(five.port.writes.first(), bytes({0x85, 0xCA}));   // bus word 325
}

void TestBootKernel::anAddressOutsideTheBusSendsNothing()
{
    Rig rig;
    // Only addresses 1 to 63 produce bus words; 0 and 64 are dropped before anything is written.
    rig.client.enterCabinetBoot(0);
    rig.client.enterCabinetBoot(64);
    QVERIFY(rig.port.writes.isEmpty());
}

void TestBootKernel::aCabinetBlockFollowedBySilenceIsWritten_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<int>("pauseMs");
    QTest::addColumn<int>("gauge");
    // A command and a pause are chosen by kind. The script is empty, so the silence after the
    // pause counts as success.
    QTest::newRow("an indicator block goes behind 0x16 and waits 300 ms")
        << int(CabinetBlockKind::Indicator) << paced(bytes({0x16})) << 300 << int(FlashGauge::Indicator);
    QTest::newRow("a main-unit block goes behind 0x15 0x11 and waits 200 ms")
        << int(CabinetBlockKind::Main) << paced(bytes({0x15, 0x11})) << 200 << int(FlashGauge::Main);
}

void TestBootKernel::aCabinetBlockFollowedBySilenceIsWritten()
{
    QFETCH(int, kind);
    QFETCH(QByteArray, command);
    QFETCH(int, pauseMs);
    QFETCH(int, gauge);
    Rig rig;
    const FirmwareImage image = imageOf(2);
    QCOMPARE(rig.client.writeCabinetBlock(image, 1, CabinetBlockKind(kind), 63), CabinetBlockResult::Written);
    QCOMPARE(rig.port.writes, QList<QByteArray>({command, paced(image.block(1).toByteArray())}));
    // 1544 block bytes times ten paced bytes each give 15440.
    QCOMPARE(rig.port.writes[1].size(), 15440);
    // The clock moves only by the client's pause, so its value is exactly the pause for the kind.
    QCOMPARE(rig.clock.now, pauseMs);
    QCOMPARE(rig.gauges, (QList<QPair<FlashGauge, int>>{{FlashGauge(gauge), 2}}));
    QVERIFY(rig.ui.log.isEmpty());
}

void TestBootKernel::aStrayByteCostsOneMoreBootEntry()
{
    Rig rig;
    const FirmwareImage image = imageOf(2);
    // Only the first attempt hears the stray 0x42. The second attempt finds an exhausted script
    // and hears silence.
    rig.port.script = {{bytes({0x42})}};
    QCOMPARE(rig.client.writeCabinetBlock(image, 1, CabinetBlockKind::Main, 63), CabinetBlockResult::Written);
    QCOMPARE(rig.ui.log, QStringList{QStringLiteral("Ошибка записи блока 0x0001/42")});
    // A failed attempt re-enters boot mode once with one 1536-byte burst, then sends the block
    // again. The gauge is updated for both sends.
    QCOMPARE(rig.port.countWrites(bootBurst1536), 1);
    QCOMPARE(rig.port.countWrites(paced(image.block(1).toByteArray())), 2);
    QCOMPARE(rig.gauges, (QList<QPair<FlashGauge, int>>{{FlashGauge::Main, 2}, {FlashGauge::Main, 2}}));
}

void TestBootKernel::bytesLeftFromAFailedAttemptDoNotFailTheNext()
{
    Rig rig;
    const FirmwareImage image = imageOf(1);
    // All three stray bytes arrive in one read. The error names only the first (E5), and the two
    // left over must not make the second attempt fail as well.
    rig.port.script = {{bytes({0xE5, 0xE6, 0xE7})}};
    QCOMPARE(rig.client.writeCabinetBlock(image, 0, CabinetBlockKind::Indicator, 63), CabinetBlockResult::Written);
    QCOMPARE(rig.ui.log, QStringList{QStringLiteral("Ошибка записи блока 0x0000/E5")});
    QCOMPARE(rig.port.countWrites(bootBurst1536), 1);
}

void TestBootKernel::eightFailedAttemptsFailTheBlock()
{
    Rig rig;
    const FirmwareImage image = imageOf(1);
    // Eight attempts each hear 0x0B; an empty ninth arrival would let a ninth attempt succeed.
    for (int i = 0; i < 8; ++i)
        rig.port.script << Arrival{bytes({0x0B})};
    rig.port.script << Arrival{};   // a ninth attempt would be written
    QCOMPARE(rig.client.writeCabinetBlock(image, 0, CabinetBlockKind::Indicator, 63), CabinetBlockResult::Failed);
    QCOMPARE(rig.ui.log, QStringList(8, QStringLiteral("Ошибка записи блока 0x0000/0B")));
    // Eight boot-mode entries for eight block writes show that boot mode is re-entered even after
    // the last failed attempt.
    QCOMPARE(rig.port.countWrites(bootBurst1536), 8);
    QCOMPARE(rig.port.countWrites(paced(image.block(0).toByteArray())), 8);
}

void TestBootKernel::theCabinetLoopStops_data()
{
    QTest::addColumn<QString>("condition");
    QTest::addColumn<int>("blockSends");
    QTest::newRow("the program is closing") << QStringLiteral("closing") << 0;
    QTest::newRow("the port is closed") << QStringLiteral("closed") << 0;
    QTest::newRow("the link has dropped its port") << QStringLiteral("dropped") << 0;
    QTest::newRow("the link is down") << QStringLiteral("link down") << 0;
    QTest::newRow("a read fails after the block") << QStringLiteral("read fails") << 1;
}

void TestBootKernel::theCabinetLoopStops()
{
    QFETCH(QString, condition);
    QFETCH(int, blockSends);
    Rig rig;
    const FirmwareImage image = imageOf(1);
    // Each row sets up one stop condition. Every one ends the loop with Stopped and nothing in the
    // log; all except the failing read stop before the block is written.
    if (condition == QLatin1String("closing"))
        rig.clock.closingWhen = [] { return true; };
    if (condition == QLatin1String("closed"))
        rig.port.opened = false;
    if (condition == QLatin1String("dropped"))
        rig.portPresent = false;
    if (condition == QLatin1String("link down"))
        rig.client.linkReady = [] { return false; };
    if (condition == QLatin1String("read fails"))
        rig.port.readsFail = true;
    QCOMPARE(rig.client.writeCabinetBlock(image, 0, CabinetBlockKind::Main, 63), CabinetBlockResult::Stopped);
    QCOMPARE(rig.port.countWrites(paced(image.block(0).toByteArray())), blockSends);
    QVERIFY(rig.ui.log.isEmpty());
}

void TestBootKernel::theCabinetLoopStopsAtTheNextAttempt()
{
    Rig rig;
    const FirmwareImage image = imageOf(1);
    int checks = 0;
    // The link is ready on the first check only. The first attempt runs and fails on 0x42, and the
    // check before the second attempt stops the loop.
    rig.client.linkReady = [&] { return ++checks == 1; };
    rig.port.script = {{bytes({0x42})}};
    QCOMPARE(rig.client.writeCabinetBlock(image, 0, CabinetBlockKind::Indicator, 63), CabinetBlockResult::Stopped);
    QCOMPARE(rig.port.countWrites(paced(image.block(0).toByteArray())), 1);
    QCOMPARE(rig.ui.log, QStringList{QStringLiteral("Ошибка записи блока 0x0000/42")});
}

void TestBootKernel::theProgramsAreStarted()
{
    Rig cabinets;
    cabinets.client.startCabinetPrograms();
    // Cabinet programs are started with paced 0x17 0x12, one flush and 100 ms of sleep. The
    // collector gets a single unpaced 0x18.
    QCOMPARE(cabinets.port.writes, QList<QByteArray>{paced(bytes({0x17, 0x12}))});
    QCOMPARE(cabinets.port.flushes, 1);
    QCOMPARE(cabinets.clock.now, 100);

    Rig collector;
    collector.client.startCollectorProgram();
    QCOMPARE(collector.port.writes, QList<QByteArray>{bytes({0x18})});
}

void TestBootKernel::aRealSleepRunsEventsAndEndsWhenTheProgramCloses()
{
    bool closing = false;
    // A real clock whose closing() asks the lambda. This test runs the Qt event loop instead of
    // the scripted port.
    EventLoopClock clock([&] { return closing; });
    // The timer can only fire if the sleep processes events; a sleep that did
    // not end on closing would hang here for ten minutes.
    QTimer::singleShot(0, [&] { closing = true; });
    clock.sleep(600000);
    QVERIFY(closing);
    // Once the flag is set, closing() must report it, which is what lets the sleep return early.
    QVERIFY(clock.closing());
}

QTEST_GUILESS_MAIN(TestBootKernel)
#include "test_boot_kernel.moc"
