// readDeviceFile against the in-process collector and its card: attempts,
// repeats from the verified point, the question, "Стоп", names and the cache.
#include <QSignalSpy>
#include <QtTest>

#include "link/crc16.h"
#include "support/fakeport.h"
#include "transferfixture.h"

namespace {

using Fault = SimCard::StreamFault;
using Kind = SimCard::StreamFault::Kind;

// Every fault built here carries a 60 ms disconnect time. The reply defaults to 'N', the letter
// the refusal rows use.
Fault fault(Kind kind, qint64 offset, char reply = 'N')
{
    Fault f;
    f.kind = kind;
    f.offset = offset;
    f.reply = reply;
    f.disconnectMs = 60;
    return f;
}

// Processes one byte of a reflected CRC-16 with polynomial 0xA001, one bit at a time.
// endingInALine starts it from 0xFFFF to predict the checksum pair the stream will carry.
quint16 crcStep(quint16 crc, quint8 byte)
{
    crc ^= byte;
    for (int bit = 0; bit < 8; ++bit)
        crc = (crc & 1) ? quint16((crc >> 1) ^ 0xA001) : quint16(crc >> 1);
    return crc;
}

// head, a text line and two printable bytes chosen so that the crc16 of the
// whole, sent low byte first as the final pair, reads CR LF.
QByteArray endingInALine(const QByteArray &head, const QByteArray &text)
{
    // Each variant appends a different decimal number, which changes the running checksum. With 95
    // × 95 = 9025 printable pairs against 65536 checksum values, a match usually turns up within a
    // few variants. The result is empty if none of the 1000 variants gives one.
    for (int variant = 0; variant < 1000; ++variant) {
        const QByteArray prefix = head + text + QByteArray::number(variant);
        quint16 state = 0xFFFF;
        for (char c : prefix)
            state = crcStep(state, quint8(c));
        for (int a = 0x20; a < 0x7F; ++a)
            for (int b = 0x20; b < 0x7F; ++b)
                if (crcStep(crcStep(state, quint8(a)), quint8(b)) == 0x0A0D)
                    return prefix + char(a) + char(b);
    }
    return {};
}

}  // namespace

// Needed so that QList<StreamFault> can serve as a QTest data column.
Q_DECLARE_METATYPE(QList<SimCard::StreamFault>)

class TestReadDeviceFile : public QObject
{
    Q_OBJECT
private slots:
    void attemptsAndRepeats_data();
    void attemptsAndRepeats();
    void fiveFailuresAskAndNoKeepsTheVerifiedPart();
    void aFailedReadLeavesTheCachedCopyAlone_data();
    void aFailedReadLeavesTheCachedCopyAlone();
    void aLengthThatCannotBeTheWholeFileFails_data();
    void aLengthThatCannotBeTheWholeFileFails();
    void namesEveryPlatformCanHoldAreTaken_data();
    void namesEveryPlatformCanHoldAreTaken();
    void yesStartsTheCountAgain();
    void aReadFromAnOffsetGoesOnWithThePart();
    void stopInTheMiddleStartsTheFileAgain();
    void abortKeepsTheVerifiedPartAndAReadGoesOnFromIt();
    void aPartThatCannotBeContinuedIsReadAfresh_data();
    void aPartThatCannotBeContinuedIsReadAfresh();
    void progressNamesTheFileAndClearsAtTheEnd();
    void namesThatLeaveTheCacheAreRefused_data();
    void namesThatLeaveTheCacheAreRefused();
    void aCacheFileThatCannotBeCreatedFailsTheRead();
    void aCacheFileThatCannotBeWrittenFailsTheRead();
    void anExistingCopyIsReplacedUnderItsRealName();
    void anUnknownFileIsRefusedByTheCollector();
    void theRestOfABrokenStreamIsNeverTakenForAReply_data();
    void theRestOfABrokenStreamIsNeverTakenForAReply();
};

void TestReadDeviceFile::attemptsAndRepeats_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<QList<Fault>>("faults");
    QTest::addColumn<bool>("ackAfterStream");
    // One seek offset per attempt, in order. For example, {0, 16383} means one failed attempt and
    // then a repeat from the first checkpoint.
    QTest::addColumn<QList<quint32>>("seeks");

    // These rows sit on both sides of the first checkpoint, 16383 bytes, where the first checksum
    // pair appears.
    QTest::newRow("16383 bytes come in one attempt") << 16383 << QList<Fault>{} << false << QList<quint32>{0};
    QTest::newRow("16384 bytes come in one attempt") << 16384 << QList<Fault>{} << false << QList<quint32>{0};
    QTest::newRow("an empty file comes in one attempt") << 0 << QList<Fault>{} << false << QList<quint32>{0};
    QTest::newRow("an acknowledgement after the stream changes nothing")
        << 40000 << QList<Fault>{} << true << QList<quint32>{0};
    // Stream offset 20002 is data byte 20000: the pair after byte 16383 comes first.
    QTest::newRow("a bad checksum in the second block repeats at 16383")
        << 40000 << QList<Fault>{fault(Kind::FlipByte, 20002)} << false << QList<quint32>{0, 16383};
    // The repeat from 16383 meets its own first pair 16383 bytes in, at 16383 + 16383 = 32766. The
    // second flip at stream offset 20002 falls after that pair, so the third attempt starts there.
    QTest::newRow("a repeat that verified its own first pair goes on at 32766")
        << 60000 << QList<Fault>{fault(Kind::FlipByte, 20002), fault(Kind::FlipByte, 20002)} << false
        << QList<quint32>{0, 16383, 32766};
    // The refusal at stream offset 5000 comes before any pair, so nothing is verified and the
    // repeat seeks 0 again.
    QTest::newRow("an embedded refusal repeats the attempt")
        << 30000 << QList<Fault>{fault(Kind::EmbeddedReply, 5000, 'N')} << false << QList<quint32>{0, 0};
    // The 'A' at 18000 lies after the first pair, so the attempt keeps 16383 verified bytes
    // instead of ending the file there.
    QTest::newRow("an early acknowledgement is a failed attempt, not a short file")
        << 30000 << QList<Fault>{fault(Kind::EmbeddedReply, 18000, 'A')} << false << QList<quint32>{0, 16383};
    // The byte dropped at 100 shifts everything after it, so no pair checks out and the repeat
    // starts at 0.
    QTest::newRow("a lost byte repeats the attempt")
        << 30000 << QList<Fault>{fault(Kind::DropBytes, 100)} << false << QList<quint32>{0, 0};
    // The silence starts after the first pair at 16383, so the repeat goes on from there once the
    // reply time-out has passed.
    QTest::newRow("silence in the middle repeats after the reply time-out")
        << 30000 << QList<Fault>{fault(Kind::SilenceFrom, 17000)} << false << QList<quint32>{0, 16383};
    // The 3000-byte file falls silent exactly where its final pair should come, so nothing
    // verifies and the read starts again from 0.
    QTest::newRow("silence right after the last data byte is no success")
        << 3000 << QList<Fault>{fault(Kind::SilenceFrom, 3000)} << false << QList<quint32>{0, 0};
    // What was on its way when the cable came out never arrives.
    QTest::newRow("a disconnect in the middle repeats on the reopened port")
        << 30000 << QList<Fault>{fault(Kind::Disconnect, 20000)} << false << QList<quint32>{0, 0};
}

void TestReadDeviceFile::attemptsAndRepeats()
{
    QFETCH(int, size);
    QFETCH(QList<Fault>, faults);
    QFETCH(bool, ackAfterStream);
    QFETCH(QList<quint32>, seeks);

    TransferFixture f;
    // The size doubles as the random seed, so each row gets different data.
    const QByteArray data = randomBytes(size, quint32(size));
    f.card->setFile("24-05-17.INC", data);
    f.card->setAckAfterStream(ackAfterStream);
    for (const Fault &fault : faults)
        f.card->queueStreamFault(fault);
    QVERIFY(f.waitOpen());

    QVERIFY(f.transfer->readDeviceFile(QStringLiteral("24-05-17.INC")));
    QCOMPARE(f.seeks(), seeks);
    QCOMPARE(f.cached(QStringLiteral("24-05-17.INC")), data);
    QVERIFY(f.ui.questions.isEmpty());
    QVERIFY(f.ui.messages.isEmpty());
    // After a whole read the verified offset equals the full size, for example 40000.
    QCOMPARE(f.transfer->verifiedOffset(), quint32(size));
    // Each successful read closes the file on the collector once.
    QCOMPARE(f.commands(14), 1);
}

void TestReadDeviceFile::fiveFailuresAskAndNoKeepsTheVerifiedPart()
{
    TransferFixture f;
    const QByteArray data = randomBytes(60000, 5);
    f.card->setFile("24-05-17.INC", data);
    // The first stream breaks in its second block, after 16383 verified
    // bytes; every repeat from there breaks before its first pair.
    f.card->queueStreamFault(fault(Kind::EmbeddedReply, 20002, 'N'));
    f.card->setPersistentStreamFault(fault(Kind::EmbeddedReply, 100, 'N'));
    f.ui.answer = false;
    QVERIFY(f.waitOpen());

    QVERIFY(!f.transfer->readDeviceFile(QStringLiteral("24-05-17.INC")));
    // Five attempts come before the question: the first from 0 and four repeats from the verified
    // 16383.
    QCOMPARE(f.seeks(), (QList<quint32>{0, 16383, 16383, 16383, 16383}));
    QCOMPARE(f.ui.questions,
             QStringList{QStringLiteral("Ошибка во время приема файла.\rПозиция: 16383\rДлинна файла: 43617 байт"
                                        "\r\rПовторить считывание?")});
    // The first repeat reuses the port; the later ones reopen it first.
    QCOMPARE(f.opens, 1 + 4);
    // The verified beginning waits beside the cache; no cached copy was made of it.
    QCOMPARE(f.cached(QStringLiteral("24-05-17.INC.part")), data.left(16383));
    QCOMPARE(f.cached(QStringLiteral("24-05-17.INC")), QByteArray("<missing>"));
    // Answering no to the question gives the Declined outcome rather than Aborted.
    QCOMPARE(f.transfer->lastOutcome(), FileTransfer::Outcome::Declined);
}

void TestReadDeviceFile::aFailedReadLeavesTheCachedCopyAlone_data()
{
    QTest::addColumn<bool>("onCard");
    QTest::addColumn<QList<Fault>>("faults");
    QTest::newRow("the card's copy was deleted after copying") << false << QList<Fault>{};
    // Persistent faults hit every attempt, so all five fail and the question, answered no, ends
    // the read.
    QTest::newRow("every stream has a bad checksum") << true << QList<Fault>{fault(Kind::FlipByte, 5)};
    QTest::newRow("every stream is refused half way") << true << QList<Fault>{fault(Kind::EmbeddedReply, 30000)};
    QTest::newRow("every stream breaks before its first pair") << true << QList<Fault>{fault(Kind::SilenceFrom, 100)};
}

void TestReadDeviceFile::aFailedReadLeavesTheCachedCopyAlone()
{
    QFETCH(bool, onCard);
    QFETCH(QList<Fault>, faults);
    TransferFixture f;
    const QByteArray good = randomBytes(50000, 11);
    if (onCard)
        f.card->setFile("24-05-17.INC", good);
    for (const Fault &x : faults)
        f.card->setPersistentStreamFault(x);
    QFile copy(QDir(f.cachePath()).filePath(QStringLiteral("24-05-17.INC")));
    QVERIFY(copy.open(QIODevice::WriteOnly));
    QCOMPARE(copy.write(good), good.size());
    copy.close();
    f.ui.answer = false;
    QVERIFY(f.waitOpen());

    // The third argument is the listed size, here the length of the good copy.
    QVERIFY(!f.transfer->readDeviceFile(QStringLiteral("24-05-17.INC"), 0, good.size()));
    QCOMPARE(f.cached(QStringLiteral("24-05-17.INC")), good);
    // Any part left behind holds only a verified beginning of the file.
    QVERIFY(good.startsWith(f.cached(QStringLiteral("24-05-17.INC.part"))));
}

void TestReadDeviceFile::aLengthThatCannotBeTheWholeFileFails_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<qint64>("announced");
    QTest::addColumn<qint64>("listed");   // -1: no listing
    QTest::addColumn<bool>("read");
    // 16383 + 16384: a wrong digit that lands on a checkpoint, whose pair matches.
    QTest::newRow("a length on a checkpoint, shorter than listed") << 40000 << qint64(32767) << qint64(40000) << false;
    // With no listing, the final pair at 16383 is followed by more data where the close reply
    // should be.
    QTest::newRow("a length on a checkpoint, no listing: data follows the final pair")
        << 40000 << qint64(16383) << qint64(-1) << false;
    // The rest of the file reads as one text line and its last pair as CR LF,
    // so the close reply still comes through clean.
    QTest::newRow("a length on a checkpoint, no listing: a text line follows the final pair")
        << -1 << qint64(16383) << qint64(-1) << false;
    QTest::newRow("the length the card listed") << 40000 << qint64(40000) << qint64(40000) << true;
    // A listed size below the announced length is accepted, because the file may have grown since
    // the listing.
    QTest::newRow("a file that grew after the listing") << 40000 << qint64(40000) << qint64(30000) << true;
    // The stream brings 40000 bytes, never the listed 40001, so no attempt can succeed.
    QTest::newRow("a listed size no stream reaches") << 40000 << qint64(40000) << qint64(40001) << false;
}

void TestReadDeviceFile::aLengthThatCannotBeTheWholeFileFails()
{
    QFETCH(int, size);
    QFETCH(qint64, announced);
    QFETCH(qint64, listed);
    QFETCH(bool, read);
    TransferFixture f;
    // The size of the constructed file is known only after the search, so size is reset from the
    // data below.
    const QByteArray data = size >= 0 ? randomBytes(size, 12) : endingInALine(randomBytes(16383, 12), "NOT A TOKEN");
    size = int(data.size());
    f.card->setFile("24-05-17.INC", data);
    // Rows that announce the real size run without an injected fault.
    if (announced != size)
        f.card->setPersistentStreamFault(fault(Kind::AnnounceLength, announced));
    f.ui.answer = false;
    QVERIFY(f.waitOpen());

    // A listed value of -1 becomes no listing at all.
    const std::optional<quint64> listing = listed < 0 ? std::nullopt : std::optional<quint64>(quint64(listed));
    QCOMPARE(f.transfer->readDeviceFile(QStringLiteral("24-05-17.INC"), 0, listing), read);
    // A short file is never reported as read, nor put where the viewer looks.
    QCOMPARE(f.cached(QStringLiteral("24-05-17.INC")), read ? data : QByteArray("<missing>"));
    QCOMPARE(f.ui.questions.size(), read ? 0 : 1);
}

void TestReadDeviceFile::aReadFromAnOffsetGoesOnWithThePart()
{
    TransferFixture f;
    const QByteArray data = randomBytes(50000, 21);
    f.card->setFile("24-05-17.INC", data);
    QFile part(QDir(f.cachePath()).filePath(QStringLiteral("24-05-17.INC.part")));
    QVERIFY(part.open(QIODevice::WriteOnly));
    // A 20000-byte part holding the true beginning of the file.
    QCOMPARE(part.write(data.left(20000)), qint64(20000));
    part.close();
    QVERIFY(f.waitOpen());

    // Asked for more than the part holds, it starts where the part ends.
    QVERIFY(f.transfer->readDeviceFile(QStringLiteral("24-05-17.INC"), 30000, data.size()));
    // 30000 bytes are requested but the part holds 20000, so the single seek goes to 20000.
    QCOMPARE(f.seeks(), QList<quint32>{20000});
    QCOMPARE(f.cached(QStringLiteral("24-05-17.INC")), data);
    // Once the whole file is cached, the part file is removed.
    QVERIFY(!QFileInfo::exists(part.fileName()));
}

void TestReadDeviceFile::yesStartsTheCountAgain()
{
    TransferFixture f;
    f.card->setFile("A.INC", randomBytes(1000, 1));
    // A refusal at offset 10 breaks every attempt before its first pair.
    f.card->setPersistentStreamFault(fault(Kind::EmbeddedReply, 10, 'N'));
    // The first question is answered yes and the next one no.
    f.ui.yesAnswers = 1;
    QVERIFY(f.waitOpen());

    QVERIFY(!f.transfer->readDeviceFile(QStringLiteral("A.INC")));
    QCOMPARE(f.ui.questions.size(), 2);
    // Two rounds of five attempts: the yes starts a fresh count.
    QCOMPARE(f.seeks().size(), 10);
}

void TestReadDeviceFile::stopInTheMiddleStartsTheFileAgain()
{
    TransferFixture f;
    const QByteArray data = randomBytes(70000, 9);
    f.card->setFile("24-05-17.INC", data);
    // A set stream rate paces the data, so the checkpoint signals come while the file is still
    // streaming.
    f.card->setStreamRate(400000);
    QVERIFY(f.waitOpen());
    bool stopped = false;
    // checkpointPassed reports each verified offset. The flag makes stop() happen only once, at
    // the second checkpoint (32767) or later.
    QObject::connect(f.transfer.get(), &FileTransfer::checkpointPassed, [&](quint32 offset) {
        if (!stopped && offset >= 32767) {
            stopped = true;
            f.transfer->stop();
        }
    });

    // After stop() the read starts the file again from 0 and still succeeds without asking a
    // question.
    QVERIFY(f.transfer->readDeviceFile(QStringLiteral("24-05-17.INC")));
    QVERIFY(stopped);
    QCOMPARE(f.seeks(), (QList<quint32>{0, 0}));
    QCOMPARE(f.cached(QStringLiteral("24-05-17.INC")), data);
    QVERIFY(f.ui.questions.isEmpty());
}

void TestReadDeviceFile::abortKeepsTheVerifiedPartAndAReadGoesOnFromIt()
{
    TransferFixture f;
    const QByteArray data = randomBytes(90000, 17);
    // A 30000-byte older copy under the final name shows that an abort leaves it in place.
    const QByteArray older = randomBytes(30000, 18);
    f.card->setFile("24-05-17.INC", data);
    f.card->setStreamRate(400000);
    QDir cache(f.cachePath());
    QFile copy(cache.filePath(QStringLiteral("24-05-17.INC")));
    QVERIFY(copy.open(QIODevice::WriteOnly));
    copy.write(older);
    copy.close();
    QVERIFY(f.waitOpen());
    // Aborted between two checkpoints: data past the last pair has arrived
    // but must not be in the part.
    quint32 abortedAt = 0;
    // progressed reports bytes received, which run ahead of the verified offset. At 40000
    // received, the last checkpoint passed is 16383 + 16384 = 32767.
    QObject::connect(f.transfer.get(), &FileTransfer::progressed, [&](quint64 offset) {
        if (abortedAt == 0 && offset >= 40000) {
            abortedAt = f.transfer->verifiedOffset();
            f.transfer->abort();
        }
    });

    QVERIFY(!f.transfer->readDeviceFile(QStringLiteral("24-05-17.INC"), 0, data.size()));
    QCOMPARE(f.transfer->lastOutcome(), FileTransfer::Outcome::Aborted);
    QCOMPARE(abortedAt, quint32(32767));
    QVERIFY(f.ui.questions.isEmpty());
    QVERIFY2(f.transfer->lastProblem().contains(QStringLiteral("Чтение прервано")), qPrintable(f.transfer->lastProblem()));
    // An abort brings no repeat, so there is only the first seek.
    QCOMPARE(f.seeks(), QList<quint32>{0});
    QCOMPARE(f.cached(QStringLiteral("24-05-17.INC")), older);
    // The part is cut at the verified 32767 bytes, although about 40000 had arrived.
    QCOMPARE(f.cached(QStringLiteral("24-05-17.INC.part")), data.left(32767));

    const quint32 resume = f.transfer->resumeOffset(QStringLiteral("24-05-17.INC"), data.size());
    QCOMPARE(resume, quint32(32767));
    // Removes the abort handler so the continued read runs to the end.
    QObject::disconnect(f.transfer.get(), &FileTransfer::progressed, nullptr, nullptr);
    QVERIFY(f.transfer->readDeviceFile(QStringLiteral("24-05-17.INC"), resume, data.size()));
    QCOMPARE(f.seeks(), (QList<quint32>{0, 32767}));
    QCOMPARE(f.cached(QStringLiteral("24-05-17.INC")), data);
    QVERIFY(!cache.exists(QStringLiteral("24-05-17.INC.part")));
    // With the part gone there is nothing to continue, so the offset is back to 0.
    QCOMPARE(f.transfer->resumeOffset(QStringLiteral("24-05-17.INC"), data.size()), quint32(0));
}

void TestReadDeviceFile::aPartThatCannotBeContinuedIsReadAfresh_data()
{
    QTest::addColumn<int>("partSize");
    QTest::addColumn<int>("listed");   // -1: the listing gave no number
    QTest::addColumn<int>("expected");
    QTest::newRow("a part shorter than the card's file goes on") << 1000 << 5000 << 1000;
    QTest::newRow("a part as long as the card's file goes on") << 5000 << 5000 << 5000;
    // A part longer than the listed 5000 bytes cannot be the beginning of that file, so reading
    // starts at 0.
    QTest::newRow("a part longer than the card's file is another file") << 6000 << 5000 << 0;
    QTest::newRow("an empty part holds nothing") << 0 << 5000 << 0;
    QTest::newRow("without a listed size the part is taken") << 1000 << -1 << 1000;
}

void TestReadDeviceFile::aPartThatCannotBeContinuedIsReadAfresh()
{
    QFETCH(int, partSize);
    QFETCH(int, listed);
    QFETCH(int, expected);
    TransferFixture f;
    QFile part(QDir(f.cachePath()).filePath(QStringLiteral("A.INC.part")));
    QVERIFY(part.open(QIODevice::WriteOnly));
    part.write(QByteArray(partSize, 'p'));
    part.close();
    const std::optional<quint64> size = listed < 0 ? std::nullopt : std::optional<quint64>(listed);
    QCOMPARE(f.transfer->resumeOffset(QStringLiteral("A.INC"), size), quint32(expected));
    // B.INC has no part at all.
    QCOMPARE(f.transfer->resumeOffset(QStringLiteral("B.INC"), size), quint32(0));
}

void TestReadDeviceFile::progressNamesTheFileAndClearsAtTheEnd()
{
    TransferFixture f;
    f.card->setFile("24-05-17.INC", randomBytes(50000, 3));
    QVERIFY(f.waitOpen());
    QVERIFY(f.transfer->readDeviceFile(QStringLiteral("24-05-17.INC")));
    // The label names the file at the start, and an empty text clears it at the end.
    QCOMPARE(f.ui.progressTexts, (QStringList{QStringLiteral("Прием файла 24-05-17.INC..."), QString()}));
    QCOMPARE(f.ui.progress, 0);
}

void TestReadDeviceFile::namesThatLeaveTheCacheAreRefused_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("a parent folder") << "../escape.INC";
    QTest::newRow("a path below") << "sub/file.INC";
    QTest::newRow("a backslash path") << "..\\escape.INC";
    QTest::newRow("a drive prefix") << "C:escape.INC";
    QTest::newRow("a control character") << "esc\x01ape.INC";
    QTest::newRow("two dots alone") << "..";
    QTest::newRow("one dot alone") << ".";
    QTest::newRow("no name at all") << "";
    QTest::newRow("a character the link cannot carry") << QString::fromUtf8("\xE2\x82\xAC\xE2\x98\x83.INC");
    // Devices or invalid names on Windows: refused everywhere, so a cache
    // folder can move between machines.
    QTest::newRow("the console device") << "CON";
    QTest::newRow("the null device with an extension") << "nul.txt";
    // On Windows, COM1 to COM9 and LPT1 to LPT9 are reserved device names; COM10 (taken below) is
    // not.
    QTest::newRow("a serial port") << "COM1";
    QTest::newRow("the auxiliary device as a day file") << "AUX.INC";
    QTest::newRow("a printer port in lower case") << "lpt9.IN";
    // Windows drops a trailing dot or blank, so these names would land on a different file.
    QTest::newRow("a name ending in a dot") << "24-05-17.";
    QTest::newRow("a name ending in a blank") << "24-05-17.INC ";
    QTest::newRow("a less-than sign") << "a<b.INC";
    QTest::newRow("a greater-than sign") << "a>b.INC";
    QTest::newRow("a double quote") << "a\"b.INC";
    QTest::newRow("a bar") << "a|b.INC";
    QTest::newRow("a question mark") << "a?b.INC";
    QTest::newRow("an asterisk") << "a*b.INC";
    // A cached copy under this name would occupy the same path as the part of 24-05-17.INC.
    QTest::newRow("the name of a part being received") << "24-05-17.INC.part";
}

void TestReadDeviceFile::namesEveryPlatformCanHoldAreTaken_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("a day file") << "24-05-17.INC";
    // Device names are reserved only as the whole base name, so CONSOLE is accepted.
    QTest::newRow("a device name inside a longer word") << "CONSOLE.INC";
    QTest::newRow("a port number past nine") << "COM10.IN";
    QTest::newRow("a dot inside the name") << "a.b.INC";
    QTest::newRow("a Cyrillic name") << QString::fromUtf8("\xD0\xB4\xD0\xB5\xD0\xBD\xD1\x8C.INC");
}

void TestReadDeviceFile::namesEveryPlatformCanHoldAreTaken()
{
    QFETCH(QString, name);
    // nameProblem is checked here with no link or collector involved.
    QCOMPARE(FileTransfer::nameProblem(name), QString());
}

void TestReadDeviceFile::namesThatLeaveTheCacheAreRefused()
{
    QFETCH(QString, name);
    TransferFixture f;
    QVERIFY(f.waitOpen());
    // A snapshot of the fixture folder, to show that the refused name created nothing anywhere in
    // it.
    const QStringList before = QDir(f.dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

    QVERIFY(!f.transfer->readDeviceFile(name));
    QCOMPARE(f.ui.messages.size(), 1);
    QVERIFY(!f.ui.messages.first().isEmpty());
    // The name is refused before the collector sees command 13 or command 10.
    QCOMPARE(f.commands(13) + f.commands(10), 0);
    QCOMPARE(QDir(f.dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
    QVERIFY(QDir(f.cachePath()).isEmpty());
}

void TestReadDeviceFile::aCacheFileThatCannotBeCreatedFailsTheRead()
{
    TransferFixture f;
    f.card->setFile("A.INC", "data");
    // With the cache pointed at a folder that does not exist, creating the part file fails.
    f.transfer->setCacheFolder(f.dir.filePath(QStringLiteral("no-such-folder")));
    QVERIFY(f.waitOpen());
    QVERIFY(!f.transfer->readDeviceFile(QStringLiteral("A.INC")));
    QCOMPARE(f.ui.messages.size(), 1);
    QVERIFY(f.ui.messages.first().startsWith(QStringLiteral("Невозможно создать файл")));
    // The failure comes before command 13, so the collector is never asked.
    QCOMPARE(f.commands(13), 0);
}

void TestReadDeviceFile::aCacheFileThatCannotBeWrittenFailsTheRead()
{
#ifdef Q_OS_LINUX
    TransferFixture f;
    f.card->setFile("A.INC", randomBytes(5000, 2));
    // On Linux every write to /dev/full fails with no space left, so the part can be opened but
    // not written.
    QVERIFY(QFile::link(QStringLiteral("/dev/full"), QDir(f.cachePath()).filePath(QStringLiteral("A.INC.part"))));
    QVERIFY(f.waitOpen());
    QVERIFY(!f.transfer->readDeviceFile(QStringLiteral("A.INC")));
    QCOMPARE(f.ui.messages.size(), 1);
    QVERIFY2(f.ui.messages.first().startsWith(QStringLiteral("Ошибка записи в файл")), qPrintable(f.ui.messages.first()));
    // A local write error is reported once and not retried, so no question is asked.
    QVERIFY(f.ui.questions.isEmpty());
#else
    QSKIP("needs /dev/full");
#endif
}

void TestReadDeviceFile::anExistingCopyIsReplacedUnderItsRealName()
{
    TransferFixture f;
    const QByteArray data = randomBytes(3000, 4);
    f.card->setFile("24-05-17.INC", data);
    // The older copy is stored under a lower-case spelling of the name.
    QFile old(QDir(f.cachePath()).filePath(QStringLiteral("24-05-17.inc")));
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("an older, longer copy of the same day file ..........................");
    old.close();
    QVERIFY(f.waitOpen());

    QVERIFY(f.transfer->readDeviceFile(QStringLiteral("24-05-17.INC")));
    // Afterwards the cache holds only the lower-case name, now with the new data: no upper-case
    // duplicate and no part remain.
    QCOMPARE(QDir(f.cachePath()).entryList(QDir::Files), QStringList{QStringLiteral("24-05-17.inc")});
    QCOMPARE(f.cached(QStringLiteral("24-05-17.inc")), data);
}

void TestReadDeviceFile::anUnknownFileIsRefusedByTheCollector()
{
    TransferFixture f;
    f.ui.answer = false;
    QVERIFY(f.waitOpen());
    QVERIFY(!f.transfer->readDeviceFile(QStringLiteral("NONE.INC")));
    // All five attempts are refused at command 13, and none reaches command 17.
    QCOMPARE(f.commands(13), 5);
    QCOMPARE(f.commands(17), 0);
    QCOMPARE(f.ui.questions.size(), 1);
}


void TestReadDeviceFile::theRestOfABrokenStreamIsNeverTakenForAReply_data()
{
    QTest::addColumn<bool>("restComes");
    QTest::newRow("the rest keeps coming after the break") << true;
    QTest::newRow("nothing more comes: the quiet line ends the wait") << false;
}

// A collector whose first stream breaks at its first checksum pair and goes
// on sending the rest of it, piece by piece as a line would, while the
// program already starts its next attempt. The data is full of lines that
// read as refusals.
void TestReadDeviceFile::theRestOfABrokenStreamIsNeverTakenForAReply()
{
    QFETCH(bool, restComes);
    // Lines of "\n%N\n" followed by a number repeat through the 40000 bytes, so any slice of the
    // stream can look like a refusal reply.
    QByteArray data;
    while (data.size() < 40000)
        data += QByteArray("\n%N\n") + QByteArray::number(data.size());
    data.truncate(40000);
    // The stream as the collector sends it: a pair after data byte 16383,
    // 32767 and the last, each the crc16 of everything so far, low byte first.
    QByteArray stream;
    for (qsizetype i = 0; i < data.size(); ++i) {
        stream += data[i];
        // (i + 1) % 16384 == 16383 puts pairs after bytes 16383 and 32767, and the final pair
        // follows byte 40000.
        if ((i + 1) % 16384 == 16383 || i + 1 == data.size()) {
            const quint16 crc = crc16(data.left(i + 1));
            stream += char(crc & 0xFF);
            stream += char(crc >> 8);
        }
    }
    // The first attempt gets the first 16383 data bytes followed by a zero pair in place of the
    // computed one. The test expects two reads, so this pair fails its check.
    const QByteArray broken = stream.left(16383) + "\x00\x00";
    // mid(16385) skips those 16383 bytes and the true 2-byte pair. When restComes is false,
    // nothing follows the break.
    QByteArray rest = restComes ? stream.mid(16385) : QByteArray();

    auto port = std::make_shared<FakePortState>();
    QTimer line;   // the rest of the broken stream, 512 bytes every 5 ms
    // The timer adds the rest to the port's incoming bytes piece by piece, so it keeps arriving
    // while the next attempt is already under way.
    QObject::connect(&line, &QTimer::timeout, [&] {
        port->incoming += rest.left(512);
        rest.remove(0, 512);
        if (rest.isEmpty())
            line.stop();
    });
    int reads = 0;
    int opens = 0;
    port->onWrite = [&](FakePortState &s, const QByteArray &bytes) {
        const QByteArray reply = "%A\r\n";
        if (bytes == QByteArray::fromHex("8DE1")) {   // open
            ++opens;
            s.incoming += reply;
        } else if (bytes == QByteArray::fromHex("91E1") || bytes == QByteArray::fromHex("8EE1")) {   // seek, close
            s.incoming += reply;
        } else if (bytes == QByteArray::fromHex("90E1")) {   // read
            // Each read reply announces 40000 bytes. Only the first read gets the broken stream
            // and starts the timer.
            s.incoming += "%D:40000\r" + (reads++ == 0 ? broken : stream);
            if (reads == 1)
                line.start(5);
        }
    };
    QTemporaryDir dir;
    QDir(dir.path()).mkdir(QStringLiteral("cache"));
    RecordingOperator ui;
    LinkTimings timings = fastTimings();
    timings.quietGapMs = 500;   // far longer than the pieces are apart, however slow the machine
    Link link(fakePortFactory(port), ui, timings);
    link.setMeasurementLogPath(QString());
    link.setPort(QStringLiteral("/dev/ttyX"), QStringLiteral("COM7"));
    link.startPump();
    FileTransfer transfer(link, ui);
    transfer.setCacheFolder(dir.filePath(QStringLiteral("cache")));
    // Waits until the link is open before reading.
    QVERIFY(link.waitUntil([&] { return link.state() == Link::Open; }));

    QVERIFY(transfer.readDeviceFile(QStringLiteral("24-05-17.INC")));
    // One broken attempt and one good one.
    QCOMPARE(opens, 2);
    QCOMPARE(reads, 2);
    QFile cached(dir.filePath(QStringLiteral("cache/24-05-17.INC")));
    QVERIFY(cached.open(QIODevice::ReadOnly));
    QVERIFY(cached.readAll() == data);
    QVERIFY(ui.questions.isEmpty());
    // After the good attempt, the link is no longer discarding leftover stream bytes.
    QVERIFY(!link.discardingStream());
    link.setClosing();
}

QTEST_GUILESS_MAIN(TestReadDeviceFile)
#include "test_readdevicefile.moc"
