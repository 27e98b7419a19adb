/*
 * Checks what a day report turns into: plain and Excel CSV text, written CSV and PDF files, the
 * cells and roles of SummaryModel, fixed-point number text, tolerances kept in QSettings, and
 * loading a report from a day file. Most cases build one small day image with twoCabinets, turn it
 * into a DayReport through reportOf (a StatFile passed to makeReport), and read single rows back
 * with csvRow. initTestCase points the user-scope settings paths at a temporary directory once.
 * init clears the program's settings group before every case, so each tolerance case starts from
 * the defaults. Output files go to m_dir, which lasts as long as the test object.
 */
#include <QtTest>

#include "report/dayreport.h"
#include "report/summarycsv.h"
#include "report/summarymodel.h"
#include "report/summarypages.h"
#include "report/summarytable.h"
#include "report/tolerances.h"
#include "summaryfixture.h"
#include "support/strictcsv.h"

#include <QGuiApplication>
#include <QSettings>

using report::DayReport;
using report::Tolerances;

// What the summary becomes: CSV lines, printed pages, table cells, and the
// tolerances kept in the settings.
class TestOutput : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void theCsvHasAHeaderAndOneLinePerCabinet();
    void csvNumbersHaveADecimalPointAndOneDecimal();
    void aCabinetWithoutDataHasEmptyMeasuredFields();
    void theExcelDialectHoldsTheSameFiguresAsThePlainOne();
    void anUnwritableCsvReportsWhyAndLeavesNoFile();
    void thePdfIsOneLandscapeA4PageForSixtyThreeCabinets();
    void aFailedPdfKeepsTheOldFile();
    void tableCellsOutOfToleranceAndWithAlarmsAreMarked();
    void aRoundedNegativeZeroHasNoSign_data();
    void aRoundedNegativeZeroHasNoSign();
    void tolerancesAreSavedWithTheProgramsSettings();
    void unusableSavedTolerancesFallBackToTheDefaults_data();
    void unusableSavedTolerancesFallBackToTheDefaults();
    void aReportIsLoadedOnlyFromAFileNamedByItsDate();

private:
    // Holds the CSV and PDF files the cases write; as a member, it and its contents last until the
    // test object is destroyed.
    QTemporaryDir m_dir;
    // Directory that initTestCase makes the user-scope settings paths point to.
    QTemporaryDir m_settings;
};

// Cabinet 3: 60 slots from 00:00:00, of which 6 slots 0.4 °C too warm, 9
// slots 0.4 °C too cold, the door open twice (12 slots) and the heater
// alarm once (3 slots). Cabinet 7: only a record without set points.
static QByteArray twoCabinets()
{
    DayFileBuilder f;
    // Slots are ten seconds apart (8640 in a day), so these 60 slots span ten minutes: 6 slots
    // make the 1.0 minute above, 9 the 1.5 minutes below, 12 door slots 2.0 minutes and 3 alarm
    // slots 0.5 minutes.
    for (int slot = 0; slot < 60; ++slot) {
        TestBlock b = steady(3);
        if (slot >= 10 && slot < 16)
            b.tSum = 37.9f;
        if (slot >= 21 && slot < 30)
            b.tSum = 37.1f;
        // Assigned, not or-ed: in these slots the state word is just this bit, and the heater bit
        // below only reaches slots 0..19, so the two never meet.
        if ((slot >= 40 && slot < 46) || (slot >= 50 && slot < 56))
            b.states = 0x0001;
        // 20 of the 60 data slots with the heater bit give heater_percent 33.3.
        if (slot < 20)
            b.states |= 0x0040;
        if (slot >= 30 && slot < 33)
            b.alarms = 0x0040;
        // Cabinet 7 appears only in slot 0's record, with a zero temperature set point, so it gets
        // a row but no slot with data.
        TestBlock empty = steady(7);
        empty.tSet = 0;
        f.record(timeOfSlot(slot), slot == 0 ? QList<TestBlock>{b, empty} : QList<TestBlock>{b});
    }
    return f.bytes;
}

// Wraps a day image in a StatFile and summarises it under a fixed file name and date text; the
// default Tolerances are ±0.3 °C and ±5 %, as tolerancesAreSavedWithTheProgramsSettings checks.
static DayReport reportOf(const QByteArray &image, const Tolerances &t = {})
{
    StatFile file;
    file.setImage(image);
    return report::makeReport(file, QStringLiteral("09-03-05.INC"), QStringLiteral("5.03.2009 г., четверг"), t);
}

// Maps header names to the fields of the first line whose first field is the cabinet number. It
// splits on every comma, so it relies on plain CSV fields holding none, and it returns an empty
// map when no line matches.
static QMap<QString, QString> csvRow(const QByteArray &csv, int cabinet)
{
    const QList<QByteArray> lines = csv.split('\n');
    const QList<QByteArray> names = lines.first().split(',');
    for (const QByteArray &line : lines.mid(1)) {
        const QList<QByteArray> fields = line.split(',');
        if (fields.first() != QByteArray::number(cabinet))
            continue;
        QMap<QString, QString> row;
        // Stops at the shorter of header and line, so a short line yields a map without the
        // missing columns instead of reading past the end.
        for (int i = 0; i < names.size() && i < fields.size(); ++i)
            row.insert(QString::fromLatin1(names[i]), QString::fromUtf8(fields[i]));
        return row;
    }
    return {};
}

void TestOutput::initTestCase()
{
    // Without a valid directory the settings would go to the user's real location.
    QVERIFY(m_settings.isValid());
    // Both native and INI user-scope paths are redirected, so Tolerances::save lands in the
    // temporary directory whichever format the settings object uses.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settings.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_settings.path());
}

void TestOutput::init()
{
    // Runs before each case and each data row, so values saved by one row cannot become the next
    // row's starting tolerances.
    QSettings(QStringLiteral("KIVO"), QStringLiteral("Incubator")).clear();
}

void TestOutput::theCsvHasAHeaderAndOneLinePerCabinet()
{
    const QByteArray csv = report::csv(reportOf(twoCabinets()));
    // The last line is terminated too; trimmed then drops that final newline, so the split yields
    // no empty line.
    QVERIFY(csv.endsWith('\n'));
    const QList<QByteArray> lines = csv.trimmed().split('\n');
    // The header plus one line for each of cabinets 3 and 7.
    QCOMPARE(lines.size(), 3);
    const QList<QByteArray> header = lines.first().split(',');
    for (const char *name : {"cabinet", "data_minutes", "t_above_minutes", "t_below_minutes", "door_openings",
                             "door_minutes", "heater_percent", "h_above_minutes", "alarm_heater_minutes",
                             "alarm_heater_episodes", "turning_movements"})
        QVERIFY2(header.contains(name), name);
    // Added columns go last, so readers that count columns keep working.
    QCOMPARE(header.last(), "day_without_data");
    // Every line has as many fields as the header, which is a comma count of header.size() - 1.
    for (const QByteArray &line : lines)
        QCOMPARE(line.count(','), header.size() - 1);
    // Rows come in ascending cabinet order.
    QVERIFY(lines[1].startsWith("3,"));
    QVERIFY(lines[2].startsWith("7,"));
}

void TestOutput::csvNumbersHaveADecimalPointAndOneDecimal()
{
    const QMap<QString, QString> row = csvRow(report::csv(reportOf(twoCabinets())), 3);
    QCOMPARE(row.value("cabinet"), "3");
    // 60 slots of ten seconds are ten minutes; the other 8580 slots of the day give 1430.0 minutes
    // without data.
    QCOMPARE(row.value("data_minutes"), "10.0");
    QCOMPARE(row.value("no_data_minutes"), "1430.0");
    QCOMPARE(row.value("t_above_minutes"), "1.0");
    QCOMPARE(row.value("t_below_minutes"), "1.5");
    QCOMPARE(row.value("t_min"), "37.1");
    QCOMPARE(row.value("t_max"), "37.9");
    QCOMPARE(row.value("t_mean_deviation"), "0.0");   // (6 x 0.4 - 9 x 0.4) / 60 = -0.06
    QCOMPARE(row.value("h_above_minutes"), "0.0");
    QCOMPARE(row.value("door_openings"), "2");
    QCOMPARE(row.value("door_minutes"), "2.0");
    // Heater on in 20 of the 60 data slots: 20 / 60 = 33.3 %.
    QCOMPARE(row.value("heater_percent"), "33.3");
    QCOMPARE(row.value("cooler_percent"), "0.0");
    // Three ten-second slots are 0.5 minutes, in one unbroken run, hence one episode.
    QCOMPARE(row.value("alarm_heater_minutes"), "0.5");
    QCOMPARE(row.value("alarm_heater_episodes"), "1");
    QCOMPARE(row.value("alarm_sensor_minutes"), "0.0");
    // Slot 10 is the first beyond ±0.3 (37.9 against 37.5), and 10 x 10 s is 00:01:40.
    QCOMPARE(row.value("first_out_of_tolerance"), "00:01:40");
}

void TestOutput::aCabinetWithoutDataHasEmptyMeasuredFields()
{
    const QMap<QString, QString> row = csvRow(report::csv(reportOf(twoCabinets())), 7);
    // Cabinet 7 has no slot with data, so all 8640 slots count as without data.
    QCOMPARE(row.value("data_minutes"), "0.0");
    QCOMPARE(row.value("no_data_minutes"), "1440.0");
    // The column exists but is left empty, because a mean over zero slots has no value; counted
    // columns such as t_above_minutes still read 0.0.
    QVERIFY(row.contains("t_mean"));
    QCOMPARE(row.value("t_mean"), QString());
    QCOMPARE(row.value("heater_percent"), QString());
    QCOMPARE(row.value("t_above_minutes"), "0.0");
    QCOMPARE(row.value("first_out_of_tolerance"), QString());
    // Only where the whole day lacks data: here the temperature set point.
    QCOMPARE(row.value("day_without_data"), QStringLiteral("нет задания"));
    // Cabinet 3 has data, so its word is empty.
    QCOMPARE(csvRow(report::csv(reportOf(twoCabinets())), 3).value("day_without_data"), QString());
}

// Read as a Russian Excel reads it, the Excel file holds the plain file's
// figures under Russian titles, with the day in front.
void TestOutput::theExcelDialectHoldsTheSameFiguresAsThePlainOne()
{
    const DayReport day = reportOf(twoCabinets());
    QList<QByteArray> plain = report::csv(day).split('\n');
    // The plain text ends in a newline, so the split's last piece is empty and is dropped before
    // rows are counted.
    QCOMPARE(plain.takeLast(), QByteArray());
    const QList<QByteArray> names = plain.takeFirst().split(',');
    // The Excel dialect is read back with strictcsv::readExcel, which reports any problem in
    // error.
    const strictcsv::Table excel = strictcsv::readExcel(report::csv(day, csv::Dialect::Excel));
    QVERIFY2(excel.error.isEmpty(), qPrintable(excel.error));
    // One more column than the plain header: the date comes first, so plain column i sits at i +
    // 1.
    QCOMPARE(excel.header.size(), names.size() + 1);
    QCOMPARE(excel.header[0], QStringLiteral("Дата"));
    QCOMPARE(excel.header[1], QStringLiteral("Шкаф"));
    QVERIFY(excel.header.contains(QStringLiteral("Авария нагревателя, мин")));
    QCOMPARE(excel.rows.size(), plain.size());
    for (qsizetype r = 0; r < plain.size(); ++r) {
        const QList<QByteArray> p = plain[r].split(',');
        const QStringList &e = excel.rows[r];
        // The date taken from the file name heads every row.
        QCOMPARE(e[0], QStringLiteral("05.03.2009"));
        for (qsizetype i = 0; i < names.size(); ++i) {
            const QString cell = e[i + 1];
            if (names[i] == "first_out_of_tolerance") {
                // A time gets the day's date in front of it; an empty time stays empty.
                QCOMPARE(cell, p[i].isEmpty() ? QString() : QStringLiteral("05.03.2009 ") + QString::fromLatin1(p[i]));
            } else if (names[i] == "day_without_data") {
                // The coverage word is text and passes through unchanged.
                QCOMPARE(cell, QString::fromUtf8(p[i]));
            } else if (p[i].isEmpty()) {
                QCOMPARE(cell, QString());
            } else {
                // Every other non-empty cell must parse as a Russian-format number equal to the
                // plain file's value.
                const std::optional<double> v = strictcsv::russianNumber(cell);
                QVERIFY2(v, qPrintable(names[i] + ": " + cell));
                QCOMPARE(*v, p[i].toDouble());
            }
        }
    }
    // Cabinet 3's first out-of-tolerance time, with the day in front.
    QVERIFY(excel.rows[0].contains(QStringLiteral("05.03.2009 00:01:40")));
}

void TestOutput::anUnwritableCsvReportsWhyAndLeavesNoFile()
{
    // The folder missing-folder is never created, so the file cannot be opened.
    const QString out = m_dir.filePath(QStringLiteral("missing-folder/summary.csv"));
    QString message;
    QVERIFY(!report::writeCsv(reportOf(twoCabinets()), out, &message));
    // The message names the path that could not be written.
    QVERIFY2(message.contains(out), qPrintable(message));
    // A failed write leaves nothing behind at the target path.
    QVERIFY(!QFile::exists(out));

    const QString good = m_dir.filePath(QStringLiteral("summary.csv"));
    QVERIFY(report::writeCsv(reportOf(twoCabinets()), good, &message));
    QFile f(good);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The written file holds exactly the bytes report::csv returns.
    QCOMPARE(f.readAll(), report::csv(reportOf(twoCabinets())));
}

void TestOutput::thePdfIsOneLandscapeA4PageForSixtyThreeCabinets()
{
    statgen::Options o;
    o.date = QDate(2009, 3, 5);
    // All 63 cabinets make the fullest page the report is checked with.
    QVERIFY(statgen::parseCabinets(QStringLiteral("1-63"), &o.cabinets, nullptr));
    const QString out = m_dir.filePath(QStringLiteral("day.pdf"));
    QString message;
    QVERIFY2(report::writePdf(reportOf(statgen::generateDay(o)), out, &message), qPrintable(message));
    QFile f(out);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray pdf = f.readAll();
    QVERIFY(pdf.startsWith("%PDF-"));
    // Each page object is counted together with the character after it (newline, carriage return
    // or space), so the page tree's /Type /Pages entry is not counted.
    QCOMPARE(pdf.count("/Type /Page\n") + pdf.count("/Type /Page\r") + pdf.count("/Type /Page "), 1);
    // A4 landscape is 842 x 595 points.
    const QRegularExpression landscapeA4(QStringLiteral("/MediaBox \\[0 0 842(\\.0+)? 595(\\.0+)?\\]"));
    // Read as Latin-1, every byte maps to one character, so binary streams in the PDF cannot stop
    // the text search.
    QVERIFY(landscapeA4.match(QString::fromLatin1(pdf)).hasMatch());
}

void TestOutput::aFailedPdfKeepsTheOldFile()
{
    const QString out = m_dir.filePath(QStringLiteral("kept.pdf"));
    {
        QFile f(out);
        // A file with known content stands where an earlier PDF would be.
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("old");
    }
    QString message;
    // The PDF is aimed at a path under missing folders, so writing fails.
    QVERIFY(!report::writePdf(reportOf(twoCabinets()), m_dir.filePath(QStringLiteral("no/such/dir.pdf")), &message));
    QVERIFY(!message.isEmpty());
    QFile f(out);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The earlier file is still there, byte for byte.
    QCOMPARE(f.readAll(), QByteArray("old"));
}

void TestOutput::tableCellsOutOfToleranceAndWithAlarmsAreMarked()
{
    SummaryModel model;
    model.setReport(reportOf(twoCabinets()));
    // One row for each of cabinets 3 and 7.
    QCOMPARE(model.rowCount(), 2);
    // Finds a column by its header text, newlines included, and returns -1 when no header matches.
    auto columnOf = [&](const QString &title) {
        for (int k = 0; k < model.columnCount(); ++k)
            if (model.headerData(k, Qt::Horizontal).toString() == title)
                return k;
        return -1;
    };
    const int above = columnOf(QStringLiteral("Т выше,\nмин"));
    const int humidityAbove = columnOf(QStringLiteral("Вл. выше,\nмин"));
    const int heaterAlarm = columnOf(QStringLiteral("Авар.\nнагр."));
    const int sensorAlarm = columnOf(QStringLiteral("Авар.\nдатчик"));
    // Greater than zero: each title was found, and none of them is column 0.
    QVERIFY(above > 0 && humidityAbove > 0 && heaterAlarm > 0 && sensorAlarm > 0);

    auto mark = [&](int row, int column) {
        // MarkRole gives the mark as an int, which is turned back into report::Mark for
        // comparison.
        return report::Mark(model.index(row, column).data(SummaryModel::MarkRole).toInt());
    };
    QCOMPARE(mark(0, above), report::Mark::OutOfTolerance);
    // A marked cell also gets a background colour; the unmarked humidity cell below has none.
    QVERIFY(model.index(0, above).data(Qt::BackgroundRole).value<QColor>().isValid());
    QCOMPARE(model.index(0, above).data().toString(), "1.0");
    QCOMPARE(mark(0, humidityAbove), report::Mark::None);
    QVERIFY(!model.index(0, humidityAbove).data(Qt::BackgroundRole).isValid());
    QCOMPARE(mark(0, heaterAlarm), report::Mark::Alarm);
    // The heater alarm cell shows minutes and, in brackets, the episode count: 3 slots = 0.5 min
    // in 1 episode.
    QCOMPARE(model.index(0, heaterAlarm).data().toString(), "0.5 (1)");
    QCOMPARE(mark(0, sensorAlarm), report::Mark::None);
    // With no sensor alarm the cell is empty rather than 0.0.
    QCOMPARE(model.index(0, sensorAlarm).data().toString(), QString());
    QCOMPARE(model.index(0, 0).data(SummaryModel::CabinetRole).toInt(), 3);
    // This is a slot number, not a time: 10 for cabinet 3, and -1 for cabinet 7, which has nothing
    // out of tolerance.
    QCOMPARE(model.index(0, 0).data(SummaryModel::FirstOutOfToleranceSlotRole).toInt(), 10);
    QCOMPARE(model.index(1, 0).data(SummaryModel::FirstOutOfToleranceSlotRole).toInt(), -1);
    QCOMPARE(mark(1, above), report::Mark::None);
}

void TestOutput::aRoundedNegativeZeroHasNoSign_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("text");
    QTest::newRow("-0.04 with one decimal") << -0.04 << 1 << "0.0";
    QTest::newRow("-0.004 with two decimals") << -0.004 << 2 << "0.00";
    // -0.06 rounds to -0.1, a nonzero value, so the minus stays.
    QTest::newRow("-0.05 keeps its sign") << -0.06 << 1 << "-0.1";
    // 37.25 is exact with two decimals, and the point must survive a Russian default locale.
    QTest::newRow("a decimal point, never a comma") << 37.25 << 2 << "37.25";
}

void TestOutput::aRoundedNegativeZeroHasNoSign()
{
    QFETCH(double, value);
    QFETCH(int, decimals);
    QFETCH(QString, text);
    // A Russian default locale would write a decimal comma; fixed must still give the points in
    // the table.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    QCOMPARE(report::fixed(value, decimals), text);
    // Restores the C locale for later cases.
    QLocale::setDefault(QLocale::c());
}

void TestOutput::tolerancesAreSavedWithTheProgramsSettings()
{
    // init has cleared the settings, so load finds nothing and returns the defaults.
    QCOMPARE(Tolerances::load(), Tolerances());
    QCOMPARE(Tolerances().temperature, 0.3);
    QCOMPARE(Tolerances().humidity, 5.0);
    Tolerances t;
    t.temperature = 0.5;
    t.humidity = 3;
    t.save();
    // The saved values come back through load.
    QCOMPARE(Tolerances::load(), t);
    const QSettings settings(QStringLiteral("KIVO"), QStringLiteral("Incubator"));
    // The keys sit under report/ in the program's settings and are read here straight from
    // QSettings.
    QCOMPARE(settings.value("report/temperatureTolerance").toDouble(), 0.5);
    QCOMPARE(settings.value("report/humidityTolerance").toDouble(), 3.0);
}

void TestOutput::unusableSavedTolerancesFallBackToTheDefaults_data()
{
    QTest::addColumn<QVariant>("temperature");
    QTest::addColumn<QVariant>("humidity");
    QTest::addColumn<double>("t");
    QTest::addColumn<double>("h");
    // Text that is not a number is rejected.
    QTest::newRow("words") << QVariant("abc") << QVariant("много") << 0.3 << 5.0;
    // A tolerance must be above zero.
    QTest::newRow("zero and negative") << QVariant(0.0) << QVariant(-2.0) << 0.3 << 5.0;
    // Values far too wide fall back as well.
    QTest::newRow("absurdly wide") << QVariant(100.0) << QVariant(1000.0) << 0.3 << 5.0;
    // Each value is checked on its own: a usable 1.0 is kept beside an unusable humidity.
    QTest::newRow("one good, one bad") << QVariant(1.0) << QVariant("nan") << 1.0 << 5.0;
    // The string 0,5 is rejected while the string 7 is accepted, so strings are parsed with a
    // decimal point only.
    QTest::newRow("a decimal comma is not a number") << QVariant("0,5") << QVariant("7") << 0.3 << 7.0;
}

void TestOutput::unusableSavedTolerancesFallBackToTheDefaults()
{
    QFETCH(QVariant, temperature);
    QFETCH(QVariant, humidity);
    QFETCH(double, t);
    QFETCH(double, h);
    {
        QSettings settings(QStringLiteral("KIVO"), QStringLiteral("Incubator"));
        settings.setValue("report/temperatureTolerance", temperature);
        settings.setValue("report/humidityTolerance", humidity);
    }
    const Tolerances loaded = Tolerances::load();
    QCOMPARE(loaded.temperature, t);
    QCOMPARE(loaded.humidity, h);
}

void TestOutput::aReportIsLoadedOnlyFromAFileNamedByItsDate()
{
    DayFileBuilder f;
    // One record of cabinet 4 in slot 0 is enough for a loadable day.
    f.record(timeOfSlot(0), {steady(4)});
    const QString good = m_dir.filePath(QStringLiteral("09-03-05.INC"));
    const QString badName = m_dir.filePath(QStringLiteral("day.INC"));
    // The same bytes are saved under a name that is a date and under one that is not.
    QVERIFY(f.save(good) && f.save(badName));

    DayReport r;
    QString message;
    QVERIFY(report::loadReport(good, {}, &r, &message));
    QCOMPARE(message, QString());
    // The date text is built from the file name read as yy-mm-dd, with the weekday after it.
    QCOMPARE(r.fileName, "09-03-05.INC");
    QCOMPARE(r.dateText, QStringLiteral("5.03.2009 г., четверг"));
    QCOMPARE(r.cabinets.size(), 1);

    QVERIFY(!report::loadReport(badName, {}, &r, &message));
    QVERIFY(message.contains("day.INC"));
    // A date-shaped name with no file behind it fails with the open error message.
    QVERIFY(!report::loadReport(m_dir.filePath(QStringLiteral("09-03-06.INC")), {}, &r, &message));
    QCOMPARE(message, QStringLiteral("Ошибка при открытии файла!"));

    // A record cut short at the end is skipped and reported.
    QFile cut(good);
    QVERIFY(cut.open(QIODevice::Append));
    // A few bytes appended after the last whole record form a record cut off at the end.
    cut.write(QByteArray("\x00\x00\x02\x04", 4));
    cut.close();
    // Loading still succeeds; the partial record is counted in damagedRecords, and the message
    // says how many records were skipped.
    QVERIFY(report::loadReport(good, {}, &r, &message));
    QCOMPARE(r.damagedRecords, 1);
    QVERIFY(message.contains(QStringLiteral("пропущено записей: 1")));
}

QTEST_MAIN(TestOutput)
#include "test_output.moc"
