#include "updaterecord.h"

#include "common/savefile.h"
#include "link/cp1251.h"
#include "link/operatorui.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

namespace {

// Text files are in code page 1251; a character it cannot hold (a file name
// from elsewhere) is written as '?' rather than dropping the line.
QByteArray textBytes(const QString &text)
{
    bool ok = true;
    const QByteArray whole = cp1251::encode(text, &ok);
    if (ok)
        return whole;
    QByteArray bytes;
    for (const QChar c : text) {
        const QByteArray one = cp1251::encode(QString(c), &ok);
        bytes += ok ? one : QByteArray("?");
    }
    return bytes;
}

}  // namespace

UpdateRecord::UpdateRecord(const QString &name, OperatorUi &ui, const QString &folder) : ui_(ui)
{
    // Created when missing: a record nobody can find is no record.
    if (!QDir().mkpath(folder)) {
        fail(savefile::failureText(folder, QStringLiteral("папка не создаётся")));
        return;
    }
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss-zzz"));
    const QDir dir(folder);
    path_ = dir.filePath(QStringLiteral("%1-%2.log").arg(stamp, name));
    for (int n = 2; QFileInfo::exists(path_); ++n)
        path_ = dir.filePath(QStringLiteral("%1-%2-%3.log").arg(stamp, name).arg(n));
}

void UpdateRecord::line(const QString &text)
{
    if (!failure_.isEmpty())
        return;
    const QString stamped =
        QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz ")) + text + QStringLiteral("\r\n");
    QString message;
    if (!savefile::append(path_, textBytes(stamped), &message))
        fail(message);
}

void UpdateRecord::fail(const QString &message)
{
    failure_ = message;
    ui_.flashLog(message);
    ui_.flashLog(QStringLiteral("  Журнал обновления неполон; запись ПО продолжается."));
}
