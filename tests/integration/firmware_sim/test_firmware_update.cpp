/*
 * Runs the program's cabinet and collector update procedures against FirmwareSim: a simulated
 * collector and two cabinets, reached through the program's link and operator UI. Each outcome is
 * checked by three things: the operator log, the bytes written on the line, and what the simulated
 * kernels received, stored and started. Each test builds a fresh sim, waits for it to open, and
 * writes either ready image files or HEX sources for the converter. It then arms faults or hooks
 * on a kernel and runs one update. The helpers and log fragments in the anonymous namespace
 * assemble the expected logs. Most tests also check that the port is released and automatic mode
 * was written last.
 */
#include <QtTest>

#include "firmware/firmwareupdate.h"
#include "integration/firmware_sim/firmwaresim.h"

// Both update procedures end to end: the program's procedures and link
// against the simulated collector with its own boot kernel and the kernels of
// two cabinets, image files made by the built converter from HEX files.
class TestFirmwareUpdate : public QObject
{
    Q_OBJECT
private slots:
    void aCabinetUpdateWritesBothProgramsMadeByTheConverter();
    void aCabinetUpdateAtOneAddressLeavesOtherCabinetsAlone();
    void aCollectorUpdateWritesItsProgramMadeByTheConverter();
    void cabinetUpdateFailuresEndWithAutomaticMode_data();
    void cabinetUpdateFailuresEndWithAutomaticMode();
    void collectorUpdateFailuresEndWithAutomaticMode_data();
    void collectorUpdateFailuresEndWithAutomaticMode();
    void aStrayErrorByteCostsOneMoreBootEntryAndTheBlockGoesAgain();
    void aLostAcknowledgementIsRecoveredBySynchronisingAgain();
    void losingTheLineBeforeTheLastBlockStartsNothing_data();
    void losingTheLineBeforeTheLastBlockStartsNothing();
    void measurementModeGoesOffBeforeAnythingElse_data();
    void measurementModeGoesOffBeforeAnythingElse();
    void aCabinetBlockRefusedOnceAnywhereIsNamedAndWrittenAgain_data();
    void aCabinetBlockRefusedOnceAnywhereIsNamedAndWrittenAgain();
    void aCabinetBlockRefusedForGoodAnywhereEndsWithoutAStart_data();
    void aCabinetBlockRefusedForGoodAnywhereEndsWithoutAStart();
    void aCollectorBlockRefusedOnceAnywhereIsWrittenAfterSynchronising_data();
    void aCollectorBlockRefusedOnceAnywhereIsWrittenAfterSynchronising();
    void aCollectorBlockRefusedForGoodAnywhereEndsWithoutAStart_data();
    void aCollectorBlockRefusedForGoodAnywhereEndsWithoutAStart();
    void noSecondUpdateStartsWhileOneRuns();
    void anExceptionInsideAnUpdateStillRunsTheEndStep();
    void aChattyCollectorDoesNotDisturbTheCabinetUpdate();
};

namespace {

// Bus word 320 then command 2 (bridge) or 1 (automatic mode).
const QByteArray bridgeMode = QByteArray::fromHex("80CA82E1");
// The tests check with endsWith that this was the final write after both successful and failed
// updates.
const QByteArray autoMode = QByteArray::fromHex("80CA81E1");
// A collector update must write this before bridge mode; the tests compare the two indexOf results
// to check the order.
const QByteArray cardCommand = QByteArray::fromHex("95E1");

// The full log of a cabinet update that runs the converter on both HEX files. Tests that start
// from ready image files compare against mid(2), which drops the two converter lines.
const QStringList cabinetSuccessLog = {
    "Запуск fwmaker для 'incubator.hex'...",
    "Запуск fwmaker для 'indicator.hex'...",
    "Считывание прошивки...",
    "fwimg.main",
    "Считывание прошивки...",
    "fwimg.ind",
    "Перевод устройства в boot режим...",
    "Запись программы индикатора..",
    "Запись программы основного блока...",
    "Запуск программ...",
    "Flash память успешно записана.",
    "  Дождитесь перезапуска программы.",
};

// The lines logged once the collector kernel has answered synchronisation and its configuration
// names a processor the table knows. Every collector run that gets past identification contains
// them in this order.
const QStringList collectorIdentified = {
    "Готово.",
    "Запрос конфигурации...",
    "..bootloader ver 0x01, rev 0x02",
    "..device id 0x040D, proc 0003, rev 0003",
    "..Найден PIC24FJ128GA010 (ID: 0x040D)",
};

// The lines from reading the collector image up to asking for boot mode. Every collector row whose
// image loads begins its log with them.
const QStringList collectorLoaded = {
    "Считывание прошивки...",
    "fwimg.col",
    "Если с устройством возникли проблеммы - включите его сейчас!",
    "Перевод устройства в boot режим...",
};

// The end of a successful collector write. Tests that build their own writing line, with dots and
// repeats, use mid(1) to drop the first entry.
const QStringList collectorSuccessTail = {
    "Запись...",
    "Flash память успешно записана.",
    "  Дождитесь перезапуска программы.",
};

// The lines of a collector block sent again after each of `count` failures
// of one kind ("отказ" or "нет ответа"), as they happen.
QStringList collectorRetries(int block, const QString &why, int count)
{
    // One line per failure, in the order the repeats happen.
    QStringList lines;
    for (int i = 1; i <= count; ++i)
        lines << QStringLiteral("Повтор блока 0x%1: %2, %3 из 10").arg(block, 4, 16, QLatin1Char('0')).arg(why).arg(i);
    return lines;
}

// The cabinet log up to boot mode when images come from files. It equals the first five lines of
// cabinetSuccessLog.mid(2).
const QStringList cabinetLoaded = {
    "Считывание прошивки...", "fwimg.main", "Считывание прошивки...", "fwimg.ind", "Перевод устройства в boot режим...",
};

// Reloads an image file and splits it into the blocks the update sends. An empty list on a failed
// load makes any comparison with a kernel's received blocks fail unless the kernel also received
// nothing.
QList<QByteArray> imageBlocks(const char *file)
{
    // A local operator takes whatever loadImage reports, so reading the expected blocks adds
    // nothing to sim.ui.log.
    ScriptedOperator quiet;
    FirmwareImage image;
    if (!loadImage(QString::fromLatin1(file), image, quiet))
        return {};
    QList<QByteArray> blocks;
    for (int j = 0; j < image.blockCount; ++j)
        blocks << image.block(j).toByteArray();
    return blocks;
}

// Keeps the last maximum and value each gauge was given, so a test can check that progress ended
// at the block count. attach replaces the update's two callbacks with lambdas that hold this
// pointer, so the Gauges must stay alive while the update runs.
struct Gauges
{
    QMap<FlashGauge, int> maximum;
    QMap<FlashGauge, int> value;

    void attach(FirmwareUpdate &update)
    {
        update.setGaugeMaximum = [this](FlashGauge g, int m) { maximum[g] = m; };
        update.setGaugeValue = [this](FlashGauge g, int v) { value[g] = v; };
    }
};

// Builds a FirmwareUpdate over the sim's link and operator UI, on the sim's clock, with the given
// converter setup. Tests pass sim.converter() to build images from HEX sources, and noConverter()
// when fwimg files are already written; with noConverter the expected logs have no converter
// lines.
std::unique_ptr<FirmwareUpdate> procedures(FirmwareSim &sim, const ConverterSetup &converter)
{
    auto update = std::make_unique<FirmwareUpdate>(sim.link, sim.ui);
    update->setClock(&sim.clock);
    update->setConverterSetup(converter);
    return update;
}

// Flips the lowest bit of the byte at offset 40 in place. The DamagedMainImage row expects the
// load then to report the file as damaged. qFatal ends the whole run if the file cannot be opened
// or the seek fails.
void damageBlockByte(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadWrite) || !f.seek(40))
        qFatal("cannot open %s", qPrintable(path));
    char c = 0;
    // getChar moves the position past the byte, so the second seek is needed to overwrite that
    // same byte.
    f.getChar(&c);
    f.seek(40);
    f.putChar(char(c ^ 0x01));
}

// Paced 0x17 0x12, the cabinets' start command: eight 0x80 before each pair.
const QByteArray cabinetStart = QByteArray(8, char(0x80)) + QByteArray::fromHex("97C0") + QByteArray(8, char(0x80))
                                + QByteArray::fromHex("92C0");

// The image blocks in the order the cabinet update sends them: the
// indicator's two, then the main unit's three.
struct CabinetBlock
{
    // Which program the block belongs to.
    CabinetKernel::Unit unit;
    // The block's index within its own unit's image; the error lines name this number, not the
    // overall position.
    int block;
};
// When no block is sent again, position p here is the cabinet kernel's reception number p. For
// example, position 3 is the main unit's block 1.
const QList<CabinetBlock> cabinetOrder = {{CabinetKernel::Unit::Indicator, 0},
                                          {CabinetKernel::Unit::Indicator, 1},
                                          {CabinetKernel::Unit::Main, 0},
                                          {CabinetKernel::Unit::Main, 1},
                                          {CabinetKernel::Unit::Main, 2}};

// Adds one data row per position from 0 to count-1, each named by its position.
void addBlockPositions(int count)
{
    QTest::addColumn<int>("position");
    for (int p = 0; p < count; ++p)
        QTest::addRow("block %d of the update", p) << p;
}

// Ways the cabinet failure test spoils its setup before the update runs.
enum class CabinetSetup { MissingIndicatorImage, DamagedMainImage, EveryBlockRefused };
// Ways the collector failure test spoils the image or the collector kernel before the update runs.
enum class CollectorSetup { MissingImage, KernelNeverAnswers, ConfigurationUnanswered, UnknownProcessor,
                            EveryBlockRefused, EveryAcknowledgementLost };

}  // namespace

// Registering these types lets them serve as data-table columns and QFETCH targets.
Q_DECLARE_METATYPE(CabinetSetup)
Q_DECLARE_METATYPE(CollectorSetup)
Q_DECLARE_METATYPE(FirmwareUpdate::Outcome)

void TestFirmwareUpdate::aCabinetUpdateWritesBothProgramsMadeByTheConverter()
{
    FirmwareSim sim;
    QVERIFY(sim.waitOpen());
    // HEX sources rather than images, so the update has to run the converter first.
    QVERIFY(sim.writeHexSources());
    auto update = procedures(sim, sim.converter());
    Gauges gauges;
    gauges.attach(*update);

    // Address 63 reaches both simulated cabinets: the loop below checks that cabinet 5 and cabinet
    // 9 each got both programs and exactly one start.
    QCOMPARE(update->updateCabinets(63), FirmwareUpdate::Outcome::Written);

    QCOMPARE(sim.ui.log, cabinetSuccessLog);
    // The images the converter produced are read back from disk, and each cabinet must have
    // received exactly these blocks in this order.
    const QList<QByteArray> mainBlocks = imageBlocks("fwimg.main");
    const QList<QByteArray> indicatorBlocks = imageBlocks("fwimg.ind");
    QCOMPARE(mainBlocks.size(), 3);
    QCOMPARE(indicatorBlocks.size(), 2);
    for (const auto &cabinet : {sim.cabinet5, sim.cabinet9}) {
        QString difference;
        QVERIFY2(memoryHolds(cabinet->memory(CabinetKernel::Unit::Main), mainProgram(), &difference), qPrintable(difference));
        QVERIFY2(memoryHolds(cabinet->memory(CabinetKernel::Unit::Indicator), indicatorProgram(), &difference),
                 qPrintable(difference));
        QCOMPARE(cabinet->blocks(CabinetKernel::Unit::Main), mainBlocks);
        QCOMPARE(cabinet->blocks(CabinetKernel::Unit::Indicator), indicatorBlocks);
        QCOMPARE(cabinet->starts(), 1);
        QVERIFY(!cabinet->inBootMode());
    }

    QVERIFY(sim.written->startsWith(bridgeMode));
    QVERIFY(sim.written->endsWith(autoMode));
    // QTRY_COMPARE keeps the event loop running until the simulated collector reports automatic
    // mode, or the wait times out.
    QTRY_COMPARE(sim.collector.mode(), Collector::Mode::Auto);
    QVERIFY(!sim.link.portHeld());
    // The maxima equal the block counts, 3 main and 2 indicator blocks, and the last values reach
    // them.
    QCOMPARE(gauges.maximum.value(FlashGauge::Main), 3);
    QCOMPARE(gauges.maximum.value(FlashGauge::Indicator), 2);
    QCOMPARE(gauges.value.value(FlashGauge::Main), 3);
    QCOMPARE(gauges.value.value(FlashGauge::Indicator), 2);
}

void TestFirmwareUpdate::aCabinetUpdateAtOneAddressLeavesOtherCabinetsAlone()
{
    FirmwareSim sim;
    QVERIFY(sim.waitOpen());
    QVERIFY(sim.writeImages());
    auto update = procedures(sim, sim.noConverter());

    QCOMPARE(update->updateCabinets(5), FirmwareUpdate::Outcome::Written);

    // With no converter, the two converter lines at the start are absent.
    QCOMPARE(sim.ui.log, cabinetSuccessLog.mid(2));
    QString difference;
    QVERIFY2(memoryHolds(sim.cabinet5->memory(CabinetKernel::Unit::Main), mainProgram(), &difference),
             qPrintable(difference));
    QCOMPARE(sim.cabinet5->starts(), 1);
    // Cabinet 9 was never asked into boot mode, received no block and was not started.
    QCOMPARE(sim.cabinet9->bootRequests(), 0);
    QCOMPARE(sim.cabinet9->receptions(), 0);
    QCOMPARE(sim.cabinet9->starts(), 0);
    // The address word of cabinet 5 is 320 + 5, sent twice before each burst.
    QVERIFY(sim.written->contains(QByteArray::fromHex("85CA85CA")));
}

void TestFirmwareUpdate::aCollectorUpdateWritesItsProgramMadeByTheConverter()
{
    FirmwareSim sim;
    QVERIFY(sim.waitOpen());
    QVERIFY(sim.writeHexSources());
    auto update = procedures(sim, sim.converter());
    Gauges gauges;
    gauges.attach(*update);

    QCOMPARE(update->updateCollector(), FirmwareUpdate::Outcome::Written);

    // With the converter, the collector log opens with the converter run, its done line and an
    // empty line before loading starts.
    const QStringList expected = QStringList{"Запуск fwmaker для 'collector.hex'...", "Готово.", ""}
                                 + collectorLoaded + collectorIdentified + collectorSuccessTail;
    QCOMPARE(sim.ui.log, expected);
    QString difference;
    QVERIFY2(memoryHolds(sim.collectorKernel().memory(), collectorProgram(), &difference), qPrintable(difference));
    QCOMPARE(sim.collectorKernel().blocks(), imageBlocks("fwimg.col"));
    QCOMPARE(sim.collectorKernel().starts(), 1);
    QCOMPARE(gauges.maximum.value(FlashGauge::Main), 3);
    // A collector update drives both gauges, and each ends at 3 of 3.
    QCOMPARE(gauges.maximum.value(FlashGauge::Indicator), 3);
    QCOMPARE(gauges.value.value(FlashGauge::Main), 3);
    QCOMPARE(gauges.value.value(FlashGauge::Indicator), 3);

    // cmdCard first, then bridge mode, and automatic mode last.
    QVERIFY(sim.written->indexOf(cardCommand) >= 0);
    QVERIFY(sim.written->indexOf(bridgeMode) > sim.written->indexOf(cardCommand));
    QVERIFY(sim.written->endsWith(autoMode));
    QVERIFY(!sim.link.portHeld());
    // The collector runs its program again and answers requests.
    QVERIFY(!sim.collector.inBootKernel());
    // A request succeeding through the link shows the collector has left its boot kernel and
    // answers again.
    QVERIFY(sim.link.request(7));
}

void TestFirmwareUpdate::cabinetUpdateFailuresEndWithAutomaticMode_data()
{
    QTest::addColumn<CabinetSetup>("setup");
    QTest::addColumn<QStringList>("log");
    QTest::addColumn<bool>("busUsed");

    // Both images are read before the missing one is reported, and no boot request goes out.
    QTest::newRow("a missing indicator image stops before the bus is used")
        << CabinetSetup::MissingIndicatorImage
        << QStringList{"Считывание прошивки...", "fwimg.main", "Считывание прошивки...", "fwimg.ind",
                       "Ошибка открытия файла"}
        << false;
    // Reading stops at the damaged main image, so the indicator image is never read.
    QTest::newRow("a damaged main image stops before the indicator is even read")
        << CabinetSetup::DamagedMainImage << QStringList{"Считывание прошивки...", "fwimg.main", "Файл поврежден"}
        << false;
    // A single dot for the first indicator block begun, then eight error lines. Each one names
    // block 0 and the refusal byte 0x42.
    QStringList refused = cabinetLoaded;
    refused << "Запись программы индикатора.";
    for (int i = 0; i < 8; ++i)
        refused << "Ошибка записи блока 0x0000/42";
    QTest::newRow("a cabinet that refuses every block gives up after eight attempts")
        << CabinetSetup::EveryBlockRefused << refused << true;
}

void TestFirmwareUpdate::cabinetUpdateFailuresEndWithAutomaticMode()
{
    QFETCH(CabinetSetup, setup);
    QFETCH(QStringList, log);
    QFETCH(bool, busUsed);

    FirmwareSim sim;
    QVERIFY(sim.waitOpen());
    QVERIFY(sim.writeImages());
    switch (setup) {
    case CabinetSetup::MissingIndicatorImage:
        QVERIFY(QFile::remove(QStringLiteral("fwimg.ind")));
        break;
    case CabinetSetup::DamagedMainImage:
        damageBlockByte(QStringLiteral("fwimg.main"));
        break;
    case CabinetSetup::EveryBlockRefused:
        // Cabinet 5 answers every reception with the error byte 0x42.
        sim.cabinet5->faults.errorAlways = 0x42;
        break;
    }
    auto update = procedures(sim, sim.noConverter());

    QCOMPARE(update->updateCabinets(5), FirmwareUpdate::Outcome::Failed);

    QCOMPARE(sim.ui.log, log);
    // Boot requests were made exactly in the rows that used the bus.
    QCOMPARE(sim.cabinet5->bootRequests() > 0, busUsed);
    if (setup == CabinetSetup::EveryBlockRefused) {
        QCOMPARE(sim.cabinet5->receptions(), 8);
        // Eight refusals give nine boot entries of four requests each, 36 in all.
        QCOMPARE(sim.cabinet5->bootRequests(), 4 * 9);   // the first entry and one after each refusal
        QCOMPARE(sim.cabinet5->starts(), 0);
    }
    // Bridge mode is on the line even in rows that stop on an image before the bus is used, and
    // automatic mode closes every row.
    QVERIFY(sim.written->startsWith(bridgeMode));
    QVERIFY(sim.written->endsWith(autoMode));
    QVERIFY(!sim.link.portHeld());
    QTRY_COMPARE(sim.collector.mode(), Collector::Mode::Auto);
}

void TestFirmwareUpdate::collectorUpdateFailuresEndWithAutomaticMode_data()
{
    QTest::addColumn<CollectorSetup>("setup");
    QTest::addColumn<QStringList>("log");
    QTest::addColumn<FirmwareUpdate::Outcome>("outcome");

    using Outcome = FirmwareUpdate::Outcome;
    QTest::newRow("a missing image file")
        << CollectorSetup::MissingImage << QStringList{"Считывание прошивки...", "fwimg.col", "Ошибка открытия файла"}
        << Outcome::Failed;
    // A kernel that never answers synchronisation yields NotInStep, not Failed, and the log ends
    // with the advice to power the device off and try again.
    QTest::newRow("a kernel that never answers the synchronisation")
        << CollectorSetup::KernelNeverAnswers
        << collectorLoaded + QStringList{"Устройство не перешло в boot режим.",
                                         "Отключите питание устройтсва и попробуйте перешить ПО еще раз."}
        << Outcome::NotInStep;
    QTest::newRow("a configuration request without an answer")
        << CollectorSetup::ConfigurationUnanswered
        << collectorLoaded + QStringList{"Готово.", "Запрос конфигурации...", "Тайм аут при общении!"} << Outcome::Failed;
    QTest::newRow("a processor type the table does not know")
        << CollectorSetup::UnknownProcessor
        << collectorLoaded + QStringList{"Готово.", "Запрос конфигурации...", "..bootloader ver 0x01, rev 0x02",
                                         "..device id 0x00C1, proc 0002, rev 0003", "Устройство не найдено."}
        << Outcome::Failed;
    // One dot for block 0, ten repeats for refusal, then the error line naming block 0000.
    QTest::newRow("a kernel that refuses every block")
        << CollectorSetup::EveryBlockRefused
        << collectorLoaded + collectorIdentified + QStringList{"Запись."} + collectorRetries(0, "отказ", 10)
               + QStringList{"Ошибка записи блока 0x0000"}
        << Outcome::Failed;
    // Lost acknowledgements end like refusals, plus a final timeout line.
    QTest::newRow("a kernel whose acknowledgements never arrive")
        << CollectorSetup::EveryAcknowledgementLost
        << collectorLoaded + collectorIdentified
               + QStringList{"Запись."} + collectorRetries(0, "нет ответа", 10)
               + QStringList{"Ошибка записи блока 0x0000", "Тайм аут при общении!"}
        << Outcome::Failed;
}

void TestFirmwareUpdate::collectorUpdateFailuresEndWithAutomaticMode()
{
    QFETCH(CollectorSetup, setup);
    QFETCH(QStringList, log);
    QFETCH(FirmwareUpdate::Outcome, outcome);

    FirmwareSim sim;
    QVERIFY(sim.waitOpen());
    QVERIFY(sim.writeImages());
    CollectorKernel &kernel = sim.collectorKernel();
    switch (setup) {
    case CollectorSetup::MissingImage:
        QVERIFY(QFile::remove(QStringLiteral("fwimg.col")));
        break;
    case CollectorSetup::KernelNeverAnswers:
        kernel.faults.mute = true;
        break;
    case CollectorSetup::ConfigurationUnanswered:
        kernel.faults.configUnanswered = true;
        break;
    case CollectorSetup::UnknownProcessor:
        // Replaces the configuration answer the kernel gives. The expected log for this row shows
        // the values read back, followed by the not-found line.
        kernel.bootConfig = {0x01, 0x02, 0xC1, 0x00, 0x00, 0x00, 0x03, 0x20, 0x00, 0x00};
        break;
    case CollectorSetup::EveryBlockRefused:
        kernel.faults.refuseEvery = true;
        break;
    case CollectorSetup::EveryAcknowledgementLost:
        kernel.faults.loseEveryAck = true;
        break;
    }
    auto update = procedures(sim, sim.noConverter());

    QCOMPARE(update->updateCollector(), outcome);

    QCOMPARE(sim.ui.log, log);
    if (setup == CollectorSetup::EveryBlockRefused || setup == CollectorSetup::EveryAcknowledgementLost)
        QCOMPARE(kernel.receptions(), 11);   // sent once and repeated ten times
    // No row reaches the point where the collector kernel is started.
    QCOMPARE(kernel.starts(), 0);
    // Bridge mode must be on the line in every row, after the card command.
    QVERIFY(sim.written->indexOf(bridgeMode) > sim.written->indexOf(cardCommand));
    QVERIFY(sim.written->endsWith(autoMode));
    QVERIFY(!sim.link.portHeld());
}

void TestFirmwareUpdate::aStrayErrorByteCostsOneMoreBootEntryAndTheBlockGoesAgain()
{
    FirmwareSim sim;
    QVERIFY(sim.waitOpen());
    QVERIFY(sim.writeImages());
    // Receptions: indicator 0 and 1, then main-unit block 0 and 1.
    sim.cabinet5->faults.errorAt = {{3, 0x5A}};
    auto update = procedures(sim, sim.noConverter());

    QCOMPARE(update->updateCabinets(5), FirmwareUpdate::Outcome::Written);

    // The error line names main-unit block 0001 with the stray byte 5A. It comes between the main
    // unit's dots and the start.
    const QStringList expected = cabinetLoaded
                                 + QStringList{"Запись программы индикатора..", "Запись программы основного блока..",
                                               "Ошибка записи блока 0x0001/5A.", "Запуск программ...",
                                               "Flash память успешно записана.", "  Дождитесь перезапуска программы."};
    QCOMPARE(sim.ui.log, expected);
    // Two boot entries of four requests each: the first, and one more after the refused block.
    QCOMPARE(sim.cabinet5->bootRequests(), 8);
    // Five blocks plus one more send of main-unit block 1 make six.
    QCOMPARE(sim.cabinet5->receptions(), 6);
    QString difference;
    QVERIFY2(memoryHolds(sim.cabinet5->memory(CabinetKernel::Unit::Main), mainProgram(), &difference),
             qPrintable(difference));
    QCOMPARE(sim.cabinet5->blocks(CabinetKernel::Unit::Main), imageBlocks("fwimg.main"));
}

void TestFirmwareUpdate::aLostAcknowledgementIsRecoveredBySynchronisingAgain()
{
    FirmwareSim sim;
    QVERIFY(sim.waitOpen());
    QVERIFY(sim.writeImages());
    // The acknowledgement of reception 1, the second block, never reaches the update.
    sim.collectorKernel().faults.lostAcks = {1};
    auto update = procedures(sim, sim.noConverter());

    QCOMPARE(update->updateCollector(), FirmwareUpdate::Outcome::Written);

    // The repeat is shown as it happens; the last block's dot follows it.
    const QStringList writing{"Запись..", collectorRetries(1, "нет ответа", 1).first() + "."};
    QCOMPARE(sim.ui.log, collectorLoaded + collectorIdentified + writing + collectorSuccessTail.mid(1));
    // More than the three blocks arrived, because the second one was sent again.
    QVERIFY(sim.collectorKernel().receptions() > 3);
    QString difference;
    QVERIFY2(memoryHolds(sim.collectorKernel().memory(), collectorProgram(), &difference), qPrintable(difference));
}

void TestFirmwareUpdate::aCabinetBlockRefusedOnceAnywhereIsNamedAndWrittenAgain_data()
{
    // Five rows, one for each entry of cabinetOrder.
    addBlockPositions(int(cabinetOrder.size()));
}

void TestFirmwareUpdate::aCabinetBlockRefusedOnceAnywhereIsNamedAndWrittenAgain()
{
    QFETCH(int, position);
    FirmwareSim sim;
    QVERIFY(sim.waitOpen());
    QVERIFY(sim.writeImages());
    // Receptions count every block sent, so the refused one is at `position`.
    sim.cabinet5->faults.errorAt = {{position, 0x5A}};
    auto update = procedures(sim, sim.noConverter());

    QCOMPARE(update->updateCabinets(5), FirmwareUpdate::Outcome::Written);

    // The refused block is the one named, and the one sent again.
    const QStringList errors = sim.ui.log.filter("Ошибка записи блока");
    QCOMPARE(errors.size(), 1);
    // The named number is the block within its unit. For example, position 4 is main-unit block 2,
    // so the line must start with ".../0x0002/5A" after the error text.
    QVERIFY2(errors[0].startsWith(QStringLiteral("Ошибка записи блока 0x%1/5A")
                                      .arg(cabinetOrder[position].block, 4, 16, QLatin1Char('0'))),
             qPrintable(errors[0]));
    // After the single refusal the update still ends with the normal success tail.
    QCOMPARE(sim.ui.log.mid(sim.ui.log.size() - 3), cabinetSuccessLog.mid(cabinetSuccessLog.size() - 3));
    // All five blocks plus one more send of the refused block.
    QCOMPARE(sim.cabinet5->receptions(), int(cabinetOrder.size()) + 1);
    QCOMPARE(sim.cabinet5->blocks(CabinetKernel::Unit::Indicator), imageBlocks("fwimg.ind"));
    QCOMPARE(sim.cabinet5->blocks(CabinetKernel::Unit::Main), imageBlocks("fwimg.main"));
    QString difference;
    QVERIFY2(memoryHolds(sim.cabinet5->memory(CabinetKernel::Unit::Main), mainProgram(), &difference),
             qPrintable(difference));
    QVERIFY2(memoryHolds(sim.cabinet5->memory(CabinetKernel::Unit::Indicator), indicatorProgram(), &difference),
             qPrintable(difference));
    QCOMPARE(sim.cabinet5->starts(), 1);
}

void TestFirmwareUpdate::aCabinetBlockRefusedForGoodAnywhereEndsWithoutAStart_data()
{
    addBlockPositions(int(cabinetOrder.size()));
}

void TestFirmwareUpdate::aCabinetBlockRefusedForGoodAnywhereEndsWithoutAStart()
{
    QFETCH(int, position);
    FirmwareSim sim;
    QVERIFY(sim.waitOpen());
    QVERIFY(sim.writeImages());
    // Eight receptions in a row, starting at position, are refused. Because the refused block is
    // sent again each time, all eight hit the same block. For example, position 2 refuses
    // main-unit block 0 on receptions 2 to 9.
    for (int attempt = 0; attempt < 8; ++attempt)
        sim.cabinet5->faults.errorAt.insert(position + attempt, 0x5A);
    auto update = procedures(sim, sim.noConverter());

    QCOMPARE(update->updateCabinets(5), FirmwareUpdate::Outcome::Failed);

    const QString named = QStringLiteral("Ошибка записи блока 0x%1/5A")
                              .arg(cabinetOrder[position].block, 4, 16, QLatin1Char('0'));
    const QStringList errors = sim.ui.log.filter("Ошибка записи блока");
    QCOMPARE(errors.size(), 8);
    // Exact equality: every one of the eight lines names the same block and has nothing after the
    // error byte.
    for (const QString &line : errors)
        QVERIFY2(line == named, qPrintable(line));
    QVERIFY(!sim.ui.log.contains("Запуск программ..."));
    // The paced start command never went out, so neither cabinet program was started.
    QVERIFY(!sim.written->contains(cabinetStart));
    QCOMPARE(sim.cabinet5->starts(), 0);
    QVERIFY(sim.written->endsWith(autoMode));
}

void TestFirmwareUpdate::aCollectorBlockRefusedOnceAnywhereIsWrittenAfterSynchronising_data()
{
    // The collector image has three blocks.
    addBlockPositions(3);
}

void TestFirmwareUpdate::aCollectorBlockRefusedOnceAnywhereIsWrittenAfterSynchronising()
{
    QFETCH(int, position);
    FirmwareSim sim;
    QVERIFY(sim.waitOpen());
    QVERIFY(sim.writeImages());
    CollectorKernel &kernel = sim.collectorKernel();
    // Only the reception at position is refused; it counts every block sent.
    kernel.faults.refusals = {position};
    auto update = procedures(sim, sim.noConverter());

    QCOMPARE(update->updateCollector(), FirmwareUpdate::Outcome::Written);

    // The repeat adds no dot. For example, position 1 gives "Запись.." for blocks 0 and 1, then
    // the repeat line for block 0001 followed by one dot for block 2.
    const QStringList writing{QStringLiteral("Запись") + QString(position + 1, QLatin1Char('.')),
                              collectorRetries(position, "отказ", 1).first() + QString(2 - position, QLatin1Char('.'))};
    QCOMPARE(sim.ui.log, collectorLoaded + collectorIdentified + writing + collectorSuccessTail.mid(1));
    // Three blocks plus the one repeat.
    QCOMPARE(kernel.receptions(), 4);
    QCOMPARE(kernel.blocks(), imageBlocks("fwimg.col"));
    QString difference;
    QVERIFY2(memoryHolds(kernel.memory(), collectorProgram(), &difference), qPrintable(difference));
    QCOMPARE(kernel.starts(), 1);
}

void TestFirmwareUpdate::aCollectorBlockRefusedForGoodAnywhereEndsWithoutAStart_data()
{
    addBlockPositions(3);
}

void TestFirmwareUpdate::aCollectorBlockRefusedForGoodAnywhereEndsWithoutAStart()
{
    QFETCH(int, position);
    FirmwareSim sim;
    QVERIFY(sim.waitOpen());
    QVERIFY(sim.writeImages());
    CollectorKernel &kernel = sim.collectorKernel();
    // Eleven receptions in a row are refused: the first send of the block and all ten repeats of
    // it.
    for (int attempt = 0; attempt < 11; ++attempt)
        kernel.faults.refusals.insert(position + attempt);
    auto update = procedures(sim, sim.noConverter());

    QCOMPARE(update->updateCollector(), FirmwareUpdate::Outcome::Failed);

    const QStringList failed = QStringList{QStringLiteral("Запись") + QString(position + 1, QLatin1Char('.'))}
                               + collectorRetries(position, "отказ", 10)
                               + QStringList{QStringLiteral("Ошибка записи блока 0x%1").arg(position, 4, 16, QLatin1Char('0'))};
    QCOMPARE(sim.ui.log, collectorLoaded + collectorIdentified + failed);
    // Only the blocks before position were accepted. For example, position 0 leaves the kernel
    // with none.
    QCOMPARE(kernel.blocks(), imageBlocks("fwimg.col").mid(0, position));
    QCOMPARE(kernel.starts(), 0);
    QVERIFY(sim.written->endsWith(autoMode));
}

void TestFirmwareUpdate::losingTheLineBeforeTheLastBlockStartsNothing_data()
{
    QTest::addColumn<bool>("main");        // the main unit's blocks, else the indicator's
    QTest::addColumn<int>("reception");    // the kernel's reception at which the line goes
    QTest::addColumn<int>("dots");         // blocks of that unit begun by then
    QTest::addColumn<bool>("linkCloses");
    // Two indicator blocks, then three of the main unit; receptions count on.
    QTest::newRow("the cable is pulled at the indicator's first block") << false << 0 << 1 << false;
    QTest::newRow("the cable is pulled at the indicator's last block") << false << 1 << 2 << false;
    QTest::newRow("the link closes its port during the indicator's blocks") << false << 1 << 2 << true;
    QTest::newRow("the cable is pulled at the main unit's first block") << true << 2 << 1 << false;
    // Reception 4 is the main unit's third block, so the main-unit line carries three dots after
    // the indicator's two.
    QTest::newRow("the cable is pulled at the main unit's last block") << true << 4 << 3 << false;
    QTest::newRow("the link closes its port during the main unit's blocks") << true << 4 << 3 << true;
}

void TestFirmwareUpdate::losingTheLineBeforeTheLastBlockStartsNothing()
{
    QFETCH(bool, main);
    QFETCH(int, reception);
    QFETCH(int, dots);
    QFETCH(bool, linkCloses);

    FirmwareSim sim;
    QVERIFY(sim.waitOpen());
    QVERIFY(sim.writeImages());
    const CabinetKernel::Unit stopUnit = main ? CabinetKernel::Unit::Main : CabinetKernel::Unit::Indicator;
    // onBlock gets each block's unit and the kernel's overall reception number. At the chosen one,
    // the collector drops the line and, in the linkCloses rows, the link is asked to reopen its
    // port.
    sim.cabinet5->onBlock = [&](CabinetKernel::Unit unit, int at) {
        if (unit != stopUnit || at != reception)
            return;
        sim.collector.setDisconnected(true);
        if (linkCloses)
            sim.link.requestReopen();
    };
    auto update = procedures(sim, sim.noConverter());

    // A lost line gives Interrupted, not Failed, and the log below tells the operator that the
    // devices are waiting in boot mode.
    QCOMPARE(update->updateCabinets(5), FirmwareUpdate::Outcome::Interrupted);

    QStringList expected = cabinetLoaded;
    if (main)
        expected << QStringLiteral("Запись программы индикатора..")
                 << QStringLiteral("Запись программы основного блока") + QString(dots, QLatin1Char('.'));
    else
        expected << QStringLiteral("Запись программы индикатора") + QString(dots, QLatin1Char('.'));
    // The kernels keep waiting for a whole program; the log says what to do.
    expected << QStringLiteral("Запись прервана: программа записана не полностью и не запущена.")
             << QStringLiteral("  Устройства остались в boot режиме и ждут новой записи.")
             << QStringLiteral("  Восстановите связь и перешейте ПО еще раз.");
    QCOMPARE(sim.ui.log, expected);
    QVERIFY(!sim.link.portHeld());
    // Nothing asked the kernels to start; the collector was still sent back
    // to automatic mode while the port was there.
    QVERIFY(!sim.written->contains(QByteArray::fromHex("808080808080808097C0808080808080808092C0")));
    // Only the rows where the port stays open check that automatic mode was the last write.
    if (!linkCloses)
        QVERIFY(sim.written->endsWith(autoMode));
}

void TestFirmwareUpdate::measurementModeGoesOffBeforeAnythingElse_data()
{
    QTest::addColumn<bool>("collector");
    QTest::addColumn<bool>("wasOn");
    // Each update kind runs once with measurement reported on and once with it off.
    QTest::newRow("a cabinet update while measuring") << false << true;
    QTest::newRow("a cabinet update without measuring") << false << false;
    QTest::newRow("a collector update while measuring") << true << true;
    QTest::newRow("a collector update without measuring") << true << false;
}

void TestFirmwareUpdate::measurementModeGoesOffBeforeAnythingElse()
{
    QFETCH(bool, collector);
    QFETCH(bool, wasOn);
    FirmwareSim sim;
    QVERIFY(sim.waitOpen());
    QVERIFY(sim.writeImages());
    auto update = procedures(sim, sim.noConverter());
    int calls = 0;
    qsizetype writtenBefore = -1;
    // The hook counts its calls, records how much had been written at that moment, and reports
    // whether measurement was on.
    update->switchMeasurementOff = [&] {
        ++calls;
        writtenBefore = sim.written->size();
        return wasOn;
    };
    const qsizetype atStart = sim.written->size();

    const FirmwareUpdate::Outcome outcome = collector ? update->updateCollector() : update->updateCabinets(5);
    QCOMPARE(outcome, FirmwareUpdate::Outcome::Written);
    QCOMPARE(calls, 1);
    QCOMPARE(writtenBefore, atStart);   // before bridge mode, the card command, or any block
    // The notice that measurement was switched off appears only when the hook reported it on, and
    // then it is the first log line.
    QCOMPARE(sim.ui.log.contains(QStringLiteral("Режим измерений выключен.")), wasOn);
    if (wasOn)
        QCOMPARE(sim.ui.log.first(), QStringLiteral("Режим измерений выключен."));
}

void TestFirmwareUpdate::noSecondUpdateStartsWhileOneRuns()
{
    FirmwareSim sim;
    QVERIFY(sim.waitOpen());
    QVERIFY(sim.writeImages());
    auto update = procedures(sim, sim.noConverter());
    QList<bool> running;
    update->runningChanged = [&](bool on) { running << on; };
    QList<FirmwareUpdate::Outcome> nested;
    // At the first reception the outer update is still running, so both nested calls must return
    // at once.
    sim.cabinet5->onBlock = [&](CabinetKernel::Unit, int reception) {
        if (reception == 0)
            nested << update->updateCabinets(63) << update->updateCollector();
    };

    QCOMPARE(update->updateCabinets(5), FirmwareUpdate::Outcome::Written);

    const QList<FirmwareUpdate::Outcome> refused(2, FirmwareUpdate::Outcome::AlreadyRunning);
    QCOMPARE(nested, refused);
    // runningChanged fired once at the start and once at the end; the refused nested calls did not
    // toggle it.
    QCOMPARE(running, QList<bool>({true, false}));
    QCOMPARE(sim.ui.log, cabinetSuccessLog.mid(2));
    // Only the outer update put the collector into bridge mode.
    QCOMPARE(sim.written->count(bridgeMode), 1);
}

void TestFirmwareUpdate::anExceptionInsideAnUpdateStillRunsTheEndStep()
{
    FirmwareSim sim;
    QVERIFY(sim.waitOpen());
    QVERIFY(sim.writeImages());
    auto update = procedures(sim, sim.noConverter());
    bool running = false;
    update->runningChanged = [&](bool on) { running = on; };
    // The first progress report throws out of the update.
    update->setGaugeValue = [](FlashGauge, int) { throw std::runtime_error("the window went away"); };

    // The exception leaves updateCabinets, yet the checks below show the end step still ran: not
    // running, port released, automatic mode written last.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, update->updateCabinets(5));

    QVERIFY(!update->running());
    QVERIFY(!running);
    QVERIFY(!sim.link.portHeld());
    QVERIFY(sim.written->endsWith(autoMode));
    QTRY_COMPARE(sim.collector.mode(), Collector::Mode::Auto);
}

void TestFirmwareUpdate::aChattyCollectorDoesNotDisturbTheCabinetUpdate()
{
    CollectorConfig chatty = CollectorConfig::quiet();
    // One cabinet at address 5 and 3 ms periods keep the collector sending reports, clock and
    // status on the line the whole time.
    chatty.cabinets = {{5, 0x05}};
    chatty.reportMs = 3;
    chatty.clockMs = 3;
    chatty.statusMs = 3;
    FirmwareSim sim(chatty);
    QVERIFY(sim.waitOpen());
    QVERIFY(sim.writeImages());
    QSignalSpy reports(&sim.link, &Link::boxLine);
    // Waiting for one report line first makes sure the chatter is under way before the update
    // begins.
    QVERIFY(reports.wait(5000));
    auto update = procedures(sim, sim.noConverter());

    QCOMPARE(update->updateCabinets(63), FirmwareUpdate::Outcome::Written);

    QCOMPARE(sim.ui.log, cabinetSuccessLog.mid(2));
    // Back in automatic mode the collector reports again, and the link reads it.
    reports.clear();
    QVERIFY(reports.wait(5000));
}

QTEST_MAIN(TestFirmwareUpdate)
#include "test_firmware_update.moc"
