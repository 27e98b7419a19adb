#pragma once
#include <QList>
#include <QString>

// How far a batch of card files has come and how long the rest will take.
// It knows the sizes the card listed and the line rate; once the batch has
// run for a while it goes by the rate it has really seen, which includes the
// requests between the streams. Time is given by the caller, so the figures
// follow whatever clock drives them.
class BatchProgress
{
public:
    struct File
    {
        QString name;
        quint64 size = 0;   // as the card listed it; 0 when it gave no number
    };

    // Data bytes per second a line of `lineRate` bytes per second carries:
    // each block of 16384 data bytes comes with a checksum pair.
    static double dataRate(int lineRate);
    // The seen rate is trusted from this much time and data on.
    static constexpr qint64 settleMs = 1500;
    static constexpr quint64 settleBytes = 32768;

    void start(const QList<File> &files, qint64 nowMs, int lineRate);
    // File `index` starts; `resumedFrom` bytes of it are already in its part.
    void fileStarted(int index, quint64 resumedFrom, qint64 nowMs);
    // The file has `offset` data bytes so far, counted from its start.
    void fileProgress(quint64 offset, qint64 nowMs);
    void fileFinished(qint64 nowMs);

    int fileCount() const { return int(files_.size()); }
    int fileNumber() const { return index_ + 1; }   // 1-based, as shown
    QString fileName() const;
    quint64 bytesTotal() const;
    quint64 bytesDone() const;
    // Bytes per second: seen once settled, from the line rate before.
    double rate() const;
    qint64 msLeft() const;
    int percent() const;

    // "Файл 2 из 5: 24-05-17.INC, 1,2 из 6,8 МБ, 45,0 КБ/с, осталось 2:28"
    QString text() const;

private:
    QList<File> files_;
    int index_ = -1;
    bool currentFinished_ = true;
    quint64 finishedBytes_ = 0;   // of the files before the current one
    quint64 currentBytes_ = 0;    // of the current file
    quint64 skippedBytes_ = 0;    // already in parts: done, but not carried now
    qint64 startMs_ = 0;
    qint64 nowMs_ = 0;
    double lineDataRate_ = 0;
};
