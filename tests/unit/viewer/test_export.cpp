/*
 * Checks the export of one cabinet's day from a day file to CSV, in a plain and an Excel dialect,
 * and to a PNG chart. initTestCase writes one day file with DayFileBuilder, shared by every test:
 * cabinet 3 has a few hand-picked records, cabinet 4 is empty and cabinet 5 has two thousand
 * slots. The tests then call statexport::exportCsv and exportPng and check the output bytes, the
 * parsed Excel table, the pixels, or that a failure leaves a message and no file.
 */
#include <QtTest>

#include "dayfilebuilder.h"
#include "support/strictcsv.h"
#include "viewer/statexport.h"

#include <QImage>

// A cabinet-day as CSV and as a picture.
class TestExport : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void csvHasOneLinePerSlotWithAnyValue();
    void theExcelDialectHoldsTheSameDayAsThePlainOne_data();
    void theExcelDialectHoldsTheSameDayAsThePlainOne();
    void failuresLeaveNoOutputBehind_data();
    void failuresLeaveNoOutputBehind();
    void aDamagedFileExportsWithAWarning();
    void thePictureHasTheAskedSizeAndTheChartColours();
    void pictureSizesOutsideTheLimitsAreRefused_data();
    void pictureSizesOutsideTheLimitsAreRefused();

private:
    QTemporaryDir m_dir;
    QString m_day;
};

void TestExport::initTestCase()
{
    QVERIFY(m_dir.isValid());
    DayFileBuilder f;
    // Cabinet 3 at midnight: 37.125 in the CSV is tSum 74.25 over tCount 2, and 54.5 is hSum over
    // hCount 1.
    f.record(0, 0, 0, {{.cabinet = 3, .tCount = 2, .tSet = 37.5f, .tSum = 74.25f, .hCount = 1, .hSet = 55.0f,
                        .hSum = 54.5f, .alarms = 0x0001, .states = 0x0240},
                       {.cabinet = 4}});
    // Only an alarm word: the values are all "no data".
    f.record(13, 45, 58, {{.cabinet = 3, .tCount = 0, .tSet = 0, .tSum = 0, .hCount = 0, .hSet = 0, .hSum = 0,
                           .alarms = 0x0400, .states = 0}});
    // A reading without set points.
    f.record(23, 59, 50, {{.cabinet = 3, .tCount = 1, .tSet = 0, .tSum = 36.6f, .hCount = 0, .hSet = 100.0f,
                           .hSum = 0, .alarms = 0, .states = 0xABCD}});
    // Nothing at all in this slot: no line.
    f.record(12, 0, 0, {{.cabinet = 3, .tCount = 0, .tSet = 0, .tSum = 0, .hCount = 0, .hSet = 0, .hSum = 0}});
    // The time word holds the hours from bit 11 up, the minutes in bits 5 to 10 and half the
    // seconds in the low bits: slot 1000 is 2 h, 46 min, 40 s, so (2 << 11) | (46 << 5) | 20.
    for (int slot = 1000; slot < 3000; ++slot)
        f.record(quint16((slot / 360) << 11 | (slot % 360 / 6) << 5 | (slot % 6 * 5)),
                 {{.cabinet = 5, .tSum = 37.0f + (slot % 7) * 0.1f, .alarms = quint16(slot % 500 < 20 ? 0x0400 : 0),
                   .states = 0x0008}});
    // The name reads as year, month, day: the Excel export turns it into the date 05.03.2009.
    m_day = m_dir.filePath(QStringLiteral("09-03-05.INC"));
    QVERIFY(f.save(m_day));
}

void TestExport::csvHasOneLinePerSlotWithAnyValue()
{
    const QString out = m_dir.filePath(QStringLiteral("day3.csv"));
    // Set beforehand so the test can see that a successful export empties the message.
    QString message = QStringLiteral("stale");
    QVERIFY(statexport::exportCsv(m_day, 3, out, &message));
    QVERIFY(message.isEmpty());
    QFile f(out);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // A header, then one line per slot of cabinet 3 that has any value; the 12:00:00 record, all
    // zeros, gives no line.
    QCOMPARE(f.readAll(), QByteArray("time,t_set,t_meas,h_set,h_meas,alarms,states\n"
                                     "00:00:00,37.500,37.125,55.000,54.500,0x0001,0x0240\n"
                                     "13:45:50,,,,,0x0400,0x0000\n"
                                     "23:59:50,,36.600,,,0x0000,0xABCD\n"));
}

void TestExport::theExcelDialectHoldsTheSameDayAsThePlainOne_data()
{
    QTest::addColumn<int>("cabinet");
    QTest::newRow("set points, readings, unnamed state bits") << 3;
    QTest::newRow("two thousand slots with alarms") << 5;
}

// The Excel file read as Excel reads it (';', decimal comma) gives back every
// value of the plain file: the same slots, numbers and alarm and state bits.
void TestExport::theExcelDialectHoldsTheSameDayAsThePlainOne()
{
    QFETCH(int, cabinet);
    const QString plainPath = m_dir.filePath(QStringLiteral("plain.csv"));
    const QString excelPath = m_dir.filePath(QStringLiteral("excel.csv"));
    QString message;
    QVERIFY(statexport::exportCsv(m_day, cabinet, plainPath, &message));
    QVERIFY(statexport::exportCsv(m_day, cabinet, excelPath, &message, csv::Dialect::Excel));
    QFile plainFile(plainPath), excelFile(excelPath);
    QVERIFY(plainFile.open(QIODevice::ReadOnly) && excelFile.open(QIODevice::ReadOnly));
    // The plain file ends with a newline, so the split leaves an empty last element; it is
    // removed, and so is the header.
    QList<QByteArray> plain = plainFile.readAll().split('\n');
    QCOMPARE(plain.takeLast(), QByteArray());
    plain.removeFirst();
    const strictcsv::Table excel = strictcsv::readExcel(excelFile.readAll());
    QVERIFY2(excel.error.isEmpty(), qPrintable(excel.error));

    // Time, four values, eleven named bits of the alarm word, eleven of the state word, and the
    // rest of each word: the header at index 15 is the last alarm bit and at 16 the first state
    // bit.
    QCOMPARE(excel.header.size(), 5 + 11 + 11 + 2);
    QCOMPARE(excel.header[0], QStringLiteral("Дата и время"));
    QCOMPARE(excel.header[1 + 4 + 10], QStringLiteral("Авария датчика"));
    QCOMPARE(excel.header[1 + 4 + 11], QStringLiteral("Дверь открыта"));
    QCOMPARE(excel.rows.size(), plain.size());
    for (qsizetype r = 0; r < plain.size(); ++r) {
        const QList<QByteArray> p = plain[r].split(',');
        const QStringList &e = excel.rows[r];
        // The Excel time column carries the date from the file name ahead of the plain time.
        QCOMPARE(e[0], QStringLiteral("05.03.2009 ") + QString::fromLatin1(p[0]));
        for (int i = 1; i <= 4; ++i) {
            // An empty plain field must stay empty in Excel rather than become a zero.
            if (p[i].isEmpty()) {
                QCOMPARE(e[i], QString());
                continue;
            }
            const std::optional<double> v = strictcsv::russianNumber(e[i]);
            QVERIFY2(v, qPrintable(e[i]));
            QCOMPARE(*v, p[i].toDouble());
        }
        // Each word is its named bits (0 or 1) plus the rest of it.
        for (int w = 0; w < 2; ++w) {
            const int first = 5 + w * 11;
            unsigned word = 0;
            for (int bit = 0; bit < 11; ++bit) {
                const QString &cell = e[first + bit];
                QVERIFY2(cell == "0" || cell == "1", qPrintable(cell));
                word |= unsigned(cell == "1") << bit;
            }
            // The rest column holds the bits above the eleven named ones as a number: states
            // 0xABCD give bits 0x3CD in the cells and 43008 (0xA800) as the rest.
            const std::optional<double> rest = strictcsv::russianNumber(e[5 + 22 + w]);
            QVERIFY(rest);
            word += unsigned(*rest);
            QCOMPARE(word, p[5 + w].mid(2).toUInt(nullptr, 16));
        }
    }
}

void TestExport::failuresLeaveNoOutputBehind_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("cabinet");
    QTest::addColumn<QString>("messagePart");
    QTest::newRow("a cabinet not in the file") << QStringLiteral("09-03-05.INC") << 7 << QStringLiteral("7");
    QTest::newRow("cabinet 0") << QStringLiteral("09-03-05.INC") << 0 << QStringLiteral("0");
    QTest::newRow("a missing file") << QStringLiteral("09-03-06.INC") << 3 << QStringLiteral("Ошибка при открытии файла!");
    // The row's file name has no date in it, so it is made by copying the day file; the copy fails
    // when an earlier run left it in place, which is why an existing file also passes.
    QTest::newRow("a name without a date") << QStringLiteral("day.INC") << 3 << QStringLiteral("day.INC");
}

void TestExport::failuresLeaveNoOutputBehind()
{
    QFETCH(QString, file);
    QFETCH(int, cabinet);
    QFETCH(QString, messagePart);
    if (file == QStringLiteral("day.INC"))
        QVERIFY(QFile::copy(m_day, m_dir.filePath(file)) || QFile::exists(m_dir.filePath(file)));
    const QString csv = m_dir.filePath(QStringLiteral("failed.csv"));
    const QString png = m_dir.filePath(QStringLiteral("failed.png"));
    QString message;
    // The CSV and the PNG export must both refuse and both name the same cause, the cabinet number
    // or the file.
    QVERIFY(!statexport::exportCsv(m_dir.filePath(file), cabinet, csv, &message));
    QVERIFY2(message.contains(messagePart), qPrintable(message));
    message.clear();
    QVERIFY(!statexport::exportPng(m_dir.filePath(file), cabinet, png, QSize(800, 600), &message));
    QVERIFY2(message.contains(messagePart), qPrintable(message));
    // Neither refused export leaves a file behind, not even an empty one.
    QVERIFY(!QFile::exists(csv));
    QVERIFY(!QFile::exists(png));
}

void TestExport::aDamagedFileExportsWithAWarning()
{
    QFile in(m_day);
    QVERIFY(in.open(QIODevice::ReadOnly));
    QByteArray bytes = in.readAll();
    // Cutting five bytes off the end damages the last record; the name keeps a date so the file is
    // still accepted.
    bytes.chop(5);
    const QString damaged = m_dir.filePath(QStringLiteral("09-03-07.INC"));
    QFile out(damaged);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(bytes);
    out.close();
    QString message;
    QVERIFY(statexport::exportCsv(damaged, 3, m_dir.filePath(QStringLiteral("damaged.csv")), &message));
    // The export still succeeds, and the message counts the one skipped record.
    QCOMPARE(message, QStringLiteral("Файл повреждён: пропущено записей: 1"));
}

void TestExport::thePictureHasTheAskedSizeAndTheChartColours()
{
    const QString out = m_dir.filePath(QStringLiteral("day5.png"));
    QString message;
    QVERIFY2(statexport::exportPng(m_day, 5, out, QSize(1200, 700), &message), qPrintable(message));
    const QImage img(out);
    QCOMPARE(img.size(), QSize(1200, 700));
    QSet<QRgb> colours;
    // Every pixel is collected, so a colour that is drawn only as a thin line is still found.
    for (int y = 0; y < img.height(); y += 1)
        for (int x = 0; x < img.width(); x += 1)
            colours.insert(img.pixel(x, y));
    // Each listed colour has to appear somewhere in the picture.
    for (QRgb c : {0xFF0000FFu, 0xFF000080u, 0xFFFFD0D0u, 0xFFFF0000u, 0xFFC0C0C0u})
        QVERIFY2(colours.contains(c), qPrintable(QString::number(c, 16)));
}

void TestExport::pictureSizesOutsideTheLimitsAreRefused_data()
{
    QTest::addColumn<QSize>("size");
    // One side at a time goes out of range, and a negative size as well.
    QTest::newRow("too narrow") << QSize(100, 900);
    QTest::newRow("too low") << QSize(1600, 100);
    QTest::newRow("too large") << QSize(100000, 900);
    QTest::newRow("negative") << QSize(-5, -5);
}

void TestExport::pictureSizesOutsideTheLimitsAreRefused()
{
    QFETCH(QSize, size);
    const QString out = m_dir.filePath(QStringLiteral("odd.png"));
    QString message;
    // A size outside the limits is refused with a message before any file is written.
    QVERIFY(!statexport::exportPng(m_day, 5, out, size, &message));
    QVERIFY(!message.isEmpty());
    QVERIFY(!QFile::exists(out));
}

QTEST_MAIN(TestExport)
#include "test_export.moc"
