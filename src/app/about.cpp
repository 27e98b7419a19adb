#include "about.h"

#include <QStringList>
#include <QtGlobal>

#ifndef INCUBATOR_BUILD
#define INCUBATOR_BUILD ""
#endif
#ifndef INCUBATOR_BUILD_DATE
#define INCUBATOR_BUILD_DATE ""
#endif

QString aboutText()
{
    QStringList build;
    // Empty macros are skipped, so the build line shows the build alone, the date alone, or both
    // joined with " от ".
    for (const char *part : {INCUBATOR_BUILD, INCUBATOR_BUILD_DATE})
        if (*part)
            build << QString::fromUtf8(part);
    QStringList lines{QStringLiteral("Программа просмотра статистики инкубатора"),
                      QStringLiteral("Версия %1").arg(QStringLiteral(INCUBATOR_VERSION))};
    if (!build.isEmpty())
        lines << QStringLiteral("Сборка %1").arg(build.join(QStringLiteral(" от ")));
    const QString running = QString::fromLatin1(qVersion());
    // The compile-time Qt is named only when it differs from the Qt actually running.
    lines << (running == QLatin1String(QT_VERSION_STR)
                  ? QStringLiteral("Qt %1").arg(running)
                  : QStringLiteral("Qt %1 (собрана с Qt %2)").arg(running, QStringLiteral(QT_VERSION_STR)));
    lines << QStringLiteral("© KIVO");
    return lines.join(u'\n');
}
