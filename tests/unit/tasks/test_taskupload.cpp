/*
 * Tests task file upload over a channel. uploadTaskBytes splits the given bytes into blocks of at
 * most 256 and reports the outcome to the operator. uploadTaskFile first reads the file from disk
 * and checks that it parses as a task file, and only then sends anything. FakeChannel records the
 * name, the block sizes, the bytes and the closes. It can refuse any one request in the order
 * open, blocks, close, which shows that a refusal stops the sequence there and gives the link
 * error message. ScriptedOperator collects the messages and the progress text.
 */
#include <QtTest>

#include "link/operatorui.h"
#include "link/cp1251.h"
#include "tasks/taskfilebuilder.h"
#include "tasks/taskupload.h"

namespace {

// Records every request; refuses the one numbered refuseAt (0 = the open).
class FakeChannel : public TaskUploadChannel
{
public:
    // Index of the request to refuse. The default -1 matches no request, so every call succeeds.
    int refuseAt = -1;
    QByteArray name;
    // Sizes are recorded before the refusal check, so a refused block still appears here.
    QList<int> blockSizes;
    QByteArray written;
    // Also counted before refusing, so a refused close still counts as one.
    int closes = 0;

    bool createFile(QByteArray nameCp1251) override
    {
        name = nameCp1251;
        return refuse();
    }
    bool writeBlock(QByteArray data) override
    {
        blockSizes << int(data.size());
        written += data;
        return refuse();
    }
    bool closeFile() override
    {
        ++closes;
        return refuse();
    }

private:
    // One counter is shared by open, blocks and close. The call returns false only when the
    // counter's value before the increment equals refuseAt.
    bool refuse() { return m_request++ != refuseAt; }
    int m_request = 0;
};

// Fills the bytes with a non-zero pattern (i*7+3, wrapped to a byte), so the comparison of written
// bytes checks content as well as length.
QByteArray fileOf(int size)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = char(i * 7 + 3);
    return bytes;
}

// A real task file: cabinet 3 with fourteen one-day stages, 17 keys, 274 bytes.
QByteArray aTaskFile()
{
    QList<QByteArray> lines;
    // Each line runs from day N to day N+1, both padded to two digits; for example, day 9 gives
    // 09.07 to 10.07. The text is encoded to single-byte cp1251 before building.
    for (int day = 1; day <= 14; ++day)
        lines << cp1251::encode(QStringLiteral("  01 д. 00 час., \t37.5°C 55%, \t%1.07.2008 10:00 \t%2.07.2008 10:00")
                                    .arg(day, 2, 10, QLatin1Char('0'))
                                    .arg(day + 1, 2, 10, QLatin1Char('0')));
    return *buildTaskFile({{3, lines}});
}

// Expected as the single message whichever request is refused.
const QString linkError = QStringLiteral("Ошибка во время общения с устройством!");

}  // namespace

class TestTaskUpload : public QObject
{
    Q_OBJECT
private slots:
    void theFileGoesInBlocksOfAtMost256Bytes_data();
    void theFileGoesInBlocksOfAtMost256Bytes();
    void aRefusedOpenSendsNoBlock();
    void aFileThatIsNoTaskFileSendsNothing_data();
    void aFileThatIsNoTaskFileSendsNothing();
    void aRefusedBlockSendsNoClose();
    void aRefusedCloseIsReported();
    void aMissingLocalFileSendsNothingAndAPresentOneGoesAsItIs();
};

void TestTaskUpload::theFileGoesInBlocksOfAtMost256Bytes_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<QList<int>>("blocks");
    QTest::newRow("66 bytes in one block") << 66 << QList<int>{66};
    // 600 = 256 + 256 + 88: the full blocks go first and the remainder last.
    QTest::newRow("600 bytes as 256, 256 and 88") << 600 << QList<int>{256, 256, 88};
    // An exact multiple of 256 gives no empty trailing block.
    QTest::newRow("512 bytes as two full blocks") << 512 << QList<int>{256, 256};
}

void TestTaskUpload::theFileGoesInBlocksOfAtMost256Bytes()
{
    QFETCH(int, size);
    QFETCH(QList<int>, blocks);
    FakeChannel channel;
    ScriptedOperator ui;
    const QByteArray file = fileOf(size);
    QVERIFY(uploadTaskBytes(file, channel, ui));
    QCOMPARE(channel.name, QByteArray("rule.bin"));
    QCOMPARE(channel.blockSizes, blocks);
    QCOMPARE(channel.written, file);
    QCOMPARE(channel.closes, 1);
    QCOMPARE(ui.messages, QStringList{QStringLiteral("Файл задания успешно записан")});
    QCOMPARE(ui.progressText, QString());
}

void TestTaskUpload::aRefusedOpenSendsNoBlock()
{
    FakeChannel channel;
    channel.refuseAt = 0;
    ScriptedOperator ui;
    // uploadTaskBytes sends patterned bytes that are not a task file, as in the test above; only
    // uploadTaskFile checks the content.
    QVERIFY(!uploadTaskBytes(fileOf(66), channel, ui));
    QVERIFY(channel.blockSizes.isEmpty());
    QCOMPARE(channel.closes, 0);
    QCOMPARE(ui.messages, QStringList{linkError});
    QCOMPARE(ui.progressText, QString());
}

void TestTaskUpload::aRefusedBlockSendsNoClose()
{
    FakeChannel channel;
    channel.refuseAt = 2;  // the second block
    ScriptedOperator ui;
    QVERIFY(!uploadTaskBytes(fileOf(600), channel, ui));
    QCOMPARE(channel.blockSizes, (QList<int>{256, 256}));
    QCOMPARE(channel.closes, 0);
    QCOMPARE(ui.messages, QStringList{linkError});
}

void TestTaskUpload::aRefusedCloseIsReported()
{
    FakeChannel channel;
    channel.refuseAt = 2;  // open, one block, then the close
    ScriptedOperator ui;
    // 66 bytes fit in one block, so the close is request 2. It is counted, then refused.
    QVERIFY(!uploadTaskBytes(fileOf(66), channel, ui));
    QCOMPARE(channel.closes, 1);
    QCOMPARE(ui.messages, QStringList{linkError});
}

void TestTaskUpload::aMissingLocalFileSendsNothingAndAPresentOneGoesAsItIs()
{
    QTemporaryDir dir;
    FakeChannel channel;
    ScriptedOperator ui;
    // With no file on disk, the upload stops before the channel gets a name, and the one message
    // names the file.
    QVERIFY(!uploadTaskFile(dir.filePath("rule.bin"), channel, ui));
    QVERIFY(channel.name.isEmpty());
    QCOMPARE(ui.messages.size(), 1);
    QVERIFY(ui.messages[0].contains("rule.bin"));

    // Once there, it goes as it is on disk.
    const QByteArray task = aTaskFile();
    // 274 = a 2-byte header + 17 index entries × 8 + 17 rows × 8.
    QCOMPARE(task.size(), 274);
    QFile file(dir.filePath("rule.bin"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(task);
    file.close();
    QVERIFY(uploadTaskFile(dir.filePath("rule.bin"), channel, ui));
    QCOMPARE(channel.name, QByteArray("rule.bin"));
    QCOMPARE(channel.written, task);
    // 274 bytes go as one full block of 256 followed by the remaining 18.
    QCOMPARE(channel.blockSizes, (QList<int>{256, 18}));
}

void TestTaskUpload::aFileThatIsNoTaskFileSendsNothing_data()
{
    QTest::addColumn<QByteArray>("file");
    const QByteArray good = aTaskFile();
    auto changed = [&good](qsizetype at, char value) {
        QByteArray bad = good;
        bad[at] = value;
        return bad;
    };
    // Header 2 bytes, index 17 × 8 from offset 2, rows of 8 from offset 138.
    QTest::newRow("an empty file") << QByteArray();
    QTest::newRow("one byte short") << good.chopped(1);
    QTest::newRow("one byte too many") << good + '\0';
    QTest::newRow("cabinet number 0") << changed(1, 0);
    // Row 3 starts at 138 + 24 = 162, so its set point byte is 166 and its checksum byte is 168.
    QTest::newRow("a row's set point changed") << changed(138 + 8 * 3 + 4, 60);
    QTest::newRow("a row's checksum changed") << changed(138 + 8 * 3 + 6, char(good[138 + 8 * 3 + 6] ^ 1));
    // Index entry 5 starts at 2 + 40 = 42. Adding 8 to its offset byte at 46 points it at the
    // following row.
    QTest::newRow("a row offset in the index changed") << changed(2 + 8 * 5 + 4, char(good[2 + 8 * 5 + 4] + 8));
    QTest::newRow("the text of a task line") << QByteArray("  02 д. 00 час.");
    QTest::newRow("no cabinets, no rows") << QByteArray("\0", 1);
}

void TestTaskUpload::aFileThatIsNoTaskFileSendsNothing()
{
    QFETCH(QByteArray, file);
    QTemporaryDir dir;
    QFile out(dir.filePath("rule.bin"));
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(file);
    out.close();
    FakeChannel channel;
    ScriptedOperator ui;
    // Each malformed file is refused before the channel sees a name or a byte. QVERIFY2 prints the
    // message if it lacks the file name.
    QVERIFY(!uploadTaskFile(dir.filePath("rule.bin"), channel, ui));
    QVERIFY(channel.name.isEmpty());
    QVERIFY(channel.written.isEmpty());
    QCOMPARE(ui.messages.size(), 1);
    QVERIFY2(ui.messages[0].contains("rule.bin"), qPrintable(ui.messages[0]));
}

QTEST_GUILESS_MAIN(TestTaskUpload)
#include "test_taskupload.moc"
