/*
 * Tests that drive the firmware window TFlash and the FirmwareServiceButtons page against a
 * FirmwareSim collector and its cabinet kernels, over the sim's link and user interface. Each test
 * builds its own sim and waits for the link to open. It writes the hex sources or images when a
 * run needs them, then builds the window on sim.link and sim.ui and calls prepare() before open().
 * The window's results are read back through its log text, the two gauges "progr1" and "progr",
 * the questions and messages the sim's ui recorded, and the bytes the sim saw written. The click
 * methods are checked right after they return, so a run has finished by then.
 */
#include <QtTest>

#include "firmware/firmwareservicebuttons.h"
#include "firmware/firmwareupdate.h"
#include "cabinets/cabinetroll.h"
#include "firmware/tflash.h"
#include "link/cp1251.h"
#include "integration/firmware_sim/firmwaresim.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>

// The firmware window and the service page's buttons, on the simulated
// collector.
class TestTFlash : public QObject
{
    Q_OBJECT
private slots:
    void aCabinetUpdateFillsTheLogAndTheGaugesAndLocksTheWindowMeanwhile();
    void aCollectorUpdateShowsItsBlocksOnBothGauges();
    void aCollectorKernelThatNeverGetsInStepLeavesItsLinesReadable();
    void openingTheWindowAgainClearsTheLogAndTheGauges();
    void anUpdateIsAskedForWithWhatItWouldSend();
    void aCabinetUpdateNobodyListensToIsNoSuccess();
    void theUpdateButtonWarnsOutsideBroadcastAndOpensTheWindowAnyway_data();
    void theUpdateButtonWarnsOutsideBroadcastAndOpensTheWindowAnyway();
    void theModeButtonsSwitchTheCollector();
};

namespace {

// Finds a child by objectName. Qt's findChild gives null when no child has that name, and the
// tests dereference the result directly, so each name must match the window's widgets.
template <typename T>
T *child(QWidget &w, const char *name)
{
    return w.findChild<T *>(QLatin1String(name));
}

QString logText(TFlash &flash)
{
    // The window's log is the whole plain text of its "disp" editor, lines joined by '\n'.
    return child<QPlainTextEdit>(flash, "disp")->toPlainText();
}

// The operator says yes to the update's question.
void prepare(TFlash &flash, FirmwareSim &sim, const ConverterSetup &converter)
{
    // The procedures take the sim's clock and the given converter setup. Every test calls this
    // before open(), so the run starts with both set.
    flash.procedures().setClock(&sim.clock);
    flash.procedures().setConverterSetup(converter);
    // Tests that want a refusal set answer back to false after this call.
    sim.ui.answer = true;
}

// Cabinets 5 and 9 reported connected in a whole report cycle, as the window sees it.
bool reportCabinets(FirmwareSim &sim, TFlash &flash)
{
    // Both states are set before a single report cycle, so one cycle carries both cabinets. The
    // result is true only if the window's cabinet list shows both of them within 5000 ms.
    for (int n : {5, 9})
        sim.collector.setCabinetState(n, CollectorConfig::linkConnected);
    sim.collector.sendReportCycle();
    return QTest::qWaitFor([&] { return flash.cabinets().present(5) && flash.cabinets().present(9); }, 5000);
}

void saveScreenshot(QWidget &w, const char *name)
{
    // The folder is created if missing. A failed mkpath or save fails the test through QVERIFY.
    const QDir dir(QStringLiteral(INCUBATOR_SCREENSHOT_DIR));
    QVERIFY(dir.mkpath(QStringLiteral(".")));
    QVERIFY(w.grab().save(dir.filePath(QLatin1String(name))));
}

}  // namespace

void TestTFlash::aCabinetUpdateFillsTheLogAndTheGaugesAndLocksTheWindowMeanwhile()
{
    FirmwareSim sim;
    QVERIFY(sim.waitOpen());
    QVERIFY(sim.writeHexSources());
    TFlash flash(sim.link, sim.ui);
    prepare(flash, sim, sim.converter());
    QVERIFY(reportCabinets(sim, flash));
    // 63 is the broadcast address (see the data rows below). The run therefore reaches both
    // reported cabinets, which is why cabinet 9's start count is checked as well as cabinet 5's
    // blocks.
    flash.setBusAddress(63);
    flash.open();
    QVERIFY(QTest::qWaitForWindowExposed(&flash));
    QCOMPARE(flash.windowTitle(), QStringLiteral("Перешивка ПО"));

    auto *Enum = child<QPushButton>(flash, "Enum");
    auto *sbf = child<QPushButton>(flash, "sbf");
    auto *close = child<QPushButton>(flash, "close");
    QList<bool> enabledDuringRun;
    bool visibleAfterEscape = false;
    // The hook runs inside the update, before the click returns. Acting only on reception 0 makes
    // the probe run once, so enabledDuringRun gets exactly three values.
    sim.cabinet5->onBlock = [&](CabinetKernel::Unit, int reception) {
        if (reception != 0)
            return;
        enabledDuringRun << Enum->isEnabled() << sbf->isEnabled() << close->isEnabled();
        // Both Escape and the close button are tried while the run is busy. visibleAfterEscape
        // shows that neither of them hid the window.
        flash.reject();   // Escape
        close->click();
        visibleAfterEscape = flash.isVisible();
    };

    QTest::mouseClick(Enum, Qt::LeftButton);

    // All three buttons stay locked while the run is going. They come back once it ends, as
    // checked next.
    QCOMPARE(enabledDuringRun, QList<bool>({false, false, false}));
    QVERIFY(visibleAfterEscape);
    QVERIFY(Enum->isEnabled() && sbf->isEnabled() && close->isEnabled());
    // Each hex source goes through fwmaker and is read back before the device is switched to boot
    // mode. The indicator is written before the main unit.
    QCOMPARE(logText(flash), QStringLiteral("Запуск fwmaker для 'incubator.hex'...\n"
                                            "Запуск fwmaker для 'indicator.hex'...\n"
                                            "Считывание прошивки...\n"
                                            "fwimg.main\n"
                                            "Считывание прошивки...\n"
                                            "fwimg.ind\n"
                                            "Перевод устройства в boot режим...\n"
                                            "Запись программы индикатора..\n"
                                            "Запись программы основного блока...\n"
                                            "Запуск программ...\n"
                                            "Flash память успешно записана.\n"
                                            "  Дождитесь перезапуска программы."));
    auto *progr1 = child<QProgressBar>(flash, "progr1");
    auto *progr = child<QProgressBar>(flash, "progr");
    // At the end of a successful run, both gauges stand at their maximum.
    QCOMPARE(progr1->maximum(), 2);
    QCOMPARE(progr1->value(), 2);
    QCOMPARE(progr->maximum(), 3);
    QCOMPARE(progr->value(), 3);
    QCOMPARE(sim.cabinet9->starts(), 1);
    QVERIFY(flash.isVisible());

    saveScreenshot(flash, "tflash_cabinet_update.png");
    close->click();
    QVERIFY(!flash.isVisible());
}

// A collector update goes through sbfClick with no converter. The collector's three blocks set
// both gauges to 3 of 3.
void TestTFlash::aCollectorUpdateShowsItsBlocksOnBothGauges()
{
    FirmwareSim sim;
    QVERIFY(sim.waitOpen());
    QVERIFY(sim.writeImages());
    TFlash flash(sim.link, sim.ui);
    prepare(flash, sim, sim.noConverter());
    flash.open();
    QVERIFY(QTest::qWaitForWindowExposed(&flash));

    flash.sbfClick();

    const QStringList lines = logText(flash).split(QLatin1Char('\n'));
    // QList::value gives an empty string for an index out of range, so a log that is too short
    // fails the compare and does not crash.
    QCOMPARE(lines.value(lines.size() - 3), QStringLiteral("Запись..."));
    QCOMPARE(lines.last(), QStringLiteral("  Дождитесь перезапуска программы."));
    for (const char *name : {"progr1", "progr"}) {
        QCOMPARE(child<QProgressBar>(flash, name)->maximum(), 3);
        QCOMPARE(child<QProgressBar>(flash, name)->value(), 3);
    }
    QVERIFY(flash.isVisible());
    saveScreenshot(flash, "tflash_collector_update.png");
}

void TestTFlash::aCollectorKernelThatNeverGetsInStepLeavesItsLinesReadable()
{
    FirmwareSim sim;
    QVERIFY(sim.waitOpen());
    QVERIFY(sim.writeImages());
    // With its faults muted, the collector kernel never answers, so the switch to boot mode fails.
    sim.collectorKernel().faults.mute = true;
    TFlash flash(sim.link, sim.ui);
    prepare(flash, sim, sim.noConverter());
    flash.open();
    QVERIFY(QTest::qWaitForWindowExposed(&flash));

    flash.sbfClick();

    // The window stays open so that the two lines can be read.
    QVERIFY(flash.isVisible());
    QVERIFY(logText(flash).endsWith(QStringLiteral("Устройство не перешло в boot режим.\n"
                                                   "Отключите питание устройтсва и попробуйте перешить ПО еще раз.")));
    QVERIFY(child<QPushButton>(flash, "close")->isEnabled());
    // After the failure, the last bytes written are the same ones the Auto mode button sends (see
    // the last test).
    QVERIFY(sim.written->endsWith(QByteArray::fromHex("80CA81E1")));
}

void TestTFlash::openingTheWindowAgainClearsTheLogAndTheGauges()
{
    FirmwareSim sim;
    QVERIFY(sim.waitOpen());
    QVERIFY(sim.writeImages());
    TFlash flash(sim.link, sim.ui);
    prepare(flash, sim, sim.noConverter());
    flash.open();
    // The run happens without reportCabinets or setBusAddress. Only its log and gauges matter
    // here.
    flash.EnumClick();
    QVERIFY(!logText(flash).isEmpty());
    QCOMPARE(child<QProgressBar>(flash, "progr")->value(), 3);
    flash.closeClick();

    // Reopening the window empties the log and sets both gauges back to 0.
    flash.open();
    QVERIFY(logText(flash).isEmpty());
    QCOMPARE(child<QProgressBar>(flash, "progr")->value(), 0);
    QCOMPARE(child<QProgressBar>(flash, "progr1")->value(), 0);
}

void TestTFlash::anUpdateIsAskedForWithWhatItWouldSend()
{
    FirmwareSim sim;
    QVERIFY(sim.waitOpen());
    QVERIFY(sim.writeImages());
    TFlash flash(sim.link, sim.ui);
    prepare(flash, sim, sim.noConverter());
    QVERIFY(reportCabinets(sim, flash));
    flash.setBusAddress(5);
    flash.open();
    // Set after prepare() so that both questions are declined. The written buffer is cleared so
    // that only these two clicks are counted.
    sim.ui.answer = false;
    sim.written->clear();

    flash.EnumClick();
    flash.sbfClick();

    // Declined: nothing reached the bus, not even the bridge command.
    QCOMPARE(sim.written->size(), 0);
    QCOMPARE(sim.cabinet5->receptions(), 0);
    QVERIFY(logText(flash).isEmpty());
    // Each click asks one question: first the cabinet programs with the bus address, then the
    // collector program.
    QCOMPARE(sim.ui.questions.size(), 2);
    const QString cabinets = sim.ui.questions[0];
    QVERIFY2(cabinets.contains(QRegularExpression("^Программа основного блока: fwimg.main, байт: 4668, блоков: 3, "
                                                  "контрольная сумма 0x[0-9A-F]{4}\n  страницы: 0x000000 0x001000 "
                                                  "0x008400\nПрограмма индикатора: fwimg.ind, байт: 3124, блоков: 2")),
             qPrintable(cabinets));
    QVERIFY2(cabinets.endsWith("\nАдрес: 5\n\nЗаписать?"), qPrintable(cabinets));
    QVERIFY2(sim.ui.questions[1].startsWith("Программа сборщика: fwimg.col, байт: 4668, блоков: 3"),
             qPrintable(sim.ui.questions[1]));
}

void TestTFlash::aCabinetUpdateNobodyListensToIsNoSuccess()
{
    FirmwareSim sim;
    QVERIFY(sim.waitOpen());
    QVERIFY(sim.writeImages());
    TFlash flash(sim.link, sim.ui);
    prepare(flash, sim, sim.noConverter());
    QVERIFY(reportCabinets(sim, flash));
    // Cabinet 7 has a kernel but no report: a silent bus at its address.
    auto cabinet7 = sim.kernels->addCabinet(7);
    flash.setBusAddress(7);
    flash.open();

    flash.EnumClick();

    QCOMPARE(sim.ui.questions.size(), 1);
    QVERIFY2(sim.ui.questions[0].contains("\n\nШкаф №7 не на связи в последних отчётах сборщика: запись никто не "
                                          "подтвердит.\n\nЗаписать?"),
             qPrintable(sim.ui.questions[0]));
    // The operator still answers yes, so the run goes out to the silent address once. The log then
    // ends without the success line.
    QCOMPARE(cabinet7->starts(), 1);
    const QString log = logText(flash);
    QVERIFY2(!log.contains("Flash память успешно записана."), qPrintable(log));
    QVERIFY2(log.endsWith("Запуск программ...\nВсе блоки ушли без ответа об ошибке, но по этому адресу ни один шкаф\n"
                          "  не был на связи: запись ничем не подтверждена."),
             qPrintable(log));
    // The window's update leaves its record as the tool's does.
    const QDir logs(sim.work.filePath("logs"));
    // The record's file name holds the address padded to two digits. Its text is decoded from
    // cp1251, and its lines end in CRLF.
    const QStringList records = logs.entryList({"*-cabinet-07.log"}, QDir::Files);
    QCOMPARE(records.size(), 1);
    QFile record(logs.filePath(records.first()));
    QVERIFY(record.open(QIODevice::ReadOnly));
    const QString text = cp1251::decode(record.readAll());
    QVERIFY2(text.contains(" Адрес: 7\r\n") && text.contains(" Блок 0x0002 основного блока передан, ошибки нет\r\n")
                 && text.endsWith(" Итог: не подтверждено: шкаф не был на связи\r\n"),
             qPrintable(text));
}

void TestTFlash::theUpdateButtonWarnsOutsideBroadcastAndOpensTheWindowAnyway_data()
{
    // num is the bus address the buttons report. messages is the exact list of warnings the ui
    // must receive.
    QTest::addColumn<int>("num");
    QTest::addColumn<QStringList>("messages");
    QTest::newRow("broadcast: no warning") << 63 << QStringList();
    QTest::newRow("cabinet 5: the broadcast warning")
        << 5 << QStringList{"Перешивка возможна только в широковещательном режиме!"};
}

void TestTFlash::theUpdateButtonWarnsOutsideBroadcastAndOpensTheWindowAnyway()
{
    QFETCH(int, num);
    QFETCH(QStringList, messages);

    FirmwareSim sim;
    QVERIFY(sim.waitOpen());
    TFlash flash(sim.link, sim.ui);
    FirmwareServiceButtons buttons(sim.link, sim.ui, flash);
    // The window's bus address comes from this function, as the busAddress() check below confirms.
    buttons.busAddress = [num] { return num; };
    buttons.show();

    // Closes the window from inside its own event loop once it shows.
    bool shownModally = false;
    QTimer closer;
    // The timer fires every 5 ms and skips ticks while the window is hidden. It can therefore
    // close the window whether or not the window runs its own event loop while shown.
    QObject::connect(&closer, &QTimer::timeout, &flash, [&] {
        if (!flash.isVisible())
            return;
        shownModally = flash.isModal();
        flash.closeClick();
    });
    closer.start(5);
    QTest::mouseClick(child<QPushButton>(buttons, "Button6"), Qt::LeftButton);

    // The window opens once the port has been reopened in its turn.
    QVERIFY(QTest::qWaitFor([&] { return shownModally; }, 30000));
    QCOMPARE(sim.ui.messages, messages);
    QCOMPARE(flash.busAddress(), num);
    // The port was closed and opened again first.
    QVERIFY(sim.ui.statusHistory.contains(QStringLiteral("Ожидание...")));
    QCOMPARE(sim.link.state(), Link::Open);
}

void TestTFlash::theModeButtonsSwitchTheCollector()
{
    FirmwareSim sim;
    QVERIFY(sim.waitOpen());
    TFlash flash(sim.link, sim.ui);
    FirmwareServiceButtons buttons(sim.link, sim.ui, flash);
    buttons.show();

    QTest::mouseClick(child<QPushButton>(buttons, "Bridge"), Qt::LeftButton);
    // QTRY_COMPARE waits until the sim collector has switched mode.
    QTRY_COMPARE(sim.collector.mode(), Collector::Mode::Bridge);
    QTest::mouseClick(child<QPushButton>(buttons, "Auto"), Qt::LeftButton);
    QTRY_COMPARE(sim.collector.mode(), Collector::Mode::Auto);
    // Exactly the two mode commands were written, in click order, and nothing else.
    QCOMPARE(*sim.written, QByteArray::fromHex("80CA82E1" "80CA81E1"));
}

QTEST_MAIN(TestTFlash)
#include "test_tflash.moc"
