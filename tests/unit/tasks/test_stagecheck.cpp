/*
 * Checks the validation of one stage of a task. setpointProblem takes an already parsed
 * temperature and humidity and returns either empty text or a description of each value outside
 * 32,0–38,0 °C and 20–90 %. checkStage takes the dialog's days, hours and two texts, checks the
 * period, then the temperature, then the humidity, and reports only the first failure.
 * withDecimalComma turns typed points into commas.
 */
#include <QtTest>

#include "tasks/stagecheck.h"

class TestStageCheck : public QObject
{
    Q_OBJECT
private slots:
    void theChecksRunInOrder_data();
    void theChecksRunInOrder();
    void aGoodStageGivesItsValues();
    void aTypedPointShowsAsAComma();
    void setPointsOutOfBoundsAreNamed_data();
    void setPointsOutOfBoundsAreNamed();
};

void TestStageCheck::setPointsOutOfBoundsAreNamed_data()
{
    QTest::addColumn<float>("temperature");
    QTest::addColumn<int>("humidity");
    QTest::addColumn<QString>("problem");
    // Both bounds of both ranges are inclusive.
    QTest::newRow("the dialog's lowest values") << 32.0f << 20 << QString();
    QTest::newRow("the dialog's highest values") << 38.0f << 90 << QString();
    // 38.04 is expected to pass; it prints as 38,0 in the one-decimal form the messages use.
    QTest::newRow("a value shown as 38,0") << 38.04f << 55 << QString();
    QTest::newRow("a hand-edited 50.0 °C") << 50.0f << 55 << QStringLiteral("температура 50,0 °C вне пределов 32,0–38,0 °C");
    QTest::newRow("31,9 °C") << 31.9f << 55 << QStringLiteral("температура 31,9 °C вне пределов 32,0–38,0 °C");
    QTest::newRow("300 %") << 37.5f << 300 << QStringLiteral("влажность 300 % вне пределов 20–90 %");
    QTest::newRow("0 %, as a line that lost its humidity") << 37.5f << 0 << QStringLiteral("влажность 0 % вне пределов 20–90 %");
    // Two problems are joined by ", ", with the temperature first.
    QTest::newRow("both") << 0.0f << 91
                          << QStringLiteral("температура 0,0 °C вне пределов 32,0–38,0 °C, влажность 91 % вне пределов 20–90 %");
    // NaN fails every comparison, so it is reported and printed as "nan".
    QTest::newRow("not a number") << std::numeric_limits<float>::quiet_NaN() << 55
                                  << QStringLiteral("температура nan °C вне пределов 32,0–38,0 °C");
}

void TestStageCheck::setPointsOutOfBoundsAreNamed()
{
    QFETCH(float, temperature);
    QFETCH(int, humidity);
    QFETCH(QString, problem);
    QCOMPARE(setpointProblem(temperature, humidity), problem);
}

void TestStageCheck::theChecksRunInOrder_data()
{
    QTest::addColumn<int>("days");
    QTest::addColumn<int>("hours");
    QTest::addColumn<QString>("temperature");
    QTest::addColumn<QString>("humidity");
    QTest::addColumn<QString>("error");

    const QString period = QStringLiteral("Укажите период!");
    const QString temperature = QStringLiteral("Неверная температура!");
    const QString humidity = QStringLiteral("Неверная влажность!");
    // A zero period is refused even though "abc" is no number, which shows that the period is
    // checked first.
    QTest::newRow("0 d 0 h is refused before the temperature is looked at") << 0 << 0 << "abc" << "5" << period;
    // The texts use a decimal comma, and the bounds match setpointProblem's.
    QTest::newRow("38,0 is accepted") << 1 << 0 << "38,0" << "55" << QString();
    QTest::newRow("32,0 is accepted") << 0 << 1 << "32,0" << "55" << QString();
    QTest::newRow("38,1 is refused") << 1 << 0 << "38,1" << "55" << temperature;
    QTest::newRow("31,9 is refused") << 1 << 0 << "31,9" << "55" << temperature;
    // 40 and 5 are both out of range, but only the temperature error is given.
    QTest::newRow("the temperature is checked before the humidity") << 1 << 0 << "40" << "5" << temperature;
    QTest::newRow("humidity 20 is accepted") << 1 << 0 << "37,5" << "20" << QString();
    QTest::newRow("humidity 90 is accepted") << 1 << 0 << "37,5" << "90" << QString();
    QTest::newRow("humidity 19 is refused") << 1 << 0 << "37,5" << "19" << humidity;
    QTest::newRow("humidity 91 is refused") << 1 << 0 << "37,5" << "91" << humidity;
    // Text that does not parse gets its own error quoting the text, not the range error.
    QTest::newRow("a temperature that is no number") << 1 << 0 << "тепло" << "55"
                                                      << QStringLiteral("Неверное число: «тепло»");
    // "nan" parses as a number, so it reaches the range check and fails there.
    QTest::newRow("a temperature that is not a number at all (nan)") << 1 << 0 << "nan" << "55" << temperature;
    // Humidity must be a whole number: "55,5" is refused as unparseable, not as out of range.
    QTest::newRow("a humidity that is no whole number") << 1 << 0 << "37,5" << "55,5"
                                                         << QStringLiteral("Неверное число: «55,5»");
}

void TestStageCheck::theChecksRunInOrder()
{
    QFETCH(int, days);
    QFETCH(int, hours);
    QFETCH(QString, temperature);
    QFETCH(QString, humidity);
    QFETCH(QString, error);
    // Only the error text is compared; empty means accepted.
    QCOMPARE(checkStage({days, hours, temperature, humidity}).error, error);
}

void TestStageCheck::aGoodStageGivesItsValues()
{
    // Blanks around the temperature are ignored, and the comma is read as a decimal point.
    const StageCheck check = checkStage({18, 0, QStringLiteral(" 37,6 "), QStringLiteral("55")});
    QVERIFY(check.ok());
    // QCOMPARE on floats uses a fuzzy comparison, so small rounding in the parse does not fail it.
    QCOMPARE(check.temperature, 37.6f);
    QCOMPARE(check.humidity, 55);
}

void TestStageCheck::aTypedPointShowsAsAComma()
{
    QCOMPARE(withDecimalComma(QStringLiteral("37.5")), QStringLiteral("37,5"));
    // Every point is replaced, not only the first, and the result is not checked to be a valid
    // number.
    QCOMPARE(withDecimalComma(QStringLiteral("3.7.5")), QStringLiteral("3,7,5"));
}

QTEST_GUILESS_MAIN(TestStageCheck)
#include "test_stagecheck.moc"
