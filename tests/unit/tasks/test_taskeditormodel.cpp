/*
 * Checks TaskEditorModel and writeTaskFileFromFolder against files in a fresh data folder:
 * profiles.txt holds the profile library, bus.txt the cabinet list, N.txt the task of cabinet N,
 * and rule.bin the task file built from them. The model's load reads the library and the list and
 * returns a text of problems. showCabinet saves the task shown before and shows cabinet N's file.
 * saveAtExit writes the library and the list back. Input that cannot be read is reported and then
 * either copied aside as .bad or left untouched, and a failed build never changes an existing
 * rule.bin.
 */
#include <QtTest>

#include "linetext.h"
#include "tasks/taskeditormodel.h"

namespace {

// "<missing>" makes a comparison fail visibly when a file is absent.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// qFatal ends the whole run, so no test goes on without its input file.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write the fixture %s", qPrintable(path));
}

// A library with a profile header and one stage, its temperature written with a point.
const QByteArray broilerLines = cp(QStringLiteral("Бройлер - 21 д. 00 час.\r\n  21 д. 00 час., \t37.6°C 55%\r\n"));
// A cabinet task: a header line with start and end times, then one stage with set points, start
// and end.
const QString broilerTask = QStringLiteral("Бройлер - 02 д. 00 час., \t11.07.2008 10:00 \t13.07.2008 10:00\r\n"
                                           "  02 д. 00 час., \t37.5°C 55%, \t11.07.2008 10:00 \t13.07.2008 10:00\r\n");
// The stage line of broilerTask on its own, which parses as a task by itself.
const QString stageOfNine = QStringLiteral("  02 д. 00 час., \t37.5°C 55%, \t11.07.2008 10:00 \t13.07.2008 10:00\r\n");

}  // namespace

class TestTaskEditorModel : public QObject
{
    Q_OBJECT
private slots:
    void init();

    void theFilesAreReadAndWrittenBackAsTheyWere();
    void missingFilesAreAnEmptyStartAndCreatedAtExit();
    void badLinesOfTheCabinetListAreSkippedAndTheFileKeptAside();
    void aLibraryThatCouldNotBeReadIsKeptAside();
    void aLibraryLineThatDoesNotParseLeavesTheFileAlone();
    void switchingCabinetsSavesTheShownTask();
    void anUnreadableTaskIsToldAndLeftAloneUntilReplaced_data();
    void anUnreadableTaskIsToldAndLeftAloneUntilReplaced();
    void utf8TwinsReadAsTheirCodePageOriginals_data();
    void utf8TwinsReadAsTheirCodePageOriginals();
    void theFolderAloneBuildsNothingWithoutEveryInput_data();
    void theFolderAloneBuildsNothingWithoutEveryInput();
    void theEditorBuildsNothingFromSetPointsOutOfBounds();
    void aTaskThatCouldNotBeSavedStaysInMemory();
    void deletingACabinetRemovesItsTaskFile();
    void theTaskFileIsBuiltFromTheTabsInTheirOrder();
    void aTaskFileThatCannotBeWrittenIsReported();
    void theFolderAloneGivesTheSameTaskFile();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString data() const { return m_dir->filePath("data"); }
    QString path(const QString &name) const { return QDir(data()).filePath(name); }
};

// Runs before every test, so each one starts from an empty data folder inside a new temporary
// directory.
void TestTaskEditorModel::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(QDir(m_dir->path()).mkdir("data"));
}

void TestTaskEditorModel::theFilesAreReadAndWrittenBackAsTheyWere()
{
    writeFile(path("profiles.txt"), broilerLines);
    // Mixed LF and CR LF endings with a blank line between the entries.
    writeFile(path("bus.txt"), "5\n\n2\r\n");
    TaskEditorModel model{TaskDataFolder(data())};
    // An empty text from load means nothing was wrong.
    QCOMPARE(model.load(), QString());
    // The blank line is skipped and the file's order is kept.
    QCOMPARE(model.loadedTabs(), (QList<int>{5, 2}));
    QVERIFY(model.cabinets.present(2));
    QCOMPARE(model.prf.size(), 2);
    // saveAtExit takes the tabs to write to bus.txt and returns an empty result on success.
    QVERIFY(model.saveAtExit(model.loadedTabs()).isEmpty());
    // The library comes back byte for byte; the cabinet list is rewritten with CR LF endings and
    // without the blank line.
    QCOMPARE(readAll(path("profiles.txt")), broilerLines);
    QCOMPARE(readAll(path("bus.txt")), QByteArray("5\r\n2\r\n"));
}

void TestTaskEditorModel::missingFilesAreAnEmptyStartAndCreatedAtExit()
{
    // With no files at all, load reports nothing and starts with an empty library and an empty
    // list.
    TaskEditorModel model{TaskDataFolder(data())};
    QCOMPARE(model.load(), QString());
    QVERIFY(model.prf.isEmpty());
    QVERIFY(model.loadedTabs().isEmpty());
    model.prf = cpLines({"Утка - 00 д. 00 час."});
    QVERIFY(model.saveAtExit({3}).isEmpty());
    QCOMPARE(readAll(path("profiles.txt")), cp(QStringLiteral("Утка - 00 д. 00 час.\r\n")));
    // bus.txt is written from the list passed to saveAtExit, not from what was loaded.
    QCOMPARE(readAll(path("bus.txt")), QByteArray("3\r\n"));
}

void TestTaskEditorModel::badLinesOfTheCabinetListAreSkippedAndTheFileKeptAside()
{
    // The word, 70 and 0 are refused, and the second 5 repeats the first.
    const QByteArray original = "1\r\nшкаф\r\n70\r\n0\r\n5\r\n5\r\n";
    writeFile(path("bus.txt"), original);
    writeFile(path("profiles.txt"), broilerLines);
    TaskEditorModel model{TaskDataFolder(data())};
    const QString told = model.load();
    // The refused numbers are named in the message; the duplicate is dropped without a word.
    QVERIFY2(told.contains("«70»") && told.contains("«0»") && !told.contains("«5»"), qPrintable(told));
    QCOMPARE(model.loadedTabs(), (QList<int>{1, 5}));
    QVERIFY(model.saveAtExit(model.loadedTabs()).isEmpty());
    QCOMPARE(readAll(path("bus.txt")), QByteArray("1\r\n5\r\n"));
    // Because lines were dropped, saving rewrites bus.txt and keeps the original beside it as
    // bus.txt.bad.
    QCOMPARE(readAll(path("bus.txt.bad")), original);
}

void TestTaskEditorModel::aLibraryThatCouldNotBeReadIsKeptAside()
{
    // One byte over MaxLibraryFileBytes, so load refuses the file, names it, and starts with an
    // empty library.
    const QByteArray huge(MaxLibraryFileBytes + 1, 'x');
    writeFile(path("profiles.txt"), huge);
    writeFile(path("profiles.txt.bad"), "an older copy");
    writeFile(path("bus.txt"), "");
    TaskEditorModel model{TaskDataFolder(data())};
    QVERIFY(model.load().contains("profiles.txt"));
    QVERIFY(model.prf.isEmpty());
    model.prf = cpLines({"Утка - 00 д. 00 час."});
    QVERIFY(model.saveAtExit({}).isEmpty());
    QCOMPARE(readAll(path("profiles.txt.bad")), QByteArray("an older copy"));
    // The existing profiles.txt.bad is not overwritten; the refused file goes to profiles.txt.bad2
    // before profiles.txt is replaced by the new library.
    QCOMPARE(readAll(path("profiles.txt.bad2")), huge);
    QCOMPARE(readAll(path("profiles.txt")), cp(QStringLiteral("Утка - 00 д. 00 час.\r\n")));
}

void TestTaskEditorModel::aLibraryLineThatDoesNotParseLeavesTheFileAlone()
{
    // A decimal comma: the temperature and humidity would come back as zeros.
    const QByteArray original = cp(QStringLiteral("Бройлер - 21 д. 00 час.\r\n  21 д. 00 час., \t37,6°C 55%\r\n"));
    writeFile(path("profiles.txt"), original);
    writeFile(path("bus.txt"), "");
    TaskEditorModel model{TaskDataFolder(data())};
    const QString told = model.load();
    // The message names both the file and the text that could not be read.
    QVERIFY2(told.contains("profiles.txt") && told.contains(QStringLiteral("37,6")), qPrintable(told));
    QVERIFY(model.prf.isEmpty());
    QVERIFY(model.saveAtExit({}).isEmpty());
    // Unlike the oversized library, this one is neither rewritten nor copied aside at exit, even
    // though the library in memory is empty.
    QCOMPARE(readAll(path("profiles.txt")), original);
    QVERIFY(!QFile::exists(path("profiles.txt.bad")));
}

void TestTaskEditorModel::switchingCabinetsSavesTheShownTask()
{
    writeFile(path("2.txt"), cp(broilerTask));
    TaskEditorModel model{TaskDataFolder(data())};
    model.load();
    QString error;
    // Showing a cabinet that has no file succeeds with an empty task.
    QVERIFY(model.showCabinet(1, &error));
    QVERIFY(model.rule.isEmpty());
    model.rule = {"one"};
    // Switching to cabinet 2 first saves the shown task to 1.txt, with CR LF after each line, and
    // then loads 2.txt.
    QVERIFY(model.showCabinet(2, &error));
    QCOMPARE(readAll(path("1.txt")), QByteArray("one\r\n"));
    // The loaded task holds the file's lines without their CR LF endings.
    QCOMPARE(textLines(model.rule), broilerTask.trimmed().split(QStringLiteral("\r\n")));
    QCOMPARE(model.CurrentCabinet, 2);
}

void TestTaskEditorModel::anUnreadableTaskIsToldAndLeftAloneUntilReplaced_data()
{
    QTest::addColumn<QByteArray>("content");
    // One byte over MaxCabinetTaskFileBytes.
    QTest::newRow("too large to be a task") << QByteArray(MaxCabinetTaskFileBytes + 1, ' ');
    QTest::newRow("a temperature with a decimal comma")
        << cp(QStringLiteral("Бройлер - 02 д. 00 час., \t11.07.2008 10:00 \t13.07.2008 10:00\r\n"
                             "  02 д. 00 час., \t37,5°C 55%, \t11.07.2008 10:00 \t13.07.2008 10:00\r\n"));
    // Unlike the broilerTask header, this header has no start and end times.
    QTest::newRow("a header without its start") << cp(QStringLiteral("Бройлер - 02 д. 00 час.\r\n"));
    QTest::newRow("UTF-8 with a character code page 1251 lacks")
        << (QStringLiteral("Бройлер€ - 02 д. 00 час., \t11.07.2008 10:00 \t13.07.2008 10:00\r\n").toUtf8()
                .replace("€", "\xE2\x9C\x93"));
}

void TestTaskEditorModel::anUnreadableTaskIsToldAndLeftAloneUntilReplaced()
{
    QFETCH(QByteArray, content);
    writeFile(path("4.txt"), content);
    TaskEditorModel model{TaskDataFolder(data())};
    model.load();
    QString error;
    // Every case fails the same way: false, an error naming 4.txt, and an empty shown task.
    QVERIFY(!model.showCabinet(4, &error));
    QVERIFY2(error.contains("4.txt"), qPrintable(error));
    QVERIFY(model.rule.isEmpty());
    // Switching away saves nothing over it, and does not rename it.
    QVERIFY(model.showCabinet(5, &error));
    QCOMPARE(readAll(path("4.txt")), content);
    QVERIFY(!QFile::exists(path("4.txt.bad")));
    // A new task for the cabinet keeps the old file beside it.
    model.showCabinet(4, &error);
    // chopped(2) removes the CR LF, since the save adds its own line endings.
    model.rule = cpLines({stageOfNine.chopped(2)});
    QVERIFY(model.saveShownTask(&error));
    // Only an explicit save of a new task moves the unreadable file aside to 4.txt.bad.
    QCOMPARE(readAll(path("4.txt.bad")), content);
    QCOMPARE(readAll(path("4.txt")), cp(stageOfNine));
}

void TestTaskEditorModel::utf8TwinsReadAsTheirCodePageOriginals_data()
{
    QTest::addColumn<QByteArray>("prefix");
    // Each case prefixes the UTF-8 files either with nothing or with a byte-order mark.
    QTest::newRow("UTF-8 without a byte-order mark") << QByteArray();
    QTest::newRow("UTF-8 with a byte-order mark") << QByteArray("\xEF\xBB\xBF");
}

void TestTaskEditorModel::utf8TwinsReadAsTheirCodePageOriginals()
{
    QFETCH(QByteArray, prefix);
    const QString library = QString::fromUtf8("Бройлер - 02 д. 00 час.\r\n  02 д. 00 час., \t37.5°C 55%\r\n");
    // The original, in code page 1251, and the task file built from it.
    writeFile(path("bus.txt"), "9\r\n");
    writeFile(path("profiles.txt"), cp(library));
    writeFile(path("9.txt"), cp(broilerTask));
    QString error;
    QStringList notes;
    // The rule.bin built from the original files serves as the reference.
    QVERIFY2(writeTaskFileFromFolder(TaskDataFolder(data()), &notes, &error), qPrintable(error));
    const QByteArray original = readAll(path("rule.bin"));
    // 66 bytes for one cabinet with one stage.
    QCOMPARE(original.size(), 66);

    // Its twin as a modern editor saves it.
    writeFile(path("profiles.txt"), prefix + library.toUtf8());
    writeFile(path("9.txt"), prefix + broilerTask.toUtf8());
    // Removed so the comparison below can pass only if the second build wrote the file.
    QVERIFY(QFile::remove(path("rule.bin")));
    QVERIFY2(writeTaskFileFromFolder(TaskDataFolder(data()), &notes, &error), qPrintable(error));
    // Both encodings give the same task file.
    QCOMPARE(readAll(path("rule.bin")), original);

    TaskEditorModel model{TaskDataFolder(data())};
    QCOMPARE(model.load(), QString());
    // The model also reads the UTF-8 files into the same lines as the originals.
    QCOMPARE(model.prf, cpLines(library.trimmed().split(QStringLiteral("\r\n"))));
    QVERIFY(model.showCabinet(9, &error));
    QCOMPARE(model.rule, cpLines(broilerTask.trimmed().split(QStringLiteral("\r\n"))));
    // Saved back, it is the program's own code page again.
    QVERIFY(model.saveAtExit({9}).isEmpty());
    QCOMPARE(readAll(path("profiles.txt")), cp(library));
}

void TestTaskEditorModel::theFolderAloneBuildsNothingWithoutEveryInput_data()
{
    QTest::addColumn<QByteArray>("bus");     // "<none>": no bus.txt
    QTest::addColumn<QByteArray>("task");    // 9.txt; "<none>": no such file
    QTest::addColumn<QString>("named");      // what the reason names
    const QByteArray good = cp(broilerTask);
    // Without bus.txt there is nothing to build from, so the folder build fails and names it.
    QTest::newRow("no cabinet list") << QByteArray("<none>") << good << "bus.txt";
    QTest::newRow("a cabinet list too large to read") << QByteArray(MaxBusFileBytes + 1, '9') << good << "bus.txt";
    QTest::newRow("a line of the cabinet list that is no cabinet") << QByteArray("9\r\nnine\r\n") << good << "bus.txt";
    // The folder build needs a task file for every listed cabinet, whereas the editor builds a
    // cabinet without one as an empty task.
    QTest::newRow("a cabinet without its task file") << QByteArray("9\r\n") << QByteArray("<none>") << "9.txt";
    QTest::newRow("a task line that does not parse")
        << QByteArray("9\r\n") << cp(QStringLiteral("  02 д. 00 час., \t37,5°C 55%\r\n")) << "9.txt";
    // A bound failure is named with the cabinet, the profile name and the stage number, followed
    // by the setpointProblem text.
    QTest::newRow("a stage at 50.0 °C") << QByteArray("9\r\n") << QByteArray(good).replace("37.5", "50.0")
                                        << QString::fromUtf8("Шкаф 9, профиль Бройлер, этап 1: температура 50,0");
    QTest::newRow("a stage at 300 %") << QByteArray("9\r\n") << QByteArray(good).replace(" 55%", " 300%")
                                      << QString::fromUtf8("Шкаф 9, профиль Бройлер, этап 1: влажность 300");
}

void TestTaskEditorModel::theFolderAloneBuildsNothingWithoutEveryInput()
{
    QFETCH(QByteArray, bus);
    QFETCH(QByteArray, task);
    QFETCH(QString, named);
    if (bus != "<none>")
        writeFile(path("bus.txt"), bus);
    if (task != "<none>")
        writeFile(path("9.txt"), task);
    // An earlier rule.bin is put in place so the test can show that a failed build leaves it
    // unchanged.
    writeFile(path("rule.bin"), "the task file before");
    QStringList notes;
    QString error;
    QVERIFY(!writeTaskFileFromFolder(TaskDataFolder(data()), &notes, &error));
    QVERIFY2(error.contains(named), qPrintable(error));
    QCOMPARE(readAll(path("rule.bin")), QByteArray("the task file before"));
}

void TestTaskEditorModel::theEditorBuildsNothingFromSetPointsOutOfBounds()
{
    // 31.9 is just below the 32,0 lower bound.
    writeFile(path("9.txt"), cp(broilerTask).replace("37.5", "31.9"));
    writeFile(path("rule.bin"), "the task file before");
    TaskEditorModel model{TaskDataFolder(data())};
    model.load();
    QString built;
    QString error;
    // Cabinet 4 has no file and counts as empty, so the failure comes from cabinet 9.
    QVERIFY(!model.buildTaskFile({4, 9}, &built, &error));
    QVERIFY2(error.contains(QString::fromUtf8("Шкаф 9, профиль Бройлер, этап 1: температура 31,9 °C вне пределов 32,0–38,0 °C")),
             qPrintable(error));
    QCOMPARE(readAll(path("rule.bin")), QByteArray("the task file before"));
}

void TestTaskEditorModel::aTaskThatCouldNotBeSavedStaysInMemory()
{
    TaskEditorModel model{TaskDataFolder(data())};
    model.load();
    QString error;
    QVERIFY(model.showCabinet(7, &error));
    model.rule = {"kept"};
    // The data folder is removed, so saving 7.txt on the next switch fails.
    QVERIFY(QDir(data()).removeRecursively());

    // The switch fails, names 7.txt and shows an empty task.
    QVERIFY(!model.showCabinet(8, &error));
    QVERIFY2(error.contains("7.txt"), qPrintable(error));
    QVERIFY(model.rule.isEmpty());
    model.showCabinet(7, &error);
    // The unsaved task is kept in memory for cabinet 7 and shown again.
    QCOMPARE(model.rule, QList<QByteArray>{"kept"});

    QVERIFY(QDir(m_dir->path()).mkdir("data"));
    QVERIFY(model.showCabinet(8, &error));
    // Once the folder exists again, leaving cabinet 7 writes the kept task.
    QCOMPARE(readAll(path("7.txt")), QByteArray("kept\r\n"));
}

void TestTaskEditorModel::deletingACabinetRemovesItsTaskFile()
{
    writeFile(path("3.txt"), "x\r\n");
    TaskEditorModel model{TaskDataFolder(data())};
    model.load();
    QString error;
    QVERIFY(model.deleteCabinetTask(3, &error));
    QVERIFY(!QFile::exists(path("3.txt")));
    // A second delete, with no file left, still returns true.
    QVERIFY(model.deleteCabinetTask(3, &error));  // nothing left to delete is fine
}

void TestTaskEditorModel::theTaskFileIsBuiltFromTheTabsInTheirOrder()
{
    writeFile(path("9.txt"), cp(QStringLiteral("  02 д. 00 час., \t37.5°C 55%, \t11.07.2008 10:00 \t13.07.2008 10:00\r\n")));
    TaskEditorModel model{TaskDataFolder(data())};
    model.load();
    QString built;
    QString error;
    // Cabinet 4 has no task file and is built as an empty task.
    QVERIFY(model.buildTaskFile({9, 4}, &built, &error));
    // The task file is written as rule.bin in the data folder, and its path is returned through
    // built.
    QCOMPARE(built, path("rule.bin"));
    const QByteArray file = readAll(built);
    QCOMPARE(file.size(), 1 + 2 + 8 * 4 + 10 * 4);
    // After the first byte, the cabinets appear in the order they were passed, 9 before 4.
    QCOMPARE(file.left(3), QByteArray("\x02\x09\x04"));
}

void TestTaskEditorModel::aTaskFileThatCannotBeWrittenIsReported()
{
    TaskEditorModel model{TaskDataFolder(data())};
    model.load();
    // A folder named rule.bin means the file cannot be opened for writing.
    QVERIFY(QDir(data()).mkdir("rule.bin"));  // a folder where the file should go
    QString built;
    QString error;
    QVERIFY(!model.buildTaskFile({}, &built, &error));
    // On failure, built stays empty and the error names rule.bin.
    QVERIFY(built.isEmpty());
    QVERIFY2(error.contains("rule.bin"), qPrintable(error));
}

void TestTaskEditorModel::theFolderAloneGivesTheSameTaskFile()
{
    writeFile(path("bus.txt"), "9\r\n4\r\n");
    writeFile(path("9.txt"), cp(QStringLiteral("  02 д. 00 час., \t37.5°C 55%, \t11.07.2008 10:00 \t13.07.2008 10:00\r\n")));
    // An empty 4.txt, because the folder build refuses a listed cabinet without its file while the
    // editor accepts one.
    writeFile(path("4.txt"), "");
    TaskEditorModel model{TaskDataFolder(data())};
    model.load();
    QString built;
    QString error;
    // The tabs are built in the order bus.txt lists them.
    QVERIFY(model.buildTaskFile(model.loadedTabs(), &built, &error));
    const QByteArray fromEditor = readAll(built);
    // Removed so that the folder build has to write it again at the same path.
    QVERIFY(QFile::remove(built));
    QStringList notes;
    QVERIFY(writeTaskFileFromFolder(TaskDataFolder(data()), &notes, &error));
    QCOMPARE(readAll(built), fromEditor);
    // A folder with nothing wrong leaves no notes.
    QVERIFY(notes.isEmpty());

    // Without a folder to write into, or anything to build from.
    QVERIFY(!writeTaskFileFromFolder(TaskDataFolder(m_dir->filePath("none")), &notes, &error));
    // The error names bus.txt.
    QVERIFY(error.contains("bus.txt"));
}

QTEST_GUILESS_MAIN(TestTaskEditorModel)
#include "test_taskeditormodel.moc"
