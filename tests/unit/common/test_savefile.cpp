// Every writer of the program on a full file system and in a read-only
// folder: it says that it failed, names the file, and the file it was to
// replace is still whole. The folder is a small tmpfs mounted by the test,
// so it needs root; elsewhere the cases are skipped.
#include <QtTest>

#include "common/savefile.h"
#include "support/smallfilesystem.h"
#include "link/operatorui.h"
#include "report/dayreport.h"
#include "report/summarycsv.h"
#include "report/summarypages.h"
#include "service/sensorfile.h"
#include "tasks/taskdata.h"
#include "tasks/taskeditormodel.h"
#include "viewer/dayseries.h"
#include "viewer/statexport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <functional>


namespace {

// A writer of the program: writes its file into `dir` and says whether it
// succeeded, with the text the operator would be shown.
using Writer = std::function<bool(const QString &dir, QString *message)>;

// One row of the writer table: the test-row name, the file name it produces inside the folder, and
// the call that writes it.
struct WriterCase
{
    const char *name;
    const char *file;   // what it writes, inside dir
    Writer write;
};

// A cabinet-day with temperature and humidity readings and setpoints at every sixth slot, 1440 of
// the 8640. This gives the CSV and picture exporters data to write.
DaySeries someDay()
{
    DaySeries s;
    for (int slot = 0; slot < 8640; slot += 6) {
        s.tMeas[slot] = 37.5f;
        s.tTask[slot] = 37.6f;
        s.hMeas[slot] = 55.0f;
        s.hTask[slot] = 56.0f;
    }
    return s;
}

// A day report with only a file name and a date heading, used as input by the summary CSV and PDF
// writers.
report::DayReport someReport()
{
    report::DayReport r;
    r.fileName = QStringLiteral("09-03-05.INC");
    r.dateText = QStringLiteral("5.03.2009 г., четверг");
    return r;
}

// Builds a fresh list on each call, so every test row runs its writer on new objects. Each writer
// works inside the given folder and passes its error text back through message.
QList<WriterCase> writers()
{
    return {
        {"a cabinet's task on a tab switch", "12.txt",
         [](const QString &dir, QString *message) {
             // The editor saves the shown task of cabinet 12, which goes to 12.txt.
             TaskEditorModel model{TaskDataFolder(dir)};
             model.CurrentCabinet = 12;
             model.rule = {"Бройлер - 21 д. 00 час.", "  21 д. 00 час., \t37.6\xB0" "C 55%"};
             return model.saveShownTask(message);
         }},
        {"the profile library at exit", "profiles.txt",
         [](const QString &dir, QString *message) {
             TaskEditorModel model{TaskDataFolder(dir)};
             // saveAtExit returns its errors as a list. They are joined here into one message, and
             // the writer succeeds only when the list is empty.
             model.prf = {"Бройлер - 21 д. 00 час.", "  21 д. 00 час., \t37.6\xB0" "C 55%"};
             const QStringList errors = model.saveAtExit({5});
             *message = errors.join(QLatin1Char('\n'));
             return errors.isEmpty();
         }},
        {"the task file from the editor", "rule.bin",
         [](const QString &dir, QString *message) {
             TaskEditorModel model{TaskDataFolder(dir)};
             // Builds rule.bin for cabinet 5 from the bus.txt and 5.txt that each test puts into
             // the folder.
             return model.buildTaskFile({5}, nullptr, message);
         }},
        {"the task file from the command line", "rule.bin",
         [](const QString &dir, QString *message) {
             QStringList notes;
             // The command-line route to rule.bin; the notes it collects are not checked.
             return writeTaskFileFromFolder(TaskDataFolder(dir), &notes, message);
         }},
        {"the sensor parameter file", "dat.txt",
         [](const QString &dir, QString *message) {
             // sensorfile::save reports through the operator interface, so the scripted operator's
             // messages become the message text.
             ScriptedOperator ui;
             QStringList rows;
             for (int i = 0; i < 16; ++i)
                 rows << QString::number(i);
             const bool ok = sensorfile::save(QDir(dir).filePath(QStringLiteral("dat.txt")), rows, ui);
             *message = ui.messages.join(QLatin1Char('\n'));
             return ok;
         }},
        {"a cabinet-day as CSV", "day.csv",
         [](const QString &dir, QString *message) {
             return statexport::writeCsv(someDay(), QDir(dir).filePath(QStringLiteral("day.csv")), message);
         }},
        {"a cabinet-day as a picture", "day.png",
         [](const QString &dir, QString *message) {
             return statexport::writePng(someDay(), QStringLiteral("day"), QSize(900, 700),
                                         QDir(dir).filePath(QStringLiteral("day.png")), message);
         }},
        {"the day summary as CSV", "summary.csv",
         [](const QString &dir, QString *message) {
             return report::writeCsv(someReport(), QDir(dir).filePath(QStringLiteral("summary.csv")), message);
         }},
        {"a firmware image made by the converter", "fwimg.fwimg",
         [](const QString &dir, QString *message) {
             // The converter reads a HEX file from elsewhere and writes its image here.
             static QTemporaryDir sources;
             // The source lives in a static temporary folder kept for the whole run, outside the
             // folder under test. The HEX file can therefore still be written when the target
             // folder is full or read-only.
             QFile hex(sources.filePath(QStringLiteral("tiny.hex")));
             if (!hex.open(QIODevice::WriteOnly) || hex.write(":040000005634120060\r\n:00000001FF\r\n") < 0)
                 return false;
             hex.close();
             QProcess converter;
             converter.setWorkingDirectory(dir);
             // FWMAKER_PATH comes from the build. Run in dir, the converter writes its image
             // there. Success means a normal exit with code 0, and its standard error becomes the
             // message.
             converter.start(QStringLiteral(FWMAKER_PATH), {hex.fileName()});
             converter.waitForFinished(-1);
             *message = QString::fromLocal8Bit(converter.readAllStandardError());
             return converter.exitStatus() == QProcess::NormalExit && converter.exitCode() == 0;
         }},
        {"a line added to a firmware update record", "update.log",
         [](const QString &dir, QString *message) {
             // Longer than what is left of the last block the file holds.
             const QByteArray line = QByteArray(8192, 'x') + "\r\n";
             // On the failure tests update.log already holds previous, and a failed append must
             // leave it as it was.
             return savefile::append(QDir(dir).filePath(QStringLiteral("update.log")), line, message);
         }},
        {"the day summary as PDF", "summary.pdf",
         [](const QString &dir, QString *message) {
             return report::writePdf(someReport(), QDir(dir).filePath(QStringLiteral("summary.pdf")), message);
         }},
    };
}

// The content each failure test writes into the target first and expects to find unchanged
// afterwards.
const QByteArray previous = "the file as it was before, which must survive\r\n";

}  // namespace

// The three writer tests take their rows from writerTable, so they all share the index column into
// writers().
class TestSaveFile : public QObject
{
    Q_OBJECT
private slots:
    void everyWriterSucceedsWhereThereIsRoom_data() { writerTable(); }
    void everyWriterSucceedsWhereThereIsRoom();
    void everyWriterFailsWholeOnAFullDisk_data() { writerTable(); }
    void everyWriterFailsWholeOnAFullDisk();
    void everyWriterFailsWholeInAReadOnlyFolder_data() { writerTable(); }
    void everyWriterFailsWholeInAReadOnlyFolder();
    void contentThatCannotBeMadeReplacesNothing();
    void aFinishedFileTakesThePlaceOfTheOldOne();

private:
    void writerTable();
    void expectWholeFailure(SmallFileSystem &fs, const QString &dir);
};

void TestSaveFile::writerTable()
{
    QTest::addColumn<int>("index");
    const QList<WriterCase> all = writers();
    for (int i = 0; i < all.size(); ++i)
        QTest::newRow(all[i].name) << i;
}

// A plain temporary folder gets bus.txt listing cabinet 5 and an empty 5.txt, the inputs that the
// task writers read. Every writer must then succeed and leave a non-empty file.
void TestSaveFile::everyWriterSucceedsWhereThereIsRoom()
{
    QFETCH(int, index);
    const WriterCase w = writers().at(index);
    QTemporaryDir dir;
    QFile bus(dir.filePath(QStringLiteral("bus.txt")));
    QVERIFY(bus.open(QIODevice::WriteOnly) && bus.write("5\r\n") == 3);
    bus.close();
    QFile task(dir.filePath(QStringLiteral("5.txt")));
    QVERIFY(task.open(QIODevice::WriteOnly));
    task.close();
    QString message;
    QVERIFY2(w.write(dir.path(), &message), qPrintable(message));
    QVERIFY(QFileInfo(QDir(dir.path()).filePath(QString::fromLatin1(w.file))).size() > 0);
}

// Shared by the failure cases. The writer must return false, and its message must name the target
// with native separators. The old content must be intact, and the folder's file list, hidden files
// included, must match the earlier listing, so no temporary copy is left behind.
void TestSaveFile::expectWholeFailure(SmallFileSystem &fs, const QString &dir)
{
    QFETCH(int, index);
    const WriterCase w = writers().at(index);
    const QString target = QDir(dir).filePath(QString::fromLatin1(w.file));
    const QStringList before = QDir(dir).entryList(QDir::Files | QDir::Hidden);
    Q_UNUSED(fs);

    QString message;
    QVERIFY(!w.write(dir, &message));
    // The operator is told what failed and where.
    QVERIFY2(message.contains(QDir::toNativeSeparators(target)), qPrintable(message));
    QFile now(target);
    QVERIFY(now.open(QIODevice::ReadOnly));
    QCOMPARE(now.readAll(), previous);
    // Nothing half-written is left beside it.
    QCOMPARE(QDir(dir).entryList(QDir::Files | QDir::Hidden), before);
}

// The inputs and the old target are written and closed before the disk is filled. The target is
// written in its own scope, so previous is fully on disk when the writer runs.
void TestSaveFile::everyWriterFailsWholeOnAFullDisk()
{
    QTemporaryDir dir;
    SmallFileSystem fs(dir.path());
    if (!fs.mounted())
        QSKIP("mounting a small file system needs root");
    // Inputs the writer reads must be there before the disk fills.
    QFile bus(QDir(dir.path()).filePath(QStringLiteral("bus.txt")));
    QVERIFY(bus.open(QIODevice::WriteOnly) && bus.write("5\r\n") == 3);
    bus.close();
    QFile task(QDir(dir.path()).filePath(QStringLiteral("5.txt")));
    QVERIFY(task.open(QIODevice::WriteOnly));
    task.close();
    QFETCH(int, index);
    const QString target = QDir(dir.path()).filePath(QString::fromLatin1(writers().at(index).file));
    {
        QFile old(target);
        QVERIFY(old.open(QIODevice::WriteOnly));
        QCOMPARE(old.write(previous), previous.size());
    }
    QVERIFY(fs.fill());
    expectWholeFailure(fs, dir.path());
}

// Same checks as expectWholeFailure, on a folder made read-only after its inputs and the old
// target were written and closed. The listing is taken once the folder can no longer change.
void TestSaveFile::everyWriterFailsWholeInAReadOnlyFolder()
{
    QTemporaryDir dir;
    SmallFileSystem fs(dir.path());
    if (!fs.mounted())
        QSKIP("mounting a small file system needs root");
    QFETCH(int, index);
    const WriterCase w = writers().at(index);
    const QString target = QDir(dir.path()).filePath(QString::fromLatin1(w.file));
    {
        QFile bus(QDir(dir.path()).filePath(QStringLiteral("bus.txt")));
        QVERIFY(bus.open(QIODevice::WriteOnly) && bus.write("5\r\n") == 3);
        QFile task(QDir(dir.path()).filePath(QStringLiteral("5.txt")));
        QVERIFY(task.open(QIODevice::WriteOnly));
        QFile old(target);
        QVERIFY(old.open(QIODevice::WriteOnly));
        QCOMPARE(old.write(previous), previous.size());
    }
    QVERIFY(fs.makeReadOnly());
    const QStringList before = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);

    QString message;
    QVERIFY(!w.write(dir.path(), &message));
    QVERIFY2(message.contains(QDir::toNativeSeparators(target)), qPrintable(message));
    QFile now(target);
    QVERIFY(now.open(QIODevice::ReadOnly));
    QCOMPARE(now.readAll(), previous);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), before);
}

// savefile::save also takes a callback that writes to a device. Here the callback writes "half"
// and reports failure. Save must then keep the old content, name the target in its message, and
// leave only out.txt, with no partial copy.
void TestSaveFile::contentThatCannotBeMadeReplacesNothing()
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("out.txt"));
    QVERIFY(savefile::save(target, previous, nullptr));
    QString message;
    QVERIFY(!savefile::save(target, [](QIODevice &out) { return out.write("half") == 4 && false; }, &message));
    QVERIFY(message.contains(QDir::toNativeSeparators(target)));
    QFile now(target);
    QVERIFY(now.open(QIODevice::ReadOnly));
    QCOMPARE(now.readAll(), previous);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("out.txt")});
}

// replaceWith moves a finished copy over the target, and the source no longer exists afterwards. A
// second call, with the source already moved, fails and names the target. The 12 bytes of "the new
// copy" stay in place.
void TestSaveFile::aFinishedFileTakesThePlaceOfTheOldOne()
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("24-05-17.INC"));
    const QString part = target + QStringLiteral(".part");
    QVERIFY(savefile::save(target, previous, nullptr));
    QVERIFY(savefile::save(part, QByteArray("the new copy"), nullptr));
    QVERIFY(savefile::replaceWith(part, target, nullptr));
    QFile now(target);
    QVERIFY(now.open(QIODevice::ReadOnly));
    QCOMPARE(now.readAll(), QByteArray("the new copy"));
    QVERIFY(!QFileInfo::exists(part));
    // A source that is not there changes nothing.
    QString message;
    QVERIFY(!savefile::replaceWith(part, target, &message));
    QVERIFY(message.contains(QDir::toNativeSeparators(target)));
    QCOMPARE(QFileInfo(target).size(), qint64(12));
}

QTEST_MAIN(TestSaveFile)
#include "test_savefile.moc"
