/*
 * Tests ServicePage against SensorSim, which simulates the collector on the serial link, the
 * sensors behind it and the operator's answers. init makes a fresh temporary folder and simulator
 * for each test. Tests add their sensors, then call start, which builds and shows the page on the
 * simulator's link and ui. Each test clicks the page's buttons or feeds frames through
 * sim->collector. It then checks the page's rows and fields against what the simulator recorded:
 * bus traffic, bytes written to the port, and messages and questions to the operator.
 */
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

#include "integration/service_sim/sensorsim.h"
#include "link/link.h"
#include "service/servicepage.h"

// The service page against the simulated collector and its sensors.
class TestServicePage : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void thePageShowsItsControlsAsAtStart();
    void theAddressingBoxChoosesTheAddressWord();
    void aReadFillsTheListWithWhatTheSensorKeeps();
    void aReadWithABadChecksumWarnsAndFillsTheListAnyway();
    void aSilentSensorLeavesTheListUnchanged();
    void aDeclinedWriteSendsNothingAtAll();
    void typedValuesReachTheSensor_data();
    void typedValuesReachTheSensor();
    void savingAndLoadingTheFileRestoresRowsZeroToTwelve();
    void framesFillTheMeasurementTab();
    void theDisplayStopsWhileRecordingGoesOn();
    void measurementModeHoldsTheCollectorUntilSwitchedOff();
    void searchClearsTheTerminalAndPollDoesNot();
    void theTerminalKeepsOnlyTheLatestLines();
    void thePortButtonAsksForThePortDialog();

private:
    // Holds the parameter file and the recording log of the test.
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<SensorSim> sim;
    std::unique_ptr<ServicePage> page;

    // Tests add their sensors before calling this, since the page is built here on the simulator's
    // link and operator interface.
    void start()
    {
        QVERIFY(sim->waitOpen());
        page = std::make_unique<ServicePage>(sim->link, sim->ui);
        // The simulator's sensor timings and a parameter file inside the temporary folder keep
        // reads, writes and file saves within the test.
        page->setSensorTimings(SensorSim::sensorTimings());
        page->setParameterFilePath(dir->filePath("dat.txt"));
        page->show();
        // Gives the simulator time to settle after the page is shown, before the test acts.
        sim->settle();
    }
};

namespace {

// Wraps the data in the header bytes AA 57 and a CRLF; QByteArray::fromHex skips the spaces that
// group the data words.
QByteArray frameBytes(const char *dataHex)
{
    return QByteArray::fromHex("AA57") + QByteArray::fromHex(dataHex) + "\r\n";
}

// The seven measurement fields, in the order the comparisons below list them.
QStringList texts(const ServicePage &p)
{
    return {p.extt->text(), p.Edit1->text(), p.hum->text(), p.Edit2->text(), p.Edit4->text(), p.intt->text(),
            p.Edit3->text()};
}

// Returns an empty array while the log cannot be opened, so QTRY_COMPARE keeps polling until it
// appears.
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

void TestServicePage::init()
{
    dir = std::make_unique<QTemporaryDir>();
    // The simulator records frames into incubator.bin in the test's folder.
    sim = std::make_unique<SensorSim>(dir->filePath("incubator.bin"));
}

void TestServicePage::cleanup()
{
    // The page goes before the simulator whose link and ui it was built on.
    page.reset();
    sim.reset();
}

void TestServicePage::thePageShowsItsControlsAsAtStart()
{
    start();
    const QList<std::pair<const char *, QString>> captions = {
        {"readD", "Считатать"}, {"writeD", "Записать"}, {"Button12", "В файл"}, {"Button5", "Из файла"},
        {"Button14", "Порт"}, {"Button4", "0"}, {"mes", "Включить режим измерений"},
        {"Button7", "Выключить режим измерений"}, {"Button1", "Сброс датчика"}, {"Button8", "Поиск..."},
        {"Button9", "Опрос..."}};
    // Each named button must exist and carry its caption; a missing one fails with its name.
    for (const auto &[name, caption] : captions) {
        auto *b = page->findChild<QPushButton *>(name);
        QVERIFY2(b, name);
        QCOMPARE(b->text(), caption);
    }
    QCOMPARE(page->CheckBox1->text(), "Использовать адресацию");
    QVERIFY(!page->CheckBox1->isChecked());
    QCOMPARE(page->wr->text(), "Записывать в файл");
    QCOMPARE(page->num->value(), 63);
    QCOMPARE(page->num->minimum(), 1);
    QCOMPARE(page->num->maximum(), 63);
    // Addressing starts off, with the address box disabled at its maximum of 63.
    QVERIFY(!page->num->isEnabled());
    QCOMPARE(page->tabs->tabText(0), "Измерения");
    QCOMPARE(page->v->horizontalHeaderItem(0)->text(), "Параметр");
    QCOMPARE(page->v->horizontalHeaderItem(1)->text(), "Значение");
    QCOMPARE(page->v->rowCount(), 16);
    QCOMPARE(page->v->item(13, 0)->text(), "Дельта термостат");
    // Sixteen rows, all "0" except row 7, which reads "8".
    QCOMPARE(page->rows(), QStringList({"0", "0", "0", "0", "0", "0", "0", "8", "0", "0", "0", "0", "0", "0", "0", "0"}));
    QVERIFY(page->findChild<QWidget *>("firmwareSlot"));
    QCOMPARE(page->Terminal->objectName(), "Terminal");
}

void TestServicePage::theAddressingBoxChoosesTheAddressWord()
{
    sim->addSensor(7, sampleRecord(7));
    start();

    // With addressing off, the read shows in the traffic as "bus 383"; with address 7 it shows as
    // "bus 327" instead.
    page->readD->click();
    QVERIFY(sim->traffic().contains("bus 383"));

    // Checking the box enables the address and starts it at 1; the test then picks 7.
    page->CheckBox1->click();
    QVERIFY(page->num->isEnabled());
    QCOMPARE(page->num->value(), 1);
    page->num->setValue(7);
    sim->settle();
    page->readD->click();
    QVERIFY(sim->traffic().contains("bus 327"));
    QVERIFY(!sim->traffic().contains("bus 383"));
    // Row 0 of the list holds the sensor's number.
    QCOMPARE(page->rows().first(), "7");

    // Unchecking restores 63 and disables the box; checking again brings back the 7 chosen before.
    page->CheckBox1->click();
    QCOMPARE(page->num->value(), 63);
    QVERIFY(!page->num->isEnabled());
    page->CheckBox1->click();
    QCOMPARE(page->num->value(), 7);
}

void TestServicePage::aReadFillsTheListWithWhatTheSensorKeeps()
{
    auto sensor = sim->addSensor(5, sampleRecord(5));
    start();

    page->readD->click();

    QCOMPARE(page->rows(), sampleRows(5));
    // A good read puts no message to the operator.
    QVERIFY(sim->ui.messages.isEmpty());
    // What the list shows is what the sensor keeps.
    QStringList kept = initialSensorRows();
    // Cross-checks by decoding the simulated sensor's stored record onto the starting rows.
    showRecord(SensorRecord::fromBytes(sensor->record()), kept);
    QCOMPARE(page->rows(), kept);
    // The read button is enabled again once the exchange is over.
    QVERIFY(page->readD->isEnabled());
}

void TestServicePage::aReadWithABadChecksumWarnsAndFillsTheListAnyway()
{
    auto sensor = sim->addSensor(5, sampleRecord(5));
    sensor->fault = SimSensor::Fault::BadChecksum;
    start();

    page->readD->click();

    // Even after the CRC message, the list is filled from the record read.
    QCOMPARE(sim->ui.messages, QStringList{"Ошибка CRC!"});
    QCOMPARE(page->rows(), sampleRows(5));
}

void TestServicePage::aSilentSensorLeavesTheListUnchanged()
{
    auto sensor = sim->addSensor(5, sampleRecord(5));
    sensor->fault = SimSensor::Fault::Silent;
    start();
    // Row 3 is changed by hand, so a read that overwrote the list would be caught.
    QStringList before = page->rows();
    before[3] = "typed";
    page->setRows(before);

    page->readD->click();

    QCOMPARE(sim->ui.messages, QStringList{"Устройство не отвечает!"});
    QCOMPARE(page->rows(), before);
}

void TestServicePage::aDeclinedWriteSendsNothingAtAll()
{
    sim->addSensor(5, sampleRecord(5));
    start();
    // The rows name sensor 5 while the page, with addressing off, is at 63, so writing asks to
    // confirm the mismatch; the simulated operator declines.
    QStringList rows = sampleRows(5);
    page->setRows(rows);
    sim->ui.answer = false;

    page->writeD->click();
    // Gives any queued send time to reach the simulator before checking that nothing was written.
    QTest::qWait(10);

    QCOMPARE(sim->ui.questions, QStringList{"Номер датчика не совпадает!\nТочно записать?"});
    QVERIFY(sim->written->isEmpty());
    QVERIFY(sim->collector.log().isEmpty());
}

void TestServicePage::typedValuesReachTheSensor_data()
{
    QTest::addColumn<QString>("typed");
    // A point and a comma must both parse as 1.5.
    QTest::newRow("with a point") << "1.5";
    QTest::newRow("with a comma") << "1,5";
}

void TestServicePage::typedValuesReachTheSensor()
{
    QFETCH(QString, typed);
    auto sensor = sim->addSensor(33, sampleRecord(33));
    start();
    // Addressing is on at 33, matching the number in the rows, so the write asks no question.
    page->CheckBox1->click();
    page->num->setValue(33);
    QStringList rows = sampleRows(33);
    rows[4] = typed;
    page->setRows(rows);

    page->writeD->click();

    QCOMPARE(sim->ui.messages, QStringList{"Данные записаны. CRC - OK."});
    QCOMPARE(SensorRecord::fromBytes(sensor->record()).value(4), 1.5f);
    // Read back, the list shows the record the sensor stores.
    page->readD->click();
    // Read back, row 4 shows the stored float in exponent form with a comma.
    rows[4] = "1,500000e+00";
    QCOMPARE(page->rows(), rows);
}

void TestServicePage::savingAndLoadingTheFileRestoresRowsZeroToTwelve()
{
    start();
    // sampleRows(12) gives rows that differ from the "5"s set below.
    const QStringList saved = sampleRows(12);
    page->setRows(saved);
    page->Button12->click();
    QVERIFY(QFile::exists(page->parameterFilePath()));

    QStringList changed = saved;
    for (QString &r : changed)
        r = "5";
    page->setRows(changed);
    page->Button5->click();

    // Only rows 0–12 come back from the file; rows 13–15 keep the "5" set before loading.
    QCOMPARE(page->rows().mid(0, 13), saved.mid(0, 13));
    QCOMPARE(page->rows().mid(13), QStringList(3, "5"));
    QVERIFY(sim->ui.messages.isEmpty());
}

void TestServicePage::framesFillTheMeasurementTab()
{
    start();
    sim->collector.sendBytes(frameBytes("42100000 00000100 C0200000"));
    // Waits for the first frame to show, then checks all seven fields from that one frame.
    QTRY_COMPARE(page->extt->text(), "  36.000");
    QCOMPARE(texts(*page), QStringList({"  36.000", "42 10 00 00", "256", "00 00 01 00", "2", "  -2.500", "C0 20 00 00"}));

    // "0" restarts the average.
    for (int i = 0; i < 99; ++i)
        sim->collector.sendBytes(frameBytes("42100000 00000100 C0200000"));
    // After a hundred equal frames the field reads 256.
    QTRY_COMPARE(page->Edit4->text(), "256");
    page->Button4->click();
    sim->collector.sendBytes(frameBytes("42100000 00000100 C0200000"));
    // One frame after the reset gives 2 again, as the very first frame did, and a hundred give 256
    // again.
    QTRY_COMPARE(page->Edit4->text(), "2");
    for (int i = 0; i < 99; ++i)
        sim->collector.sendBytes(frameBytes("42100000 00000100 C0200000"));
    QTRY_COMPARE(page->Edit4->text(), "256");
}

void TestServicePage::theDisplayStopsWhileRecordingGoesOn()
{
    auto sensor = sim->addSensor(2, sampleRecord(2));
    start();
    // Recording to the file is switched on.
    page->wr->click();
    QVERIFY(page->wr->isChecked());
    sim->collector.sendBytes(frameBytes("42100000 00000100 42100000"));
    QTRY_COMPARE(page->hum->text(), "256");
    const QStringList shown = texts(*page);

    // Button7 stops the display; the next two frames change no field but still reach the log.
    page->Button7->click();
    sim->collector.sendBytes(frameBytes("43000000 00000200 43000000"));
    sim->collector.sendBytes(frameBytes("43800000 00000300 43800000"));
    const QString log = dir->filePath("incubator.bin");
    // Every frame's twelve data bytes, displayed or not.
    QTRY_COMPARE(fileBytes(log).toHex(), QByteArray("421000000000010042100000"
                                                    "430000000000020043000000"
                                                    "438000000000030043800000"));
    // The fields still show the first frame.
    QCOMPARE(texts(*page), shown);

    // Recording off, display on: the new frame shows 512, but the log keeps its 36 bytes, three
    // frames of twelve.
    page->wr->click();
    page->mes->click();
    sim->collector.sendBytes(frameBytes("43000000 00000200 43000000"));
    QTRY_COMPARE(page->hum->text(), "512");
    QTest::qWait(10);
    QCOMPARE(fileBytes(log).size(), 36);
}

// While a sensor measures, the collector passes everything to the bus:
// nothing else may be sent until measurement mode is off.
void TestServicePage::measurementModeHoldsTheCollectorUntilSwitchedOff()
{
    start();
    // The link's exchange queue, held for as long as measurement mode lasts.
    ExchangeQueue &exchanges = sim->link.exchanges();
    const QList<QPushButton *> others = {page->mes, page->readD, page->writeD, page->Button1,
                                         page->Button8, page->Button9, page->Button14};
    // mes holds the queue and disables itself and the six other listed buttons; only Button7,
    // which ends the mode, stays enabled.
    page->mes->click();
    QVERIFY(exchanges.busy());
    for (QPushButton *b : others)
        QVERIFY2(!b->isEnabled(), qPrintable(b->objectName()));
    QVERIFY(page->Button7->isEnabled());

    // A refresh asked for meanwhile (a window activation, say) waits.
    const QByteArray listDir = QByteArray::fromHex("93E1");
    bool refreshed = false;
    // run returns false while the queue is busy and keeps the job for later; the job sends command
    // 19 and flushes the port.
    QVERIFY(!exchanges.run([&] {
        refreshed = true;
        sim->link.sendCommand(19);
        sim->link.flushPort();
    }, "refresh"));
    sim->collector.sendBytes(frameBytes("42100000 00000100 42100000"));
    QTRY_COMPARE(page->hum->text(), "256");   // the event loop ran, and the frame came through
    // The frame was shown, yet the held refresh did not run and its bytes never reached the port.
    QVERIFY(!refreshed);
    QVERIFY(!sim->written->contains(listDir));

    // Cleared so the checks below see only what follows switching off.
    sim->written->clear();
    page->Button7->click();
    QTRY_VERIFY(refreshed);
    // Off first (the collector's word twice, then automatic mode), the refresh after it.
    const QByteArray written = *sim->written;
    const qsizetype autoMode = written.indexOf(QByteArray::fromHex("81E1"));
    QVERIFY(autoMode >= 0);
    QVERIFY(written.indexOf(listDir) > autoMode);
    // Afterwards the queue is free and all the listed buttons are enabled again.
    QVERIFY(!exchanges.busy());
    for (QPushButton *b : others)
        QVERIFY2(b->isEnabled(), qPrintable(b->objectName()));
}

void TestServicePage::searchClearsTheTerminalAndPollDoesNot()
{
    start();
    sim->collector.sendLine("first line");
    QTRY_COMPARE(page->Terminal->toPlainText(), "first line");

    // Poll sends its word and leaves the terminal text as it was.
    page->Button9->click();
    QCOMPARE(*sim->written, QByteArray::fromHex("84E1"));
    QCOMPARE(page->Terminal->toPlainText(), "first line");

    // Search clears the terminal and sends its own word after the poll's.
    page->Button8->click();
    QCOMPARE(page->Terminal->toPlainText(), "");
    QCOMPARE(*sim->written, QByteArray::fromHex("84E183E1"));

    sim->collector.sendLine("an answer");
    // Lines received after a search show in the cleared terminal.
    QTRY_COMPARE(page->Terminal->toPlainText(), "an answer");
}

void TestServicePage::theTerminalKeepsOnlyTheLatestLines()
{
    start();
    QByteArray lines;
    // Sends 200 lines more than the terminal keeps, in one burst.
    for (int i = 0; i < ServicePage::terminalLines + 200; ++i)
        lines += "line " + QByteArray::number(i) + "\r\n";
    sim->collector.sendBytes(lines);
    const QString last = QStringLiteral("line %1").arg(ServicePage::terminalLines + 199);
    QTRY_VERIFY(page->Terminal->toPlainText().endsWith(last));
    QCOMPARE(page->Terminal->blockCount(), ServicePage::terminalLines);
    QVERIFY(page->Terminal->toPlainText().startsWith("line 200\n"));
}

void TestServicePage::thePortButtonAsksForThePortDialog()
{
    start();
    // The button only emits portRequested and sends nothing to the port.
    QSignalSpy asked(page.get(), &ServicePage::portRequested);
    page->Button14->click();
    QCOMPARE(asked.size(), 1);
    QVERIFY(sim->written->isEmpty());
}

QTEST_MAIN(TestServicePage)
#include "test_servicepage.moc"
