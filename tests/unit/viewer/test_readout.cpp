/*
 * Checks the texts of the cursor readout and the vertical position of each. readoutLines takes a
 * DaySeries, a slot, a date text and the autoscale flag and returns ReadoutLine entries placed 16
 * pixels apart, from the date at y 16 to the missing-data line at 288. noDataReadout covers a view
 * with no day loaded. withSetPoints fills one slot with values whose rounding shows in the text,
 * and lineAt looks a line up by its y so that each test checks only the lines it is about.
 */
#include <QtTest>

#include "viewer/dayseries.h"
#include "viewer/readout.h"

#include <memory>

// The cursor readout: every text and where it stands.
class TestReadout : public QObject
{
    Q_OBJECT
private slots:
    void withoutADayTheReadoutHasTheDateAndNoData();
    void theTimeReadsHoursMinutesAndTensOfSeconds_data();
    void theTimeReadsHoursMinutesAndTensOfSeconds();
    void aSlotWithNothingSaysNoData();
    void aMissingSetPointOrReadingIsNamed_data();
    void aMissingSetPointOrReadingIsNamed();
    void allClearReadsEveryLineInPlace();
    void eachStateAndAlarmChangesItsLine_data();
    void eachStateAndAlarmChangesItsLine();
    void withoutAutoscaleTheMeasuredTemperatureHasThreeDecimals();
};

namespace {

// 37.64 reads 37.6 with autoscale and 37.640 without; 54.37 reads 54.4, and the 55.0 set point
// reads as a padded whole number.
std::unique_ptr<DaySeries> withSetPoints(int slot)
{
    auto s = std::make_unique<DaySeries>();
    s->tTask[size_t(slot)] = 37.8f;
    s->tMeas[size_t(slot)] = 37.64f;
    s->hTask[size_t(slot)] = 55.0f;
    s->hMeas[size_t(slot)] = 54.37f;
    return s;
}

QString lineAt(const QList<ReadoutLine> &lines, int y)
{
    for (const ReadoutLine &l : lines)
        if (l.y == y)
            return l.text;
    // Returned when no line sits at y, so a test can expect a line to be absent.
    return QStringLiteral("<none>");
}

}  // namespace

void TestReadout::theTimeReadsHoursMinutesAndTensOfSeconds_data()
{
    QTest::addColumn<int>("slot");
    QTest::addColumn<QString>("text");
    // A slot is ten seconds: 4955 × 10 = 49550 s, which is 13 h 45 min 50 s, and 8639 is the last
    // slot of the day.
    QTest::newRow("slot 4955") << 4955 << QStringLiteral("Время: 13:45:50");
    QTest::newRow("slot 0") << 0 << QStringLiteral("Время: 00:00:00");
    QTest::newRow("slot 8639") << 8639 << QStringLiteral("Время: 23:59:50");
    QTest::newRow("slot 361") << 361 << QStringLiteral("Время: 01:00:10");
}

void TestReadout::theTimeReadsHoursMinutesAndTensOfSeconds()
{
    QFETCH(int, slot);
    QFETCH(QString, text);
    QCOMPARE(slotTimeText(slot), text);
    DaySeries s;
    // The time line is at y 32 even for a slot of an empty series.
    QCOMPARE(lineAt(readoutLines(s, slot, QStringLiteral("5.03.2009 г., четверг"), true), 32), text);
}

void TestReadout::aSlotWithNothingSaysNoData()
{
    DaySeries s;
    const QList<ReadoutLine> lines = readoutLines(s, 10, QStringLiteral("день"), true);
    // An empty slot gives exactly four lines: date, time, "no data" in the humidity line's place,
    // and alarm control.
    QCOMPARE(lines.size(), 4);
    QCOMPARE(lineAt(lines, 16), QStringLiteral("день"));
    QCOMPARE(lineAt(lines, 32), QStringLiteral("Время: 00:01:40"));
    QCOMPARE(lineAt(lines, 64), QStringLiteral("Нет данных"));
    QCOMPARE(lineAt(lines, 272), QStringLiteral("Контроль аварий: нет"));
}

void TestReadout::aMissingSetPointOrReadingIsNamed_data()
{
    QTest::addColumn<float>("tTask");
    QTest::addColumn<float>("tMeas");
    QTest::addColumn<float>("hTask");
    QTest::addColumn<float>("hMeas");
    QTest::addColumn<QString>("temperature");
    QTest::addColumn<QString>("humidity");
    QTest::addColumn<QString>("lacking");   // the line under the others
    // A zero set point or reading counts as absent and reads "нет"; 37.25 rounds up to 37.3 at one
    // decimal.
    QTest::newRow("no task, readings") << 0.0f << 37.25f << 0.0f << 50.0f << "Темп.: нет / 37.3°C"
                                       << "Вл.: нет / 50.0%" << "Нет задания";
    QTest::newRow("no humidity set point") << 37.8f << 37.25f << 0.0f << 50.0f << "Темп.: 37.8°C / 37.3°C"
                                           << "Вл.: нет / 50.0%" << "Нет задания";
    QTest::newRow("a task, no readings") << 37.8f << 0.0f << 55.0f << 0.0f << "Темп.: 37.8°C / нет"
                                         << "Вл.:  55% / нет" << "Нет показаний";
    // Any one missing value puts the matching note at y 288: a missing set point gives "no task",
    // a missing reading gives "no readings", and both missing give the combined text.
    QTest::newRow("no humidity reading") << 37.8f << 37.25f << 55.0f << 0.0f << "Темп.: 37.8°C / 37.3°C"
                                         << "Вл.:  55% / нет" << "Нет показаний";
    QTest::newRow("only a temperature reading") << 0.0f << 37.25f << 0.0f << 0.0f << "Темп.: нет / 37.3°C"
                                                << "Вл.: нет / нет" << "Нет задания и показаний";
    // With all four values present there is no line at 288.
    QTest::newRow("everything") << 37.8f << 37.25f << 55.0f << 50.0f << "Темп.: 37.8°C / 37.3°C"
                                << "Вл.:  55% / 50.0%" << "<none>";
}

// Without a task or without readings the slot still shows what the cabinet
// sent: its readings or set points, and its states and alarms.
void TestReadout::aMissingSetPointOrReadingIsNamed()
{
    QFETCH(float, tTask);
    QFETCH(float, tMeas);
    QFETCH(float, hTask);
    QFETCH(float, hMeas);
    QFETCH(QString, temperature);
    QFETCH(QString, humidity);
    QFETCH(QString, lacking);
    DaySeries s;
    s.tTask[10] = tTask;
    s.tMeas[10] = tMeas;
    s.hTask[10] = hTask;
    s.hMeas[10] = hMeas;
    s.stateBits[10] = 0x0201;   // door open, alarm control on
    const QList<ReadoutLine> lines = readoutLines(s, 10, QStringLiteral("день"), true);
    QCOMPARE(lineAt(lines, 48), temperature);
    QCOMPARE(lineAt(lines, 64), humidity);
    QCOMPARE(lineAt(lines, 128), QStringLiteral("Дверь: открыта"));
    QCOMPARE(lineAt(lines, 272), QStringLiteral("Контроль аварий: да"));
    QCOMPARE(lineAt(lines, 288), lacking);
}

void TestReadout::withoutADayTheReadoutHasTheDateAndNoData()
{
    const auto lines = noDataReadout(QStringLiteral("7.03.2009 г., суббота"));
    QCOMPARE(lines.size(), 2);
    // Without a day there are only two lines, and the "no data" line takes y 64 as it does for an
    // empty slot.
    QCOMPARE(lines[0].y, 16);
    QCOMPARE(lines[0].text, QStringLiteral("7.03.2009 г., суббота"));
    QCOMPARE(lines[1].y, 64);
    QCOMPARE(lines[1].text, QStringLiteral("Нет данных"));
}

void TestReadout::allClearReadsEveryLineInPlace()
{
    auto s = withSetPoints(4955);
    const QList<ReadoutLine> lines = readoutLines(*s, 4955, QStringLiteral("5.03.2009 г., четверг"), true);
    // With all four values present and both words zero, there are seventeen lines from y 16 to
    // 272, and the line at 288 is left out.
    const QList<ReadoutLine> expected{
        {16, QStringLiteral("5.03.2009 г., четверг")},
        {32, QStringLiteral("Время: 13:45:50")},
        {48, QStringLiteral("Темп.: 37.8°C / 37.6°C")},
        {64, QStringLiteral("Вл.:  55% / 54.4%")},
        {80, QStringLiteral("К-45°: разомкнут")},
        {96, QStringLiteral("К 0°: разомкнут")},
        {112, QStringLiteral("К+45°: разомкнут")},
        {128, QStringLiteral("Дверь: закрыта")},
        {144, QStringLiteral("Нагр.: выкл.")},
        {160, QStringLiteral("Охл.: выкл.")},
        {176, QStringLiteral("Увл.: выкл.")},
        {192, QStringLiteral("Мотор: стоп")},
        {208, QStringLiteral("Вентиляция: выкл.")},
        {224, QStringLiteral("+12В: есть")},
        {240, QStringLiteral("~220В: есть")},
        {256, QStringLiteral("Датчик: есть")},
        {272, QStringLiteral("Контроль аварий: нет")},
    };
    QCOMPARE(lines.size(), expected.size());
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QCOMPARE(lines[i].y, expected[i].y);
        QCOMPARE(lines[i].text, expected[i].text);
    }
}

void TestReadout::eachStateAndAlarmChangesItsLine_data()
{
    QTest::addColumn<quint16>("states");
    QTest::addColumn<quint16>("alarms");
    QTest::addColumn<int>("y");
    QTest::addColumn<QString>("text");
    // The three contacts, heater, cooler and humidifier use the same bit in the state word and in
    // the alarm word; both set reads as the state followed by "/авария".
    QTest::newRow("-45 contact closed") << quint16(0x0008) << quint16(0) << 80 << QStringLiteral("К-45°: замкнут");
    QTest::newRow("-45 contact alarm") << quint16(0) << quint16(0x0008) << 80 << QStringLiteral("К-45°: разомкнут/авария");
    QTest::newRow("0 contact closed with alarm") << quint16(0x0010) << quint16(0x0010) << 96 << QStringLiteral("К 0°: замкнут/авария");
    QTest::newRow("+45 contact closed") << quint16(0x0020) << quint16(0) << 112 << QStringLiteral("К+45°: замкнут");
    QTest::newRow("+45 contact alarm") << quint16(0) << quint16(0x0020) << 112 << QStringLiteral("К+45°: разомкнут/авария");
    QTest::newRow("door open") << quint16(0x0001) << quint16(0) << 128 << QStringLiteral("Дверь: открыта");
    // Other lines take their alarm from a different bit: door from alarm bit 1, ventilation from
    // bit 2, +12 V from bit 0, mains from 0x0200 and the sensor from 0x0400.
    QTest::newRow("door alarm is alarm bit 1") << quint16(0x0001) << quint16(0x0002) << 128 << QStringLiteral("Дверь: открыта/авария");
    QTest::newRow("heater on") << quint16(0x0040) << quint16(0) << 144 << QStringLiteral("Нагр.: вкл.");
    QTest::newRow("heater alarm") << quint16(0) << quint16(0x0040) << 144 << QStringLiteral("Нагр.: выкл./авария");
    QTest::newRow("cooler on with alarm") << quint16(0x0080) << quint16(0x0080) << 160 << QStringLiteral("Охл.: вкл./авария");
    QTest::newRow("humidifier on") << quint16(0x0100) << quint16(0) << 176 << QStringLiteral("Увл.: вкл.");
    QTest::newRow("humidifier alarm") << quint16(0) << quint16(0x0100) << 176 << QStringLiteral("Увл.: выкл./авария");
    // Bit 1 means the motor is moving and bit 2 gives the direction: 0x0006 is up, 0x0002 is down.
    QTest::newRow("motor moving up") << quint16(0x0006) << quint16(0) << 192 << QStringLiteral("Мотор: движение вверх");
    QTest::newRow("motor moving down") << quint16(0x0002) << quint16(0) << 192 << QStringLiteral("Мотор: движение вниз");
    QTest::newRow("direction alone is a stopped motor") << quint16(0x0004) << quint16(0) << 192 << QStringLiteral("Мотор: стоп");
    QTest::newRow("ventilation on") << quint16(0x0400) << quint16(0) << 208 << QStringLiteral("Вентиляция: вкл.");
    QTest::newRow("ventilation alarm is alarm bit 2") << quint16(0) << quint16(0x0004) << 208 << QStringLiteral("Вентиляция: выкл./авария");
    QTest::newRow("no +12 V") << quint16(0) << quint16(0x0001) << 224 << QStringLiteral("+12В: нет");
    QTest::newRow("no mains") << quint16(0) << quint16(0x0200) << 240 << QStringLiteral("~220В: нет");
    QTest::newRow("sensor alarm") << quint16(0) << quint16(0x0400) << 256 << QStringLiteral("Датчик: авария");
    QTest::newRow("alarm control on") << quint16(0x0200) << quint16(0) << 272 << QStringLiteral("Контроль аварий: да");
}

void TestReadout::eachStateAndAlarmChangesItsLine()
{
    QFETCH(quint16, states);
    QFETCH(quint16, alarms);
    QFETCH(int, y);
    QFETCH(QString, text);
    auto s = withSetPoints(100);
    s->stateBits[100] = states;
    s->alarmBits[100] = alarms;
    // All four values are set, so only the state and alarm words change the line under test.
    QCOMPARE(lineAt(readoutLines(*s, 100, QString(), true), y), text);
}

void TestReadout::withoutAutoscaleTheMeasuredTemperatureHasThreeDecimals()
{
    auto s = withSetPoints(7);
    // The autoscale flag changes only the decimals of the measured temperature: three without it,
    // one with it.
    QCOMPARE(lineAt(readoutLines(*s, 7, QString(), false), 48), QStringLiteral("Темп.: 37.8°C / 37.640°C"));
    QCOMPARE(lineAt(readoutLines(*s, 7, QString(), true), 48), QStringLiteral("Темп.: 37.8°C / 37.6°C"));
}

QTEST_GUILESS_MAIN(TestReadout)
#include "test_readout.moc"
