/*
 * Lists the cache folder into entries kept in caption order, each upper-cased name paired with its
 * real disk name and size. Card entries compare against it by exact caption and size text, or by
 * name for the size of the copy a read would replace.
 */
#include "cachelist.h"

#include "common/partfile.h"

#include <QDir>
#include <QFileInfo>

CacheList::CacheList(QString folder) : folder_(std::move(folder)) {}

void CacheList::clear()
{
    entries_.clear();
    lastEnumerated_ = -1;
}

void CacheList::relist()
{
    clear();
    const QFileInfoList files =
        QDir(folder_).entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo &info : files) {
        // A card file still arriving, or given up half way, is no cached copy.
        if (partfile::isPart(info.fileName()))
            continue;
        CacheEntry entry;
        entry.caption = info.fileName().toUpper();
        entry.size = info.size();
        entry.diskName = info.fileName();
        entry.kind = fileKind(entry.caption);
        // The position comes from `order_`, so the list stays sorted whatever order the folder
        // gives.
        const qsizetype at =
            order_.insertPosition(entries_, entry.caption, [](const CacheEntry &e) { return e.caption; });
        entries_.insert(at, entry);
        // Records where the last file from the folder was inserted, not the last index in the
        // list.
        lastEnumerated_ = at;
    }
}

QString CacheList::diskPath(qsizetype index) const
{
    if (index < 0 || index >= entries_.size())
        return {};
    return QDir(folder_).filePath(entries_[index].diskName);
}

std::optional<qint64> CacheList::copySize(const QString &cardName) const
{
    // Upper-cases the card name so names differing only in case find the same copy.
    const QString caption = cardName.toUpper();
    for (const CacheEntry &e : entries_)
        if (e.caption == caption)
            return e.size;
    return std::nullopt;
}

bool CacheList::holdsCopy(const QString &cardName, const QString &sizeText) const
{
    for (const CacheEntry &e : entries_)
        if (e.caption == cardName && e.sizeText() == sizeText)
            return true;
    return false;
}
