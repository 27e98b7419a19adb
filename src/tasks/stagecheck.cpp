/*
 * Checks set points typed into the stage dialog, and set points already stored in task lines,
 * against the bounds from stagecheck.h. checkStage stops at the first failing check and gives a
 * single message. setpointProblem collects both faults of one stage. setpointProblems walks a
 * cabinet's lines, takes the profile name from each header line and numbers the stages from 1
 * within each profile.
 */
#include "stagecheck.h"

#include <QLocale>
#include <cmath>

#include "link/cp1251.h"
#include "tasks/linecodec.h"

namespace {

QString notANumber(const QString &text)
{
    return QStringLiteral("Неверное число: «%1»").arg(text);
}

}  // namespace

StageCheck checkStage(const StageEntry &entry)
{
    StageCheck check;
    if (entry.days == 0 && entry.hours == 0) {
        check.error = QStringLiteral("Укажите период!");
        return check;
    }

    bool ok = false;
    QString typed = entry.temperature.trimmed();
    // A comma is accepted as the decimal sign by turning it into a point for the C locale, so
    // "37,5" reads as 37.5.
    typed.replace(QLatin1Char(','), QLatin1Char('.'));
    const double t = QLocale::c().toDouble(typed, &ok);
    if (!ok) {
        check.error = notANumber(entry.temperature);
        return check;
    }
    if (!(t >= MinTemperature && t <= MaxTemperature)) {  // NaN is refused too
        check.error = QStringLiteral("Неверная температура!");
        return check;
    }

    // Base 10 is given explicitly, so a leading zero as in "055" still reads as 55.
    const int humidity = entry.humidity.trimmed().toInt(&ok, 10);
    if (!ok) {
        check.error = notANumber(entry.humidity);
        return check;
    }
    if (humidity > MaxHumidity || humidity < MinHumidity) {
        check.error = QStringLiteral("Неверная влажность!");
        return check;
    }

    // These fields are set only when every check has passed; whenever error is set they stay 0.
    check.temperature = float(t);
    check.humidity = humidity;
    return check;
}

QString withDecimalComma(const QString &text)
{
    QString shown = text;
    shown.replace(QLatin1Char('.'), QLatin1Char(','));
    return shown;
}

QString setpointProblem(float temperature, qint32 humidity)
{
    QStringList problems;
    // The comparison is made in tenths, as the value is shown: 38.04 rounds to 380 and passes,
    // while 38.06 rounds to 381 and fails.
    const double tenths = std::round(double(temperature) * 10.0);
    if (!(tenths >= MinTemperature * 10.0 && tenths <= MaxTemperature * 10.0))
        problems << QStringLiteral("температура %1 °C вне пределов %2–%3 °C")
                        .arg(withDecimalComma(QString::number(double(temperature), 'f', 1)),
                             withDecimalComma(QString::number(MinTemperature, 'f', 1)),
                             withDecimalComma(QString::number(MaxTemperature, 'f', 1)));
    if (humidity < MinHumidity || humidity > MaxHumidity)
        problems << QStringLiteral("влажность %1 % вне пределов %2–%3 %").arg(humidity).arg(MinHumidity).arg(MaxHumidity);
    return problems.join(QStringLiteral(", "));
}

QString setpointProblems(const QList<QByteArray> &taskLines, int cabinet)
{
    QStringList found;
    QByteArray profile;
    int stage = 0;
    for (const QByteArray &line : taskLines) {
        TLineFields f;
        // Any line that is not a stage line is taken as a profile header. Its name labels the
        // stages that follow, and the stage count restarts.
        if (!isStageLine(line)) {
            ParseTaskHeader(f, line);
            profile = f.Name;
            stage = 0;
            continue;
        }
        ++stage;
        ParseTaskStage(f, line);
        if (const QString problem = setpointProblem(f.Temperature, f.Humidity); !problem.isEmpty())
            found << QStringLiteral("Шкаф %1, профиль %2, этап %3: %4")
                         .arg(cabinet)
                         .arg(cp1251::decode(profile))
                         .arg(stage)
                         .arg(problem);
    }
    return found.join(QLatin1Char('\n'));
}
