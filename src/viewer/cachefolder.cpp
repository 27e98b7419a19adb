/*
 * Lists the files of one folder as entries holding an upper-cased caption and the name on disk,
 * leaving out partial files. The list is sorted by caption in descending, case-insensitive
 * collation order. Lookups by index or by caption read this list, which changes only on refresh().
 */
#include "viewer/cachefolder.h"

#include "common/partfile.h"

#include <QCollator>
#include <QDir>
#include <algorithm>

CacheFolder::CacheFolder(QString folder)
    : m_folder(std::move(folder))
{
}

void CacheFolder::refresh()
{
    m_entries.clear();
    const QStringList names = QDir(m_folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString &name : names)
        if (!partfile::isPart(name))   // a card file still arriving or given up
            m_entries.append({name.toUpper(), name});
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // The comparison is inverted, so the order is descending. The stable sort keeps equal captions
    // in the directory's name order.
    std::stable_sort(m_entries.begin(), m_entries.end(), [&collator](const Entry &a, const Entry &b) {
        return collator.compare(a.caption, b.caption) > 0;
    });
}

QString CacheFolder::caption(int index) const
{
    // An index out of range yields an empty string, and diskPath() does the same.
    return index >= 0 && index < m_entries.size() ? m_entries.at(index).caption : QString();
}

QString CacheFolder::diskPath(int index) const
{
    if (index < 0 || index >= m_entries.size())
        return QString();
    return m_folder + QLatin1Char('/') + m_entries.at(index).diskName;
}

int CacheFolder::indexOf(const QString &caption) const
{
    // The wanted caption is upper-cased the same way, which makes the match case-insensitive; -1
    // means no entry.
    const QString wanted = caption.toUpper();
    for (int i = 0; i < m_entries.size(); ++i)
        if (m_entries.at(i).caption == wanted)
            return i;
    return -1;
}
