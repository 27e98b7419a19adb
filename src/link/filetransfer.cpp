/*
 * Reads a file from the collector into the local cache over the link. FileTransfer runs the
 * exchange (reset, open, seek to the resume point, read, close) and repeats it from the last
 * verified offset after a failure. FileStreamReceiver parses the binary stream that the link hands
 * to consume and checks a checksum pair after each block and after the last byte. Only bytes that
 * a pair has confirmed are written to a part file, and that file replaces the cached copy once the
 * whole file has passed. Streams the link announces when no read is waiting are still parsed, then
 * dropped.
 */
#include "filetransfer.h"

#include "common/savefile.h"
#include "cp1251.h"
#include "link.h"
#include "operatorui.h"
#include "tokens.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QThread>
#include <QtEndian>
#include <array>
#include <limits>

namespace {

// crc16 one byte at a time, as the stream is checked while it arrives.
constexpr std::array<quint16, 256> crcTable = [] {
    // Each entry is its index shifted right through eight steps, so crcUpdate can handle a whole
    // byte with one lookup.
    std::array<quint16, 256> table{};
    for (unsigned i = 0; i < 256; ++i) {
        quint16 crc = quint16(i);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? quint16((crc >> 1) ^ 0xA001) : quint16(crc >> 1);
        table[i] = crc;
    }
    return table;
}();

inline quint16 crcUpdate(quint16 crc, quint8 byte)
{
    // The low byte of the running value, mixed with the new byte, indexes the table, and the old
    // high byte shifts down.
    return quint16((crc >> 8) ^ crcTable[(crc ^ byte) & 0xFF]);
}

// tail_ holds the last four bytes, the newest lowest; the mask ignores the byte just before the
// newest one.
constexpr quint32 markerMask = 0xFFFF00FFu;
constexpr quint32 markerPattern = 0x0D25000Du;   // CR '%' x CR

const QString errorCaption = QStringLiteral("Ошибка");

}  // namespace

// ---- the stream

void FileStreamReceiver::reset()
{
    state_ = State::Idle;
    failure_ = Failure::None;
    length_ = received_ = verified_ = 0;
    // The checksum starts at 0xFFFF, and tail_ is cleared so that no marker is matched across two
    // streams.
    crc_ = 0xFFFF;
    tail_ = 0;
}

void FileStreamReceiver::begin(quint32 length)
{
    reset();
    length_ = length;
    // A zero-length stream has its checkpoint at byte 0, so it starts straight with the pair for
    // the initial checksum.
    state_ = checkpointAt(0) ? State::PairLow : State::Data;
}

void FileStreamReceiver::fail(Failure failure)
{
    state_ = State::Failed;
    failure_ = failure;
}

qint64 FileStreamReceiver::wireLength(quint32 length)
{
    // A pair after every data byte 16383, 32767, ... and one after the last,
    // sent once where both fall together.
    const qint64 pairs = (qint64(length) + 1) / blockSize + (length % blockSize == blockSize - 1 ? 0 : 1);
    // For example, a length of blockSize−1 ends on a checkpoint, which gives 1 + 0 pairs and
    // length + 2 bytes on the wire; a length of 0 gives one pair and 2 bytes.
    return qint64(length) + 2 * pairs;
}

bool FileStreamReceiver::checkpointAt(quint32 count) const
{
    // count is the number of data bytes received so far, so checkpointAt(n) holds right after the
    // nth byte.
    return count == length_ || count % blockSize == blockSize - 1;
}

bool FileStreamReceiver::flush(const char *run, qsizetype size)
{
    // An empty run, or having no onData, counts as accepted.
    return size <= 0 || !onData || onData(QByteArrayView(run, size));
}

qsizetype FileStreamReceiver::feed(const char *data, qsizetype size)
{
    if (!streaming())
        return 0;
    qsizetype runStart = -1;   // first data byte not yet handed on
    // Hands everything since runStart to onData in one call; if it is refused, the receiver fails
    // with DataRejected.
    auto flushRun = [&](qsizetype end) {
        const bool kept = runStart < 0 || flush(data + runStart, end - runStart);
        runStart = -1;
        if (!kept)
            fail(Failure::DataRejected);
        return kept;
    };

    for (qsizetype i = 0; i < size; ++i) {
        const auto byte = quint8(data[i]);
        tail_ = (tail_ << 8) | byte;
        // The marker is looked for in every state, checksum bytes included, since the collector
        // can break off the stream at any point.
        if ((tail_ & markerMask) == markerPattern) {
            const char x = char((tail_ >> 8) & 0xFF);
            // Any other x is the data's own business: the checksums decide.
            if (x == 'N' || x == 'A') {
                // Data before the marker's last byte is handed on first; if that is refused, the
                // failure stays DataRejected.
                if (flushRun(i))
                    fail(x == 'N' ? Failure::Refused : Failure::EarlyAcknowledge);
                // The count returned includes the marker, so the caller does not read it again as
                // text.
                return i + 1;
            }
        }
        switch (state_) {
        case State::Data:
            if (runStart < 0)
                runStart = i;
            crc_ = crcUpdate(crc_, byte);
            ++received_;
            // At a checkpoint the run is handed on before its pair arrives; the consumer holds it
            // as unverified until verified_ moves.
            if (checkpointAt(received_)) {
                if (!flushRun(i + 1))
                    return i + 1;
                state_ = State::PairLow;
            }
            break;
        case State::PairLow:
        case State::PairHigh: {
            // Fires once for the low byte and once for the high byte of each pair.
            if (onCheckpointByte)
                onCheckpointByte();
            const bool low = state_ == State::PairLow;
            // The pair is the running checksum, low byte first; it is never reset between blocks,
            // so each pair covers everything since the stream began.
            if (byte != quint8(low ? crc_ : crc_ >> 8)) {
                fail(Failure::BadChecksum);
                return i + 1;
            }
            if (low) {
                state_ = State::PairHigh;
                break;
            }
            // verified_ moves only once both bytes have matched.
            verified_ = received_;
            if (received_ == length_) {
                state_ = State::Complete;
                return i + 1;
            }
            state_ = State::Data;
            break;
        }
        default:
            // When failed, complete or idle, the receiver takes nothing more and leaves the rest
            // of the buffer to the caller.
            return i;
        }
    }
    // A run still open at the end of the buffer is handed on now; its pair comes in a later call.
    flushRun(size);
    return size;
}

// ---- the transfer

FileTransfer::FileTransfer(Link &link, OperatorUi &ui, QObject *parent)
    : QObject(parent), link_(link), ui_(ui)
{
    linkAlive_ = &link_;
    // Accepted data goes to writeData, which only buffers it until a checkpoint confirms it.
    receiver_.onData = [this](QByteArrayView bytes) { return writeData(bytes); };
    // Text that no token claims, or a frame, right after the data is the
    // data going on: the stream was longer than announced.
    auto trailing = [this] {
        if (watchingTrailer_)
            trailerSeen_ = true;
    };
    // Both connections matter only while watchingTrailer_ is set, that is, after a complete stream
    // and before the close reply.
    connect(&link_, &Link::terminalLine, this, trailing);
    connect(&link_, &Link::frameReceived, this, trailing);
    receiver_.onCheckpointByte = [this] {
        // While data streams no line can arrive: the checkpoints keep the
        // reply time-out and the watchdogs quiet.
        link_.restartSilenceWatchdog();
        if (role_ == StreamRole::Active)
            link_.noteProgress();   // only the stream this read asked for
        else
            link_.restartReplyTimer();
        link_.restartCabinetWatchdog();
    };
    // The link hands announced streams and their bytes to this object.
    link_.setFileSink(this);
}

FileTransfer::~FileTransfer()
{
    // The link may already be gone when windows close after it.
    if (linkAlive_)
        link_.setFileSink(nullptr);
}

bool FileTransfer::receiving() const
{
    // True only while the link is in file mode and the receiver still expects bytes.
    return link_.receivingFile() && streaming();
}

// Names Windows takes for devices whatever their extension ("AUX.INC" too).
static bool isDeviceName(const QString &name)
{
    // Only the part before the first dot counts, trimmed and upper-cased: "aux.inc" gives "AUX".
    const QString base = name.section(QLatin1Char('.'), 0, 0).trimmed().toUpper();
    static const QStringList plain = {QStringLiteral("CON"), QStringLiteral("PRN"), QStringLiteral("AUX"),
                                      QStringLiteral("NUL"), QStringLiteral("CONIN$"), QStringLiteral("CONOUT$")};
    if (plain.contains(base))
        return true;
    if (base.size() != 4 || !(base.startsWith(QLatin1String("COM")) || base.startsWith(QLatin1String("LPT"))))
        return false;
    const QChar digit = base.at(3);
    // COM or LPT followed by 1–9 or by a superscript 1, 2 or 3 is a device name; "COM0" and
    // "COM10" are not.
    return (digit >= QLatin1Char('1') && digit <= QLatin1Char('9')) || digit == QChar(0x00B9)
        || digit == QChar(0x00B2) || digit == QChar(0x00B3);
}

QString FileTransfer::nameProblem(const QString &name)
{
    QString shown = name;
    // The same rules on every platform: a cache copied to Windows must open there.
    bool bad = name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")
        || name.endsWith(QLatin1Char('.')) || name.endsWith(QLatin1Char(' ')) || isDeviceName(name)
        || partfile::isPart(name);
    // Control characters turn into '?' in the shown copy so that the message stays printable;
    // reserved characters are shown as typed.
    for (QChar &c : shown) {
        const char16_t u = c.unicode();
        if (u < 0x20 || u == 0x7F) {
            c = QLatin1Char('?');
            bad = true;
        } else if (QStringView(u"/\\:<>\"|?*").contains(c)) {
            bad = true;
        }
    }
    bool encodable = false;
    // The name must also encode in CP1251, the encoding in which it is sent to the collector.
    cp1251::encode(name, &encodable);
    if (!bad && encodable)
        return {};
    // An empty name gets its own message, because quoting an empty name would tell the operator
    // nothing.
    if (name.isEmpty())
        return QStringLiteral("Файл без имени нельзя сохранить в папке кэша.");
    return QStringLiteral("Недопустимое имя файла: \"%1\".\rФайл не считан.").arg(shown);
}

QString FileTransfer::cachePath(const QString &name) const
{
    // An exact match wins; otherwise an existing file that differs only in letter case is reused,
    // so reading "DATA.TXT" with "data.txt" cached replaces data.txt.
    const QDir dir(cacheFolder_);
    const QString exact = dir.filePath(name);
    if (QFileInfo::exists(exact))
        return exact;
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString &existing : names)
        if (existing.compare(name, Qt::CaseInsensitive) == 0)
            return dir.filePath(existing);
    // With no match, the new file takes the exact name.
    return exact;
}

void FileTransfer::refuse(const QString &text)
{
    problem_ = text;
    // The text is kept for the caller either way; the message box appears only when refusals are
    // to be shown.
    if (showRefusals_)
        ui_.message(text, errorCaption, OperatorUi::Icon::Warning);
}

bool FileTransfer::readDeviceFile(const QString &name, quint32 startOffset, std::optional<quint64> listedSize)
{
    // A read that starts while another runs is refused, since waits process events and could start
    // one read inside another.
    if (reading_)
        return false;
    // reading_ goes back to false on every way out.
    const QScopedValueRollback<bool> guard(reading_, true);
    currentFileName_ = name;
    link_.beginExchange();
    startOffset_ = startOffset;
    listedSize_ = listedSize;
    // Each read starts as Refused, and the paths below overwrite that.
    outcome_ = Outcome::Refused;
    problem_.clear();
    aborted_ = false;

    if (const QString problem = nameProblem(name); !problem.isEmpty()) {
        refuse(problem);
        return false;
    }
    // The name is encoded once here, and attempt sends the same bytes on every repeat.
    const QByteArray encodedName = cp1251::encode(name);
    if (!openPart(name))
        return false;
    // verifiedOffset_ starts at the resume point, which openPart may have lowered to the part
    // file's size.
    verifiedOffset_ = startOffset_;
    writeFailed_ = false;

    // Each pass is one full exchange: a write failure ends the loop at once, and otherwise
    // askRetry decides whether to go again.
    for (;;) {
        const bool done = attempt(encodedName);
        if (writeFailed_) {
            const QString why = cacheFile_.errorString();
            cacheFile_.close();
            refuse(QStringLiteral("Ошибка записи в файл %1.\r%2")
                       .arg(QDir::toNativeSeparators(cacheFile_.fileName()), why));
            return false;
        }
        if (done) {
            cacheFile_.close();
            // keepPart reports its own refusal, and the outcome stays Refused.
            if (!keepPart(name))
                return false;
            link_.restartCabinetWatchdog();
            outcome_ = Outcome::Read;
            return true;
        }
        if (!askRetry()) {
            // What stays in the part file is only what a checksum confirmed.
            cacheFile_.resize(verifiedOffset_);
            cacheFile_.close();
            if (aborted_) {
                outcome_ = Outcome::Aborted;
                problem_ = QStringLiteral("Чтение прервано. Принятые %1 байт сохранены в %2, "
                                          "следующее чтение файла продолжит с этого места.")
                               .arg(verifiedOffset_)
                               .arg(QDir::toNativeSeparators(cacheFile_.fileName()));
                return false;
            }
            // The outcome tells a closing link apart from retries that gave up or an operator who
            // declined.
            outcome_ = link_.closing() ? Outcome::Closing : Outcome::Declined;
            problem_ = QStringLiteral("Ошибка во время приема файла. Позиция: %1").arg(verifiedOffset_);
            return false;
        }
    }
}

bool FileTransfer::openPart(const QString &name)
{
    if (cacheFile_.isOpen())
        cacheFile_.close();
    cacheFile_.setFileName(partPath(name));
    // A read from the start begins a new part; a later start goes on with
    // the part already received, as far as it reaches.
    const QIODevice::OpenMode mode = startOffset_ == 0 ? QIODevice::WriteOnly | QIODevice::Truncate
                                                       : QIODevice::ReadWrite;
    if (!cacheFile_.open(mode)) {
        refuse(QStringLiteral("Невозможно создать файл %1.\r%2")
                   .arg(QDir::toNativeSeparators(cacheFile_.fileName()), cacheFile_.errorString()));
        return false;
    }
    // A part shorter than the requested start moves the start back: a start of 5000 with a
    // 3000-byte part reads from 3000.
    if (cacheFile_.size() < startOffset_)
        startOffset_ = quint32(cacheFile_.size());
    return true;
}

// The verified part becomes the cached copy, replacing the one before it.
bool FileTransfer::keepPart(const QString &name)
{
    const QString part = cacheFile_.fileName();
    const QString target = cachePath(name);
    const qint64 size = QFileInfo(part).size();
    // The size on disk must equal the confirmed count before the part may become the cached copy.
    if (size != qint64(verifiedOffset_)) {
        refuse(QStringLiteral("Файл %1 принят не полностью (%2 из %3 байт).\rФайл не считан.")
                   .arg(QDir::toNativeSeparators(part))
                   .arg(size)
                   .arg(verifiedOffset_));
        return false;
    }
    QString message;
    // On failure the part stays where it is, so a later read can resume from it.
    if (!savefile::replaceWith(part, target, &message)) {
        refuse(message + QStringLiteral("\rПринятые данные остались в файле %1.").arg(QDir::toNativeSeparators(part)));
        return false;
    }
    return true;
}

bool FileTransfer::attempt(const QByteArray &encodedName)
{
    if (aborted_)
        return false;
    // unverified_ holds bytes past the last checkpoint, and written_ counts this stream's bytes
    // already in the file; both restart with each attempt.
    stopped_ = false;
    unverified_.clear();
    written_ = 0;
    // A repeat goes on from the verified point; whatever came after it goes.
    if (!cacheFile_.resize(startOffset_) || !cacheFile_.seek(startOffset_)) {
        writeFailed_ = true;
        return false;
    }

    // Nothing left over from an earlier attempt (the rest of a broken stream,
    // half a line) may answer this one.
    link_.prepareAttempt();
    link_.clearReplyFlags();
    // Reset, then open with the name as argument, then seek; stop() sets stopped_ during any wait,
    // which ends the attempt.
    link_.sendCommand(cmd::Reset);
    link_.flushPort();
    link_.sendArgument(encodedName);
    link_.sendCommand(cmd::OpenFile);
    link_.flushPort();
    if (!link_.awaitReply() || stopped_)
        return false;

    QByteArray offset(4, '\0');
    // The seek offset goes as four little-endian bytes.
    qToLittleEndian<quint32>(startOffset_, offset.data());
    link_.sendArgument(offset);
    link_.sendCommand(cmd::Seek);
    link_.flushPort();
    if (!link_.awaitReply() || stopped_)
        return false;

    receiver_.reset();
    trailerSeen_ = false;
    // Expected marks the next announced stream as this read's; streamAnnounced turns it into
    // Active.
    role_ = StreamRole::Expected;
    link_.sendArgument(QByteArray(4, '\0'));
    link_.sendCommand(cmd::ReadFile);
    link_.flushPort();
    const bool replied = link_.awaitReply();
    // The file counts as received only if this read's stream reached its last pair.
    const bool received = role_ == StreamRole::Active && receiver_.complete();
    if (role_ == StreamRole::Active && receiver_.streaming()) {
        // Given up in the middle (time-out): what is still coming is not for us.
        receiver_.fail(FileStreamReceiver::Failure::Stopped);
        endStream();
        abandonStream();
    }
    // From here on, any further stream the link announces is taken as stray.
    role_ = StreamRole::None;
    // The guard clears watchingTrailer_ on every way out, so later text is not mistaken for a
    // trailer.
    const auto stopWatching = qScopeGuard([this] { watchingTrailer_ = false; });
    if (!replied || !received || stopped_ || writeFailed_)
        return false;
    // The data is flushed before the collector closes the file, and a failure here counts as a
    // write failure, not as something to repeat.
    if (!cacheFile_.flush()) {
        writeFailed_ = true;
        return false;
    }

    link_.sendCommand(cmd::CloseFile);
    link_.flushPort();
    // Text or a frame that came between the end of the data and this reply means the file was
    // longer than announced, so the attempt fails.
    return link_.awaitReply() && !stopped_ && !trailerSeen_;
}

bool FileTransfer::askRetry()
{
    if (aborted_)
        return false;
    // The count lives in the link and so carries over between reads; after a repeated failure the
    // link is reopened first.
    int &retries = link_.readRetries();
    if (retries != 0)
        link_.reopenLink();
    // About nine milliseconds of event processing let the line settle and let an abort or a close
    // arrive.
    for (int round = 0; round < 9 && !link_.closing(); ++round) {
        QCoreApplication::processEvents();
        QThread::msleep(1);
    }
    if (link_.closing() || aborted_)
        return false;
    // The next attempt resumes from the last byte a checksum confirmed.
    startOffset_ = verifiedOffset_;
    // The first silentRepeats failures repeat without asking; the next one resets the count and
    // then asks the operator, or gives up when asking is off.
    if (retries < silentRepeats) {
        ++retries;
        return true;
    }
    retries = 0;
    if (!askOnFailure_)
        return false;
    const QString question = QStringLiteral("Ошибка во время приема файла.\rПозиция: %1\rДлинна файла: %2 байт\r\r"
                                            "Повторить считывание?")
                                 .arg(verifiedOffset_)
                                 .arg(announcedLength_);
    return ui_.ask(question, QStringLiteral("Ошибка. Повторить считывание?"), OperatorUi::Icon::Warning);
}

void FileTransfer::stop()
{
    // Set around each reset: a checkpoint handled in between must not win.
    verifiedOffset_ = 0;
    link_.sendCommand(cmd::Reset);
    link_.flushPort();
    verifiedOffset_ = 0;
    link_.sendCommand(cmd::Reset);
    link_.flushPort();
    verifiedOffset_ = 0;
    // Outside a read, only the resets are sent.
    if (!reading_)
        return;
    stopped_ = true;
    // A stream in progress is failed and its remainder discarded, so the next command finds a
    // quiet line.
    if (role_ == StreamRole::Active && receiver_.streaming()) {
        receiver_.fail(FileStreamReceiver::Failure::Stopped);
        endStream();
        abandonStream();
    }
}

void FileTransfer::abort()
{
    // Only the first abort during a read counts; aborted_ makes both attempt and askRetry give up
    // and keep the verified part.
    if (!reading_ || aborted_)
        return;
    aborted_ = true;
    stopped_ = true;
    // The collector stops streaming, so that the next exchange finds a quiet line.
    link_.sendCommand(cmd::Reset);
    link_.flushPort();
    if (role_ == StreamRole::Active && receiver_.streaming()) {
        receiver_.fail(FileStreamReceiver::Failure::Stopped);
        endStream();
        abandonStream();
    }
}

quint32 FileTransfer::resumeOffset(const QString &name, std::optional<quint64> listedSize) const
{
    // A name that the read would refuse never resumes.
    if (!nameProblem(name).isEmpty())
        return 0;
    const QFileInfo part(partPath(name));
    // A part too big for the 32-bit offset that Seek sends starts again from zero.
    if (!part.isFile() || part.size() <= 0 || part.size() > std::numeric_limits<quint32>::max())
        return 0;
    // A card file only grows: a part longer than the listed file belongs to another one.
    if (listedSize && quint64(part.size()) > *listedSize)
        return 0;
    return quint32(part.size());
}

// ---- binary mode

void FileTransfer::streamAnnounced(QByteArrayView lengthText)
{
    // Only a stream announced while attempt waits for it is this read's; any other is Stray and is
    // still parsed, so its bytes are not taken as text.
    const bool mine = role_ == StreamRole::Expected;
    role_ = mine ? StreamRole::Active : StreamRole::Stray;
    const std::optional<qint64> length = parseDecimal(lengthText);
    // The length plus the start offset must fit in 32 bits; a stray stream may use the full range.
    const qint64 room = qint64(std::numeric_limits<quint32>::max()) - (mine ? startOffset_ : 0);
    // An unparsable or negative length fails the stream with BadLength.
    if (length && *length >= 0 && *length <= room) {
        receiver_.begin(quint32(*length));
        // One wrong digit in the length can land on a checkpoint and pass
        // for the whole file; the listing tells what the card held.
        if (mine && listedSize_ && quint64(startOffset_) + quint64(*length) < *listedSize_)
            receiver_.fail(FileStreamReceiver::Failure::ShorterThanListed);
    } else {
        receiver_.reset();
        receiver_.fail(FileStreamReceiver::Failure::BadLength);
    }
    // Stray streams report neither progress nor a receiving state.
    if (!mine)
        return;
    streamSeen_ = 0;
    announcedLength_ = receiver_.length();
    lastPercent_ = -1;
    Q_EMIT receivingChanged(true);
    // A stream that fails at its announcement is discarded at once.
    if (receiver_.failed()) {
        endStream();
        abandonStream();
    } else {
        showProgress();
    }
}

qsizetype FileTransfer::consume(const char *data, qsizetype size)
{
    if (!receiver_.streaming())
        return 0;
    // verified changes only at a checkpoint, and that is when confirmed bytes go to the cache
    // file.
    const quint32 verifiedBefore = receiver_.verified();
    qsizetype used = receiver_.feed(data, size);
    // Stray streams are fed and checked, but nothing else.
    if (role_ != StreamRole::Active)
        return used;
    // streamSeen_ counts this stream's wire bytes, pairs included, so that abandonStream knows how
    // much is left.
    streamSeen_ += used;
    if (receiver_.verified() != verifiedBefore) {
        if (!writeVerified()) {
            // A failed write ends the stream with DataRejected if it is still running.
            if (receiver_.streaming())
                receiver_.fail(FileStreamReceiver::Failure::DataRejected);
        } else if (!stopped_) {
            // Once stopped, checkpoints that still arrive leave the offset that stop() set.
            verifiedOffset_ = startOffset_ + receiver_.verified();
            Q_EMIT checkpointPassed(verifiedOffset_);
        }
    }
    // Progress counts bytes received, not only verified ones, capped at the announced length.
    Q_EMIT progressed(quint64(startOffset_) + qMin(receiver_.received(), announcedLength_));
    if (receiver_.streaming()) {
        showProgress();
        return used;
    }
    // Trailer watching starts only after a complete stream.
    watchingTrailer_ = receiver_.complete();
    endStream();
    if (!receiver_.failed())
        return used;
    // The rest of a broken stream is data, not text.
    streamSeen_ += size - used;
    // The rest of the buffer is taken as stream data, and abandonStream discards whatever is still
    // to come.
    abandonStream();
    return size;
}

bool FileTransfer::streaming() const
{
    return receiver_.streaming();
}

void FileTransfer::abandonStream()
{
    // An unreadable length leaves only the quiet line to go by.
    const qint64 left = receiver_.failure() == FileStreamReceiver::Failure::BadLength
                            ? std::numeric_limits<qint64>::max()
                            : FileStreamReceiver::wireLength(announcedLength_) - streamSeen_;
    // For example, an announced 100 bytes in one block is 102 on the wire; with 40 seen, 62 are
    // discarded.
    if (left > 0)
        link_.discardStream(left);
}

bool FileTransfer::writeData(QByteArrayView bytes)
{
    if (role_ != StreamRole::Active)
        return true;   // a stream nobody asked for is checked and dropped
    // The bytes stay in memory until writeVerified moves them to the file.
    unverified_.append(bytes);
    return true;
}

bool FileTransfer::writeVerified()
{
    // The verified count minus what is already written is the newly confirmed block, which is the
    // front of unverified_.
    const qsizetype confirmed = qsizetype(receiver_.verified() - written_);
    if (confirmed <= 0 || role_ != StreamRole::Active)
        return true;
    if (cacheFile_.write(unverified_.constData(), confirmed) != confirmed) {
        writeFailed_ = true;
        return false;
    }
    unverified_.remove(0, confirmed);
    written_ = receiver_.verified();
    return true;
}

void FileTransfer::showProgress()
{
    const qint64 maximum = qint64(startOffset_) + announcedLength_;
    const qint64 value = qint64(startOffset_) + qMin(receiver_.received(), announcedLength_);
    // For example, a start of 3000 with an announced 7000 and 2000 received gives 5000*100/10000 =
    // 50%; the display changes only when the percent does.
    if (!showProgress_)
        return;
    const int percent = maximum > 0 ? int(value * 100 / maximum) : 0;
    if (percent == lastPercent_)
        return;
    lastPercent_ = percent;
    ui_.setProgress(percent, QStringLiteral("Прием файла %1...").arg(currentFileName_));
}

void FileTransfer::endStream()
{
    // lastPercent_ goes back to -1 so that the next stream shows its first percent, even one equal
    // to the last one shown here.
    if (showProgress_)
        ui_.setProgress(0, QString());
    lastPercent_ = -1;
    link_.setFileComplete();
    Q_EMIT receivingChanged(false);
}
