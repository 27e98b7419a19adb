#include "savefile.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace savefile {

QString failureText(const QString &path, const QString &reason)
{
    return QStringLiteral("Не удалось записать файл %1: %2").arg(QDir::toNativeSeparators(path), reason);
}

bool save(const QString &path, const std::function<bool(QIODevice &)> &write, QString *message)
{
    QSaveFile file(path);
    auto fail = [&](const QString &reason) {
        if (file.isOpen())
            file.cancelWriting();
        if (message)
            *message = failureText(path, reason);
        return false;
    };
    if (!file.open(QIODevice::WriteOnly))
        return fail(file.errorString());
    if (!write(file))
        return fail(file.error() != QFileDevice::NoError ? file.errorString()
                                                         : QStringLiteral("данные не подготовлены"));
    // A buffered write that the disk refused shows up only when the buffer
    // goes out; commit() alone may not notice it, so the flush is checked
    // first, and any error seen on the way cancels the file.
    if (file.error() != QFileDevice::NoError || !file.flush() || file.error() != QFileDevice::NoError)
        return fail(file.errorString());
    if (!file.commit()) {
        if (message)
            *message = failureText(path, file.errorString());
        return false;
    }
    return true;
}

bool save(const QString &path, const QByteArray &bytes, QString *message)
{
    return save(path, [&bytes](QIODevice &out) { return out.write(bytes) == bytes.size(); }, message);
}

bool append(const QString &path, const QByteArray &bytes, QString *message)
{
    QFile file(path);
    auto fail = [&](const QString &reason) {
        if (message)
            *message = failureText(path, reason);
        return false;
    };
    // Unbuffered: a write the disk refused must not linger in a buffer that
    // closing the file would try again after the cut.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        return fail(file.errorString());
    const qint64 before = file.size();
    if (file.write(bytes) == bytes.size() && file.flush() && file.error() == QFileDevice::NoError) {
        file.close();
        if (file.error() == QFileDevice::NoError)
            return true;
    }
    const QString reason = file.errorString();
    file.resize(before);
    return fail(reason);
}

bool replaceWith(const QString &source, const QString &target, QString *message)
{
#ifdef Q_OS_WIN
    // Windows renames only onto a free name.
    if (QFile::exists(target) && !QFile::remove(target)) {
        if (message)
            *message = failureText(target, QStringLiteral("прежний файл не удаётся заменить"));
        return false;
    }
    QFile file(source);
    if (file.rename(target))
        return true;
    if (message)
        *message = failureText(target, file.errorString());
    return false;
#else
    // rename(2) replaces the target in one step: there is always a whole file.
    if (std::rename(QFile::encodeName(source).constData(), QFile::encodeName(target).constData()) == 0)
        return true;
    if (message)
        *message = failureText(target, QString::fromLocal8Bit(std::strerror(errno)));
    return false;
#endif
}

}  // namespace savefile
