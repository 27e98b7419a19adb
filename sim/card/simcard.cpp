/*
 * Simulates the collector's SD card as an in-memory list of named files and answers the card
 * commands the Collector receives. Each command except reset is wrapped by install(), which
 * answers Nak for a one-shot refusal or an absent card, and otherwise runs the content provider
 * once before the handler. Reading goes through openFile or openCurrent, which set readName_ and
 * position_, then seek, then readFile. readFile hands the rest of the file to startStream, which
 * adds CRC pairs, applies an optional fault and pushes everything into the OutputPacer. onReleased
 * forwards each released chunk and ends streaming mode when the pacer is empty. Writing goes
 * through createFile, which sets writeName_, then writeBlock, which appends to that file.
 */
#include "simcard.h"

#include "link/cp1251.h"
#include "sim/commandcodes.h"

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QTimer>
#include <QtEndian>
#include <utility>

namespace {

// A pair follows data byte 16383, 32767 and so on, counted from 1, because encodeStream tests
// count % 16384 == 16383 and not count % 16384 == 0.
constexpr qint64 checkpointSpacing = 16384;
constexpr int ptyStreamRate = 200000;   // bytes/s a pseudo-terminal reader keeps up with

// One byte of a CRC-16 taken least significant bit first with the reflected polynomial 0xA001.
// encodeStream seeds it with 0xFFFF and never resets it between pairs, so each pair covers all
// data sent so far.
quint16 crcStep(quint16 crc, quint8 byte)
{
    crc ^= byte;
    for (int bit = 0; bit < 8; ++bit)
        crc = (crc & 1) ? quint16((crc >> 1) ^ 0xA001) : quint16(crc >> 1);
    return crc;
}

bool isTaskFile(const QByteArray &name)
{
    // The comparison ignores case, so "rule.bin" is also a task file, and openCurrent never picks
    // it.
    return name.toUpper() == "RULE.BIN";
}

}  // namespace

SimCard::SimCard(Collector &collector) : QObject(&collector), collector_(collector)
{
    namespace c = collectorcmd;
    using Argument = Collector::Argument;
    // Every command installed here answers Nak, without running its handler, while a refusal for
    // it is queued or the card is reported absent.
    install(c::openFile, Argument::Checked, &SimCard::openFile);
    install(c::openCurrent, Argument::Checked, &SimCard::openCurrent);
    install(c::seek, Argument::Checked, &SimCard::seek);
    install(c::readFile, Argument::Checked, &SimCard::readFile);
    install(c::closeFile, Argument::None, &SimCard::closeFile);
    install(c::listDir, Argument::None, &SimCard::listDir);
    install(c::deleteFile, Argument::Checked, &SimCard::deleteFile);
    install(c::createFile, Argument::Checked, &SimCard::createFile);
    install(c::writeBlock, Argument::Checked, &SimCard::writeBlock);
    // A reset ends a stream in progress; it concerns the card only then.
    collector_.setCommandHandler(c::reset, Argument::Ignored, [this](const Request &r) { return this->reset(r); });
    // The pacer releases the stream in chunks; onReleased writes each one to the collector and
    // finishes the stream when nothing is left.
    connect(&pacer_, &OutputPacer::released, this, &SimCard::onReleased);
}

void SimCard::install(quint8 code, Collector::Argument argument, Reply (SimCard::*handler)(const Request &))
{
    collector_.setCommandHandler(code, argument, [this, code, handler](const Request &r) {
        // remove() is true only when the code was queued, so each refusal takes effect once. The
        // || stops before touch(), so a refused command does not run the content provider.
        if (refuseOnce_.remove(code) || !touch())
            return Reply::Nak;
        return (this->*handler)(r);
    });
}

bool SimCard::touch()
{
    // The provider is cleared before it is called, so it runs at most once. A provider that
    // installs another provider from inside the call keeps the new one.
    if (provider_)
        std::exchange(provider_, {})(*this);
    // The provider has already run at this point, so the files exist even while the card is
    // reported absent.
    return collector_.config().cardPresent;
}

// ---- content

qsizetype SimCard::indexOf(const QByteArray &name) const
{
    // A linear scan that compares upper-cased names and returns the first match. "log1.txt" finds
    // an entry stored as "LOG1.TXT".
    const QByteArray wanted = name.toUpper();
    for (qsizetype i = 0; i < files_.size(); ++i)
        if (files_[i].name.toUpper() == wanted)
            return i;
    return -1;
}

void SimCard::setFile(const QByteArray &name, const QByteArray &data)
{
    const qsizetype i = indexOf(name);
    // A replacement also takes the caller's spelling: setFile("A.TXT", ...) over an entry "a.txt"
    // leaves it named "A.TXT".
    if (i >= 0)
        files_[i] = {name, data};
    else
        files_.append({name, data});
}

bool SimCard::removeFile(const QByteArray &name)
{
    // readName_ and writeName_ are left alone. A later seek, read or write on that name fails its
    // lookup and answers Nak.
    const qsizetype i = indexOf(name);
    if (i < 0)
        return false;
    files_.removeAt(i);
    return true;
}

std::optional<QByteArray> SimCard::file(const QByteArray &name) const
{
    const qsizetype i = indexOf(name);
    if (i < 0)
        return std::nullopt;
    return files_[i].data;
}

QList<SimCard::File> SimCard::files() const
{
    return files_;
}

bool SimCard::loadFolder(const QString &folder, QString *error)
{
    const QDir dir(folder);
    if (!dir.exists()) {
        if (error)
            *error = QStringLiteral("no folder %1").arg(folder);
        return false;
    }
    // QDir::Files without QDir::Hidden lists only visible plain files, in name order. A name
    // already on the card, in any case, is replaced.
    for (const QFileInfo &info : dir.entryInfoList(QDir::Files, QDir::Name)) {
        bool encodable = false;
        const QByteArray name = cp1251::encode(info.fileName(), &encodable);
        QFile f(info.filePath());
        // The first file that fails ends the load. Files taken before it stay on the card, and
        // error names the failing path.
        if (!encodable || !f.open(QIODevice::ReadOnly)) {
            if (error)
                *error = QStringLiteral("cannot serve %1").arg(info.filePath());
            return false;
        }
        setFile(name, f.readAll());
    }
    return true;
}

void SimCard::clearStreamFaults()
{
    faults_.clear();
    persistentFault_.reset();
}

// ---- commands

SimCard::Reply SimCard::openFile(const Request &r)
{
    // The name is kept as the request spelled it. Later lookups go through indexOf, so case does
    // not matter.
    if (indexOf(r.argument) < 0)
        return Reply::Nak;
    readName_ = r.argument;
    position_ = 0;
    return Reply::Ack;
}

SimCard::Reply SimCard::openCurrent(const Request &r)
{
    // The argument must be exactly the bytes "current", in lower case.
    if (r.argument != "current")
        return Reply::Nak;
    // The file being written today: the newest day file.
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    QByteArray newest;
    // The greatest name in case-insensitive collation, RULE.BIN excluded, is taken as newest:
    // "b2.log" beats "A1.LOG". Because the test is a strict > 0, the first of two names that
    // compare equal wins.
    for (const File &f : std::as_const(files_))
        if (!isTaskFile(f.name)
            && (newest.isEmpty() || collator.compare(QString::fromLatin1(f.name), QString::fromLatin1(newest)) > 0))
            newest = f.name;
    // An empty card, or one holding only RULE.BIN, answers Nak and leaves any earlier read file
    // open.
    if (newest.isEmpty())
        return Reply::Nak;
    readName_ = newest;
    position_ = 0;
    return Reply::Ack;
}

SimCard::Reply SimCard::seek(const Request &r)
{
    const auto data = readName_.isEmpty() ? std::nullopt : file(readName_);
    // Seeking needs an open read file that still exists and exactly four argument bytes.
    if (r.argument.size() != 4 || !data)
        return Reply::Nak;
    // A little-endian offset: bytes 10 00 00 00 give 16.
    const qint64 offset = qFromLittleEndian<quint32>(r.argument.constData());
    // An offset equal to the size is accepted. The next read then streams no data, only the CRC
    // pair of the empty stream.
    if (offset > data->size())
        return Reply::Nak;
    position_ = offset;
    return Reply::Ack;
}

SimCard::Reply SimCard::readFile(const Request &r)
{
    const auto data = readName_.isEmpty() ? std::nullopt : file(readName_);
    // The four argument bytes are required but their value is not used: the stream always runs
    // from position_ to the end.
    if (r.argument.size() != 4 || !data)
        return Reply::Nak;
    const QByteArray rest = data->mid(position_);
    // position_ moves to the end, so a second read without a seek streams an empty file.
    position_ = data->size();
    startStream(rest);
    return Reply::None;   // the stream is the answer
}

SimCard::Reply SimCard::closeFile(const Request &)
{
    // Both the read and the write file are closed by one command.
    readName_.clear();
    writeName_.clear();
    return Reply::Ack;
}

SimCard::Reply SimCard::listDir(const Request &)
{
    // The listing starts with a bare "%DIR:" line, then one "%DIR:name,size" line per file, in
    // list order.
    QByteArray lines = QByteArray("%DIR:") + Collector::lineEnd;
    for (const File &f : std::as_const(files_))
        lines += "%DIR:" + f.name + ',' + QByteArray::number(f.data.size()) + Collector::lineEnd;
    // The listing is the whole answer, so no Ack or Nak follows.
    collector_.sendBytes(lines);
    return Reply::None;
}

SimCard::Reply SimCard::deleteFile(const Request &r)
{
    const qsizetype i = indexOf(r.argument);
    if (i < 0)
        return Reply::Nak;
    // Open names that match the deleted file in any case are cleared, so a following seek, read or
    // write answers Nak.
    const QByteArray name = files_[i].name.toUpper();
    if (readName_.toUpper() == name)
        readName_.clear();
    if (writeName_.toUpper() == name)
        writeName_.clear();
    files_.removeAt(i);
    return Reply::Ack;
}

SimCard::Reply SimCard::createFile(const Request &r)
{
    const QByteArray &name = r.argument;
    // A name must be 1 to 255 bytes long with no slash or backslash, otherwise the command answers
    // Nak.
    if (name.isEmpty() || name.size() > 255 || name.contains('/') || name.contains('\\'))
        return Reply::Nak;
    const qsizetype i = indexOf(name);
    // An existing file is truncated and written under its stored spelling, so writeBlock's lookup
    // finds it.
    if (i >= 0) {
        files_[i].data.clear();   // the entry keeps its name
        writeName_ = files_[i].name;
    } else {
        // The card's short names are upper case.
        writeName_ = name.toUpper();
        files_.append({writeName_, {}});
    }
    return Reply::Ack;
}

SimCard::Reply SimCard::writeBlock(const Request &r)
{
    const qsizetype i = writeName_.isEmpty() ? -1 : indexOf(writeName_);
    // Each block is at most maxBlock (256) bytes. An empty block is accepted and adds nothing.
    if (i < 0 || r.argument.size() > maxBlock)
        return Reply::Nak;
    files_[i].data += r.argument;
    return Reply::Ack;
}

// Registered without install(), so neither a queued refusal nor an absent card turns reset into
// Nak, and it never runs the content provider.
SimCard::Reply SimCard::reset(const Request &)
{
    // Dropping whenDrained_ also cancels a Disconnect fault that was waiting for the end of the
    // stream.
    pacer_.clear();
    whenDrained_ = {};
    collector_.setStreaming(false);
    return Reply::None;
}

// ---- streams

QByteArray SimCard::encodeStream(QByteArrayView data)
{
    const qint64 length = data.size();
    QByteArray out;
    // Data plus two bytes per checkpoint, with room for two more pairs. For 40000 bytes the pairs
    // follow 16383, 32767 and 40000, giving 40006 bytes; 40008 are reserved.
    out.reserve(length + 2 * (length / checkpointSpacing + 2));
    quint16 crc = 0xFFFF;
    auto pair = [&] {
        out.append(char(crc & 0xFF));
        out.append(char(crc >> 8));
    };
    // An empty stream is just the pair of the starting value 0xFFFF.
    if (length == 0)
        pair();
    for (qint64 i = 0; i < length; ++i) {
        const auto byte = quint8(data[i]);
        crc = crcStep(crc, byte);
        out.append(char(byte));
        const qint64 count = i + 1;
        // When the last byte falls on a checkpoint, for example a length of 16383, the || adds a
        // single pair, not two.
        if (count == length || count % checkpointSpacing == checkpointSpacing - 1)
            pair();
    }
    return out;
}

void SimCard::startStream(const QByteArray &data)
{
    // The count rises even for an empty read.
    ++streams_;
    QByteArray body = encodeStream(data);
    // The trailing "%A" is added before any fault, so fault offsets count it and a truncating
    // fault can cut it off.
    if (ackAfterStream_)
        body += "\r%A\r";
    std::optional<StreamFault> fault = persistentFault_;
    // A queued fault is taken in preference to the persistent one and is used up. The persistent
    // fault stays for every stream.
    if (!faults_.isEmpty())
        fault = faults_.takeFirst();

    std::function<void()> action;
    qint64 announced = data.size();
    // AnnounceLength only changes the number in the header; the fault is then dropped, so the body
    // goes out intact.
    if (fault && fault->kind == StreamFault::Kind::AnnounceLength) {
        announced = fault->offset;
        fault.reset();
    }
    if (fault) {
        // The offset is clamped to the body: -5 acts as 0, and an offset past the end acts as
        // body.size().
        const qsizetype at = qBound<qsizetype>(0, fault->offset, body.size());
        switch (fault->kind) {
        case StreamFault::Kind::FlipByte:
            // At an offset equal to body.size() there is no byte to change, and the stream goes
            // out unchanged.
            if (at < body.size())
                body[at] = char(body[at] ^ 0x5A);
            break;
        case StreamFault::Kind::DropBytes:
            // A negative count drops nothing. A count running past the end removes the bytes up to
            // the end.
            body.remove(at, qMax(0, fault->count));
            break;
        case StreamFault::Kind::EmbeddedReply:
            body.truncate(at);
            // The body ends at the offset with CR '%' reply CR, as if the card answered in the
            // middle of the data.
            body += QByteArray("\r%") + fault->reply + '\r';
            break;
        case StreamFault::Kind::SilenceFrom:
            body.truncate(at);
            break;
        case StreamFault::Kind::AnnounceLength:
            break;
        case StreamFault::Kind::Disconnect: {
            body.truncate(at);
            const int ms = fault->disconnectMs;
            Collector *collector = &collector_;
            // This runs only after the truncated body has drained. The reconnect timer uses the
            // collector as its context, so it is dropped if the collector is destroyed first.
            action = [collector, ms] {
                collector->setDisconnected(true);
                QTimer::singleShot(ms, collector, [collector] { collector->setDisconnected(false); });
            };
            break;
        }
        }
    }

    // The signal carries the real data length, even when the header announces another number.
    emit streamStarted(data.size());
    // One terminator only: the byte after it is already data.
    const QByteArray header = "%D:" + QByteArray::number(announced) + '\r';
    // The drained action and streaming mode are set before the push, so they are in place whenever
    // the pacer releases the last bytes.
    whenDrained_ = std::move(action);
    collector_.setStreaming(true);
    pacer_.push(header + body);
}

void SimCard::onReleased(const QByteArray &bytes)
{
    collector_.sendBytes(bytes);
    // Streaming mode ends only when the pacer holds no more bytes.
    if (pacer_.pending() > 0)
        return;
    collector_.setStreaming(false);
    // The action is cleared before it runs, so it fires once per stream.
    if (whenDrained_)
        std::exchange(whenDrained_, {})();
}

bool serveCardFolder(Collector &collector, const QString &folder, bool paced, QString *error)
{
    // The card belongs to the collector from here on, even when the folder
    // cannot be read (the tool then ends).
    auto *card = new SimCard(collector);
    if (!card->loadFolder(folder, error))
        return false;
    // The card is not paced at the line rate when unpaced, but it is still held to the rate a
    // pseudo-terminal reader keeps up with.
    card->setStreamRate(paced ? OutputPacer::lineRate : ptyStreamRate);
    return true;
}
