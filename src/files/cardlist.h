#pragma once
#include "filekind.h"

#include <QList>
#include <QString>
#include <optional>

class CacheList;

// One file on the collector's card, as its directory line gave it.
struct CardEntry
{
    QString name;       // exactly as the collector sent it
    QString sizeText;   // exactly as the collector sent it
    bool cached = false;   // "*": the same file is in the cache
    std::optional<qint64> copySize;   // the cached copy of this name, whatever its size
    FileKind kind = FileKind::Other;

    bool isNew() const { return !cached; }
    // A cached copy is there but its size is not the card's: it is short
    // (read while the day went on, or given up) or another file.
    bool copyDiffers() const
    {
        const std::optional<quint64> listed = listedSize();
        return !cached && copySize && (!listed || quint64(*copySize) != *listed);
    }
    // The size as a number of bytes, when the size text is one.
    std::optional<quint64> listedSize() const;
};

// The list `folder`, kept in caption order and filled from "%DIR:" lines.
class CardList
{
public:
    static constexpr qsizetype maxSizeText = 100;

    struct Change
    {
        enum class Kind { Cleared, Added, Hidden } kind;
        qsizetype index = -1;   // where an entry was added
    };

    // The text after "%DIR:". Empty: the list empties. Otherwise a name, a
    // comma and a size text; the task file "RULE.BIN" is never shown.
    Change addDirLine(const QString &text, const CacheList &cache);
    void clear() { entries_.clear(); }

    const QList<CardEntry> &entries() const { return entries_; }
    bool isEmpty() const { return entries_.isEmpty(); }

private:
    QList<CardEntry> entries_;
    CaptionOrder order_;
};
