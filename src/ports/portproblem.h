#pragma once
#include <QString>

// Why a serial port could not be opened, learnt from the device itself, and
// what the person at the keyboard can do about it.
struct PortProblem
{
    enum class Kind { NoPort, Missing, NoPermission, Busy, Other };
    Kind kind = Kind::Other;
    QString group;    // NoPermission: the group that owns the device node; empty when unknown
    QString detail;   // Other: the system's own words
};

// Tries the port once more to see why it fails. Call it while nothing in
// this process holds the port.
PortProblem diagnosePort(const QString &path);

// One line with the cause and what to do, for a port that did not open.
QString describePortProblem(const QString &path, const PortProblem &problem);
