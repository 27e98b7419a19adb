#pragma once
#include <QByteArray>
#include <QList>
#include <QString>

// What the stage dialog was given, and its checks in their order: a period,
// then the temperature (decimal comma), then the humidity.
struct StageEntry
{
    int days = 0;
    int hours = 0;
    QString temperature;  // as typed, e.g. "37,5"
    QString humidity;     // as typed, e.g. "55"
};

struct StageCheck
{
    QString error;  // the message to show; empty when the stage is good
    float temperature = 0.0f;
    qint32 humidity = 0;
    bool ok() const { return error.isEmpty(); }
};

StageCheck checkStage(const StageEntry &entry);

// The set points a stage may carry: the stage dialog's bounds. Anything else
// in a task (a hand-edited 50.0 °C, 300 %) is marked in the editor and keeps
// the task file from being built. The temperature counts as shown, to one
// decimal.
constexpr double MinTemperature = 32.0;
constexpr double MaxTemperature = 38.0;
constexpr qint32 MinHumidity = 20;
constexpr qint32 MaxHumidity = 90;

// What is wrong with a stage's set points, for the operator; empty when both
// are within bounds.
QString setpointProblem(float temperature, qint32 humidity);

// Every stage of a cabinet's task lines whose set points are out of bounds,
// one line each, naming the cabinet, the profile and the stage; empty when
// there is none.
QString setpointProblems(const QList<QByteArray> &taskLines, int cabinet);

// The temperature edit shows a decimal comma: every "." becomes ",".
QString withDecimalComma(const QString &text);
