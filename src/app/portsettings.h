#pragma once
#include <QString>

// The saved port choice (comPort, comFriendly) under KIVO/Incubator: read
// from the user's settings, falling back to the machine's when the user has
// no port; written to the user's settings only.
struct PortChoice
{
    QString path;
    QString friendly;
};

PortChoice loadPortChoice();
// False when the settings could not be stored (a settings file that cannot
// be written, on systems that keep them in a file); the reason in *error.
bool savePortChoice(const PortChoice &choice, QString *error);
