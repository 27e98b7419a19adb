#pragma once
// Cold-read benchmarks ask the kernel to forget a file's cached pages first.
#include <QFile>
#include <QString>

#ifdef Q_OS_LINUX
#include <fcntl.h>
#include <unistd.h>
#endif

namespace bench {

// Asks the kernel to forget the file's cached pages; false where it cannot.
inline bool dropFromPageCache(const QString &path)
{
#ifdef Q_OS_LINUX
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd < 0)
        return false;
    ::fdatasync(fd);
    const bool dropped = ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED) == 0;
    ::close(fd);
    return dropped;
#else
    (void)path;
    return false;
#endif
}

}  // namespace bench
