/*
 * Mounts a 512 KiB tmpfs over the given folder, only on Linux and only when running as root, and
 * detaches it lazily on destruction. Otherwise mounted() stays false and callers skip. fill writes
 * 4 KiB blocks until one write comes up short, and makeReadOnly remounts the same folder
 * read-only.
 */
#pragma once
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#ifdef Q_OS_LINUX
#include <sys/mount.h>
#include <unistd.h>
#endif

// A tmpfs of its own, filled up or made read-only on request.
class SmallFileSystem
{
public:
    explicit SmallFileSystem(const QString &path) : path_(path)
    {
#ifdef Q_OS_LINUX
        if (::geteuid() == 0)
            mounted_ = ::mount("tmpfs", QFile::encodeName(path_).constData(), "tmpfs", 0, "size=512k") == 0;
#endif
    }
    ~SmallFileSystem()
    {
#ifdef Q_OS_LINUX
        if (mounted_)
            ::umount2(QFile::encodeName(path_).constData(), MNT_DETACH);
#endif
    }
    bool mounted() const { return mounted_; }

    // Takes every free block; gives false if the file system never refused.
    bool fill()
    {
        QFile filler(QDir(path_).filePath(QStringLiteral("filler")));
        if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return false;
        const QByteArray block(4096, 'f');
        // 100000 blocks is about 400 MB, far beyond 512k. So the loop ends by refusal long before
        // the count runs out; false here means the mount was not in effect.
        for (int i = 0; i < 100000; ++i)
            if (filler.write(block) != block.size())
                return true;
        return false;
    }
    bool makeReadOnly()
    {
#ifdef Q_OS_LINUX
        return ::mount(nullptr, QFile::encodeName(path_).constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
#else
        return false;
#endif
    }

private:
    QString path_;
    bool mounted_ = false;
};
