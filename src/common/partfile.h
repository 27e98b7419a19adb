#pragma once
#include <QLatin1StringView>
#include <QString>

// A card file is received as NAME.part beside its cached copy NAME and takes
// its place only when whole; a part is never a cached file of its own.
namespace partfile {

inline constexpr QLatin1StringView suffix{".part"};

inline bool isPart(const QString &fileName)
{
    return fileName.endsWith(suffix, Qt::CaseInsensitive);
}

}  // namespace partfile
