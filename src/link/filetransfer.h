#pragma once
#include "common/partfile.h"
#include "filestreamsink.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QFile>
#include <QPointer>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

class Link;
class OperatorUi;

// The binary stream that follows a "%D:" line: the announced number of data
// bytes, with the crc16 of all data so far (low byte first) inserted after
// data byte 16383, 32767, ... and after the last one. The four bytes CR '%' x CR
// anywhere in it are the collector breaking in: 'N' refuses, 'A' acknowledges.
// It never touches a port: feeding it byte by byte or in one chunk gives the
// same data, checkpoints and outcome.
class FileStreamReceiver
{
public:
    static constexpr quint32 blockSize = 16384;

    // Bytes on the line for `length` data bytes: the data and every checksum pair.
    static qint64 wireLength(quint32 length);

    enum class State { Idle, Data, PairLow, PairHigh, Complete, Failed };
    enum class Failure {
        None, BadLength, BadChecksum, Refused, EarlyAcknowledge, DataRejected, Stopped,
        ShorterThanListed,   // the announced length would leave the file shorter than the card listed it
    };

    // Receives the data bytes as they pass; returning false (the bytes could
    // not be kept) fails the stream.
    std::function<bool(QByteArrayView)> onData;
    // Every checksum byte as it arrives: the stream is alive.
    std::function<void()> onCheckpointByte;

    void begin(quint32 length);
    void fail(Failure failure);   // from outside: the stream cannot be used
    void reset();                 // back to idle, callbacks kept

    // Takes bytes until the stream completes or fails; returns how many it took.
    qsizetype feed(const char *data, qsizetype size);

    State state() const { return state_; }
    bool streaming() const { return state_ == State::Data || state_ == State::PairLow || state_ == State::PairHigh; }
    bool complete() const { return state_ == State::Complete; }
    bool failed() const { return state_ == State::Failed; }
    Failure failure() const { return failure_; }
    quint32 length() const { return length_; }
    quint32 received() const { return received_; }   // data bytes so far
    quint32 verified() const { return verified_; }   // data bytes confirmed by a checksum pair

private:
    bool checkpointAt(quint32 count) const;
    bool flush(const char *run, qsizetype size);

    State state_ = State::Idle;
    Failure failure_ = Failure::None;
    quint32 length_ = 0;
    quint32 received_ = 0;
    quint32 verified_ = 0;
    quint16 crc_ = 0xFFFF;
    quint32 tail_ = 0;   // the last four bytes, oldest in the high byte
};

// Reads card files into the cache folder: opens a file on the collector,
// positions it and receives its stream, repeating a broken attempt from the
// last verified point. It is the link's file stream sink for as long as it lives.
class FileTransfer : public QObject, public FileStreamSink
{
    Q_OBJECT
public:
    static constexpr int silentRepeats = 4;

    FileTransfer(Link &link, OperatorUi &ui, QObject *parent = nullptr);
    ~FileTransfer() override;

    void setCacheFolder(const QString &folder) { cacheFolder_ = folder; }
    QString cacheFolder() const { return cacheFolder_; }

    enum class Outcome {
        Read,       // the cache holds the whole file
        Refused,    // the name or the cache file cannot be used; told to the operator
        Declined,   // the operator declined to repeat a failed attempt
        Aborted,    // the operator ended the read; the verified part stays for resuming
        Closing,    // the program is closing
    };

    // Reads a card file into the cache. The data arrives in NAME.part beside
    // the cached copy, which it replaces only when the whole file is verified
    // and the collector closed it; a failed read leaves the cached copy as it
    // was and the verified part in NAME.part. `listedSize` is the size the
    // card listing gave: a card file never shrinks, so a stream that would
    // end before it is broken. True only for Outcome::Read.
    bool readDeviceFile(const QString &name, quint32 startOffset = 0,
                        std::optional<quint64> listedSize = std::nullopt);
    Outcome lastOutcome() const { return outcome_; }
    // Why the last read was refused or failed to keep its data; empty otherwise.
    QString lastProblem() const { return problem_; }
    // A batch reports every refusal at its end: refusals are then only kept
    // in lastProblem() instead of being shown one by one.
    void setShowRefusals(bool show) { showRefusals_ = show; }
    // Without a person to ask, a read that failed its silent repeats ends
    // as declined instead of asking whether to go on.
    void setAskOnFailure(bool ask) { askOnFailure_ = ask; }
    // "Стоп": the running attempt fails and its repeat starts from the beginning.
    void stop();
    // "Прервать": the read ends at once without a question; what checksums
    // confirmed stays in NAME.part, from where a later read goes on.
    void abort();
    // Where a read of `name` can go on: the size of its part, when there is
    // one that the card's file can continue; 0 otherwise.
    quint32 resumeOffset(const QString &name, std::optional<quint64> listedSize) const;
    // A batch shows its own progress; the transfer then only reports it.
    void setShowProgress(bool show) { showProgress_ = show; }

    bool reading() const { return reading_; }
    // Binary mode as the file buttons see it.
    bool receiving() const;
    quint32 verifiedOffset() const { return verifiedOffset_; }
    quint32 startOffset() const { return startOffset_; }
    quint32 announcedLength() const { return announcedLength_; }

    // Why a card file name cannot name a file of the cache folder on any
    // platform; empty when it can.
    static QString nameProblem(const QString &name);
    // The cache file for a card name: an existing file whose name differs only
    // in case is the same file, as on the collector's card.
    QString cachePath(const QString &name) const;
    QString partPath(const QString &name) const { return cachePath(name) + partfile::suffix; }

    // FileStreamSink
    void streamAnnounced(QByteArrayView lengthText) override;
    qsizetype consume(const char *data, qsizetype size) override;
    bool streaming() const override;

Q_SIGNALS:
    void receivingChanged(bool receiving);
    void checkpointPassed(quint32 verifiedOffset);
    // Data bytes of the file received so far, counted from its start.
    void progressed(quint64 fileOffset);

private:
    enum class StreamRole { None, Expected, Active, Stray };

    bool attempt(const QByteArray &encodedName);
    bool openPart(const QString &name);
    bool keepPart(const QString &name);
    bool askRetry();
    bool writeData(QByteArrayView bytes);
    bool writeVerified();
    void showProgress();
    void endStream();
    void abandonStream();
    void refuse(const QString &text);

    Link &link_;
    QPointer<QObject> linkAlive_;   // the link, while it lives
    OperatorUi &ui_;
    QString cacheFolder_ = QStringLiteral("cache");
    FileStreamReceiver receiver_;
    QFile cacheFile_;
    QString currentFileName_;
    StreamRole role_ = StreamRole::None;
    bool reading_ = false;
    bool stopped_ = false;
    bool aborted_ = false;
    bool showProgress_ = true;
    bool askOnFailure_ = true;
    // Data of the current attempt past its last checkpoint: it reaches the
    // part only when its checksum pair confirms it, so a part on disk never
    // holds a byte that was not verified, whatever ends the program.
    QByteArray unverified_;
    quint32 written_ = 0;   // data bytes of the current attempt in the part
    bool writeFailed_ = false;
    quint32 startOffset_ = 0;
    quint32 verifiedOffset_ = 0;
    quint32 announcedLength_ = 0;
    qint64 streamSeen_ = 0;   // bytes of the current stream taken so far
    int lastPercent_ = -1;
    std::optional<quint64> listedSize_;
    // From the final pair to the close reply nothing but the collector's own
    // lines may come: anything else is data beyond the announced length.
    bool watchingTrailer_ = false;
    bool trailerSeen_ = false;
    Outcome outcome_ = Outcome::Read;
    QString problem_;
    bool showRefusals_ = true;
};
