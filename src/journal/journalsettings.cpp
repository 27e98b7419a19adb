#include "journalsettings.h"

#include <QDir>
#include <QSettings>
#include <QSysInfo>

namespace {
const QString key = QStringLiteral("journalDatabase");
}

QString loadJournalUrl()
{
    QSettings settings(QSettings::UserScope, QStringLiteral("KIVO"), QStringLiteral("Incubator"));
    const QVariant v = settings.value(key);
    return v.typeId() == QMetaType::QString ? v.toString() : QString();
}

bool saveJournalUrl(const QString &url, QString *error)
{
    QSettings settings(QSettings::UserScope, QStringLiteral("KIVO"), QStringLiteral("Incubator"));
    settings.setValue(key, url);
    settings.sync();
    if (settings.status() == QSettings::NoError)
        return true;
    if (error)
        *error = QStringLiteral("Не удалось сохранить настройки журнала в %1")
                     .arg(QDir::toNativeSeparators(settings.fileName()));
    return false;
}

QString defaultJournalSite(const QString &portPath)
{
    const QString host = QSysInfo::machineHostName();
    return portPath.isEmpty() ? host : host + u' ' + portPath;
}
