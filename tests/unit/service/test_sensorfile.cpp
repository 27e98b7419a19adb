/*
 * Checks the sensor parameter text file: a save writes rows 12 down to 0 of a sixteen-row list,
 * each followed by a tab, and a load puts the fields back into those rows, leaving rows 13 to 15
 * alone. The parsing itself is tested through sensorfile::apply, which takes only the text and the
 * rows and returns the new rows with the indices of empty fields and the count of fields past row
 * 0. Load and save are tested on a real file in a fresh temporary folder, with a ScriptedOperator
 * collecting what the operator would be told.
 */
#include <QTemporaryDir>
#include <QtTest>

#include "link/operatorui.h"
#include "service/sensorfile.h"

// "В файл" and "Из файла": the parameter text file.
class TestSensorFile : public QObject
{
    Q_OBJECT
private slots:
    // QtTest calls init before every test function, so each one starts from the sixteen rows "r0"
    // to "r15" and an empty temporary folder; the previous folder is deleted when the unique_ptr
    // is replaced.
    void init();
    void theFileHoldsRowsTwelveToZeroEachFollowedByATab();
    void savingThenLoadingRestoresRowsZeroToTwelveAndLeavesTheRest();
    void loading_data();
    void loading();
    void skippedFieldsAreToldToTheOperator();
    void aMissingFileLeavesTheRowsAndIsReported();
    void aRowTheFileCannotHoldStopsTheSave_data();
    void aRowTheFileCannotHoldStopsTheSave();
    void aFileThatCannotBeWrittenIsReported();

private:
    // The list passed to save and load; it has sixteen entries, more than the file holds, so rows
    // 13 to 15 show what the file leaves untouched.
    QStringList rows;
    std::unique_ptr<QTemporaryDir> dir;
    // Every test uses the same file name inside its own folder.
    QString path() const { return dir->filePath("dat.txt"); }
};

namespace {

// Returns "<missing>" when the file cannot be opened, so a comparison against expected contents
// fails visibly instead of matching an empty file.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Puts a prepared file in place before a load, or before a save that must leave it unchanged.
void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

}  // namespace

void TestSensorFile::init()
{
    rows.clear();
    for (int row = 0; row < 16; ++row)
        rows << QStringLiteral("r%1").arg(row);
    dir = std::make_unique<QTemporaryDir>();
}

void TestSensorFile::theFileHoldsRowsTwelveToZeroEachFollowedByATab()
{
    // Three rows get values of their own: a number, a formatted float with a decimal comma, and
    // Cyrillic text, each expected in the file exactly as given.
    rows[0] = "63";
    rows[12] = "1,500000e+00";
    rows[5] = "на";
    ScriptedOperator ui;
    QVERIFY(sensorfile::save(path(), rows, ui));
    // A save that succeeds tells the operator nothing.
    QVERIFY(ui.messages.isEmpty());
    // Code page 1251: "на" is 0xED 0xE0. No line break at the end.
    QCOMPARE(readAll(path()), QByteArray("1,500000e+00\tr11\tr10\tr9\tr8\tr7\tr6\t\xED\xE0\tr4\tr3\tr2\tr1\t63\t"));
}

void TestSensorFile::savingThenLoadingRestoresRowsZeroToTwelveAndLeavesTheRest()
{
    ScriptedOperator ui;
    const QStringList saved = rows;
    QVERIFY(sensorfile::save(path(), rows, ui));
    // Every row is changed after the save, so any row the load does not set keeps its "-changed"
    // suffix.
    for (QString &r : rows)
        r += "-changed";
    const QStringList changed = rows;

    QVERIFY(sensorfile::load(path(), rows, ui));

    // Rows 0 to 12 come back as saved; rows 13 to 15, which the file never held, keep their
    // changed values.
    QCOMPARE(rows.mid(0, 13), saved.mid(0, 13));
    QCOMPARE(rows.mid(13), changed.mid(13));
    QVERIFY(ui.messages.isEmpty());
}

void TestSensorFile::loading_data()
{
    // Each case gives the file text, the expected rows 0 to 15 after apply, the rows whose field
    // was empty and the count of fields past row 0.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("rowsZeroToFifteen");
    QTest::addColumn<QList<int>>("emptyRows");
    QTest::addColumn<int>("extraFields");

    const QStringList untouched = {"r0", "r1", "r2", "r3", "r4", "r5", "r6", "r7", "r8", "r9", "r10", "r11", "r12",
                                   "r13", "r14", "r15"};
    // Builds an expected row list from the untouched one with a few rows replaced.
    auto with = [&](std::initializer_list<std::pair<int, QString>> changes) {
        QStringList r = untouched;
        for (const auto &[row, text] : changes)
            r[row] = text;
        return r;
    };
    // Field i of the file goes to row 12 - i, so the first three fields land in rows 12, 11 and 10
    // and the other rows keep their values.
    QTest::newRow("three fields go to rows 12, 11, 10")
        << "a\tb\tc\t" << with({{12, "a"}, {11, "b"}, {10, "c"}}) << QList<int>{} << 0;
    QTest::newRow("a last field closed by a line break")
        << "a\tb\tc\r\n" << with({{12, "a"}, {11, "b"}, {10, "c"}}) << QList<int>{} << 0;
    QTest::newRow("a last field closed by a lone LF") << "a\tbc\n" << with({{12, "a"}, {11, "bc"}}) << QList<int>{}
                                                     << 0;
    // Without a closing tab or line break, the last field is taken whole ("b" here), with no final
    // character dropped.
    QTest::newRow("a short last field without a line break keeps every character")
        << "a\tb" << with({{12, "a"}, {11, "b"}}) << QList<int>{} << 0;
    // A CR LF after the last tab does not make an empty field, so row 11 is neither changed nor
    // listed as empty.
    QTest::newRow("a line break alone after the last tab is no field")
        << "a\t\r\n" << with({{12, "a"}}) << QList<int>{} << 0;
    // An empty field still uses up its place: "c" is the third field and lands in row 10, while
    // row 11 keeps "r11" and is reported as empty.
    QTest::newRow("an empty field keeps its row and the rest keep their places")
        << "a\t\tc\t" << with({{12, "a"}, {10, "c"}}) << QList<int>{11} << 0;
    // A field holding only a blank counts as empty, so row 12 keeps "r12" and is listed.
    QTest::newRow("a field of blanks counts as empty") << " \tb\t" << with({{11, "b"}}) << QList<int>{12} << 0;
    // Fields 0 to 12 fill rows 12 down to 0, so "0" lands in row 0; the two fields after it have
    // no row and are only counted.
    QTest::newRow("fifteen fields: two beyond row 0 are skipped")
        << "12\t11\t10\t9\t8\t7\t6\t5\t4\t3\t2\t1\t0\textra1\textra2\t"
        << QStringList{"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "r13", "r14", "r15"}
        << QList<int>{} << 2;
    QTest::newRow("an empty file changes nothing") << "" << untouched << QList<int>{} << 0;
}

void TestSensorFile::loading()
{
    QFETCH(QString, text);
    QFETCH(QStringList, rowsZeroToFifteen);
    QFETCH(QList<int>, emptyRows);
    QFETCH(int, extraFields);

    // apply works on the text alone, with no file and no operator, and returns the new rows
    // together with what it skipped.
    const sensorfile::Loaded loaded = sensorfile::apply(text, rows);

    QCOMPARE(loaded.rows, rowsZeroToFifteen);
    QCOMPARE(loaded.emptyRows, emptyRows);
    QCOMPARE(loaded.extraFields, extraFields);
}

void TestSensorFile::skippedFieldsAreToldToTheOperator()
{
    // Fields 1 and 3 are empty, so rows 11 and 9 stay as they were. Fields 4 to 12 fill rows 8 to
    // 0, so "13" lands in row 0, and "14" is the one extra field.
    writeAll(path(), "a\t\tc\t\t5\t6\t7\t8\t9\t10\t11\t12\t13\t14\t");
    ScriptedOperator ui;

    QVERIFY(sensorfile::load(path(), rows, ui));

    QCOMPARE(rows.size(), 16);
    QCOMPARE(rows[12], "a");
    QCOMPARE(rows[11], "r11");
    QCOMPARE(rows[10], "c");
    QCOMPARE(rows[9], "r9");
    QCOMPARE(rows[0], "13");
    // The message names skipped rows by their display names, not their indices: row 11 shows as
    // «6» and row 9 as «4». Both kinds of skip go into one message on two lines.
    QCOMPARE(ui.messages, QStringList{"Пустые поля файла пропущены, строки «6», «4» не изменены.\n"
                                      "Лишние поля файла пропущены: 1."});
}

void TestSensorFile::aMissingFileLeavesTheRowsAndIsReported()
{
    ScriptedOperator ui;
    const QStringList before = rows;
    // load returns false and changes no row when the file cannot be opened; the message gives the
    // path with native separators.
    QVERIFY(!sensorfile::load(path(), rows, ui));
    QCOMPARE(rows, before);
    QCOMPARE(ui.messages, QStringList{"Не удалось открыть файл " + QDir::toNativeSeparators(path())});
}

void TestSensorFile::aRowTheFileCannotHoldStopsTheSave_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("name");
    // Each case puts a value the file cannot hold into one row; name is how the message shows that
    // row, e.g. row 12 as «7» and row 0 as «Номер».
    QTest::newRow("a tab inside a value") << 3 << "1\t2" << "hum_k_ADC";
    QTest::newRow("a line break inside a value") << 12 << "1\n2" << "7";
    QTest::newRow("a character outside code page 1251") << 0 << "中" << "Номер";
}

void TestSensorFile::aRowTheFileCannotHoldStopsTheSave()
{
    QFETCH(int, row);
    QFETCH(QString, text);
    QFETCH(QString, name);
    // An older file is in place first, so the test can show that a refused save leaves it byte for
    // byte.
    writeAll(path(), "earlier\t");
    rows[row] = text;
    ScriptedOperator ui;

    QVERIFY(!sensorfile::save(path(), rows, ui));

    QCOMPARE(readAll(path()), QByteArray("earlier\t"));
    // The whole save is refused, with one message naming the row.
    QCOMPARE(ui.messages, QStringList{"Значение в строке «" + name + "» нельзя записать в файл."});
}

void TestSensorFile::aFileThatCannotBeWrittenIsReported()
{
    // The parent folder does not exist, so opening the file for writing fails.
    const QString missingFolder = dir->filePath("no-such-folder/dat.txt");
    ScriptedOperator ui;
    QVERIFY(!sensorfile::save(missingFolder, rows, ui));
    // The file and the reason.
    QCOMPARE(ui.messages.size(), 1);
    // The message starts with the native path and ": "; the reason after it comes from the file
    // layer, and the test does not pin it down.
    QVERIFY2(ui.messages[0].startsWith("Не удалось записать файл " + QDir::toNativeSeparators(missingFolder) + ": "),
             qPrintable(ui.messages[0]));
    // A failed save creates no file.
    QVERIFY(!QFile::exists(missingFolder));
}

// These tests need no QApplication, only the test runner.
QTEST_APPLESS_MAIN(TestSensorFile)
#include "test_sensorfile.moc"
