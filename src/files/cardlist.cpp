/*
 * Builds the card list from directory lines, sorted by name, and marks each entry as cached or not
 * from the cache list.
 */
#include "cardlist.h"

#include "cachelist.h"

std::optional<quint64> CardEntry::listedSize() const
{
    bool ok = false;
    // Spaces are trimmed and the rest must be a decimal number: " 1024" gives 1024, while empty or
    // other text gives none.
    const quint64 size = sizeText.trimmed().toULongLong(&ok, 10);
    if (!ok)
        return std::nullopt;
    return size;
}

CardList::Change CardList::addDirLine(const QString &text, const CacheList &cache)
{
    // An empty directory line empties the list.
    if (text.isEmpty()) {
        clear();
        return {Change::Kind::Cleared};
    }
    CardEntry entry;
    const qsizetype comma = text.indexOf(QLatin1Char(','));
    // Splits at the first comma; without one the whole line is the name and the size text stays
    // empty. The size text keeps at most `maxSizeText` characters.
    entry.name = comma < 0 ? text : text.left(comma);
    if (comma >= 0)
        entry.sizeText = text.mid(comma + 1, maxSizeText);
    // RULE.BIN in any case is left out of the list.
    if (entry.name.toUpper() == QLatin1String("RULE.BIN"))
        return {Change::Kind::Hidden};
    entry.kind = fileKind(entry.name);
    entry.cached = cache.holdsCopy(entry.name, entry.sizeText);
    entry.copySize = cache.copySize(entry.name);
    const qsizetype at = order_.insertPosition(entries_, entry.name, [](const CardEntry &e) { return e.name; });
    entries_.insert(at, entry);
    return {Change::Kind::Added, at};
}
