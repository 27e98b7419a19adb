#include "textfile.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <algorithm>

#include "link/cp1251.h"

#include "common/savefile.h"

namespace textfile {

ReadBytes readBytes(const QString &path, qint64 maxBytes)
{
    ReadBytes result;
    QFile file(path);
    if (!file.exists()) {
        result.status = ReadStatus::Missing;
        return result;
    }
    result.status = ReadStatus::Unreadable;
    if (!file.open(QIODevice::ReadOnly)) {
        result.error = file.errorString();
        return result;
    }
    const qint64 size = file.size();
    if (size > maxBytes) {
        result.error = QStringLiteral("файл больше %1 байт").arg(maxBytes);
        return result;
    }
    // Read one byte past the limit so that a file growing under us is caught.
    QByteArray bytes = file.read(maxBytes + 1);
    if (file.error() != QFileDevice::NoError) {
        result.error = file.errorString();
        return result;
    }
    if (bytes.size() > maxBytes) {
        result.error = QStringLiteral("файл больше %1 байт").arg(maxBytes);
        return result;
    }
    result.bytes = std::move(bytes);
    result.status = ReadStatus::Ok;
    return result;
}

// A file saved by a modern editor is UTF-8, with or without a byte-order
// mark. Code page 1251 text is never valid UTF-8 once it holds a letter
// outside ASCII (a Cyrillic byte is not followed by continuation bytes), so
// valid UTF-8 with such bytes is taken for UTF-8 and turned into the same
// code page 1251 bytes; what 1251 cannot hold is refused.
static bool toCodePage(QByteArray &bytes, QString *error)
{
    const bool marked = bytes.startsWith("\xEF\xBB\xBF");
    if (marked)
        bytes.remove(0, 3);
    const bool plainAscii = std::all_of(bytes.cbegin(), bytes.cend(), [](char c) { return quint8(c) < 0x80; });
    if (plainAscii)
        return true;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    if (utf8.hasError()) {
        if (!marked)
            return true;   // code page 1251 as it should be
        *error = QStringLiteral("файл помечен как UTF-8, но содержит неверные байты");
        return false;
    }
    bool encodable = false;
    const QByteArray converted = cp1251::encode(text, &encodable);
    if (!encodable) {
        *error = QStringLiteral("файл в кодировке UTF-8 содержит символы, которых нет в кодировке Windows-1251");
        return false;
    }
    bytes = converted;
    return true;
}

ReadResult readLines(const QString &path, qint64 maxBytes)
{
    ReadBytes raw = readBytes(path, maxBytes);
    ReadResult result;
    result.status = raw.status;
    result.error = raw.error;
    if (raw.status != ReadStatus::Ok)
        return result;
    if (!toCodePage(raw.bytes, &result.error)) {
        result.status = ReadStatus::Unreadable;
        return result;
    }
    for (QByteArray &line : raw.bytes.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        if (!line.trimmed().isEmpty())
            result.lines.append(std::move(line));
    }
    return result;
}

bool writeBytes(const QString &path, const QByteArray &bytes, QString *error)
{
    return savefile::save(path, bytes, error);
}

bool writeLines(const QString &path, const QList<QByteArray> &lines, QString *error)
{
    QByteArray bytes;
    for (const auto &line : lines)
        bytes += line + "\r\n";
    return writeBytes(path, bytes, error);
}

bool moveAside(const QString &path, QString *newPath, QString *error)
{
    QString target = path + QStringLiteral(".bad");
    for (int n = 2; QFileInfo::exists(target); ++n) {
        if (n > 1000) {
            if (error)
                *error = QStringLiteral("нет свободного имени для копии");
            return false;
        }
        target = path + QStringLiteral(".bad%1").arg(n);
    }
    QFile file(path);
    if (!file.rename(target)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    if (newPath)
        *newPath = target;
    return true;
}

}  // namespace textfile
