/*
 * Decides where the program keeps its files. A folder is ready when it has both cache and data
 * subfolders. plan picks the first ready candidate, or else names a folder to set up, which create
 * then builds. The user's choice is stored in per-user QSettings by saveChoice and read back by
 * loadChoice.
 */
#include "datafolder.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace datafolder {

namespace {

const QString cacheName = QStringLiteral("cache");
const QString dataName = QStringLiteral("data");
const QString settingsKey = QStringLiteral("dataFolder");

}  // namespace

bool isReady(const QString &dir)
{
    // An empty path is never ready, so unset candidates are passed over in plan.
    if (dir.isEmpty())
        return false;
    const QDir d(dir);
    return QFileInfo(d.filePath(cacheName)).isDir() && QFileInfo(d.filePath(dataName)).isDir();
}

Plan plan(const QString &started, const QString &saved, const QString &perUser)
{
    // The order sets precedence: the folder given at start beats the saved one, which beats the
    // per-user default.
    for (const QString &dir : {started, saved, perUser})
        if (isReady(dir))
            return {false, QDir::cleanPath(dir)};
    // A chosen folder that has gone (a removed drive) is offered again.
    return {true, QDir::cleanPath(saved.isEmpty() ? perUser : saved)};
}

bool create(const QString &dir, QString *error)
{
    const QDir d(dir);
    // mkpath also succeeds for an existing folder. The loop stops at the first failure, so data is
    // not attempted when cache fails.
    for (const QString &name : {cacheName, dataName}) {
        if (!d.mkpath(name)) {
            if (error)
                *error = QStringLiteral("Не удалось создать папку %1").arg(QDir::toNativeSeparators(d.filePath(name)));
            return false;
        }
    }
    return true;
}

QString perUserFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

QString loadChoice()
{
    QSettings settings(QSettings::UserScope, QStringLiteral("KIVO"), QStringLiteral("Incubator"));
    const QVariant v = settings.value(settingsKey);
    // A stored value that is not a string counts as no choice at all.
    return v.typeId() == QMetaType::QString ? v.toString() : QString();
}

bool saveChoice(const QString &dir, QString *error)
{
    QSettings settings(QSettings::UserScope, QStringLiteral("KIVO"), QStringLiteral("Incubator"));
    settings.setValue(settingsKey, QDir::cleanPath(dir));
    // sync comes before the status check, so a write error is reported now and not lost when
    // settings goes out of scope.
    settings.sync();
    if (settings.status() == QSettings::NoError)
        return true;
    if (error)
        *error = QStringLiteral("Не удалось сохранить выбор папки в %1")
                     .arg(QDir::toNativeSeparators(settings.fileName()));
    return false;
}

}  // namespace datafolder
