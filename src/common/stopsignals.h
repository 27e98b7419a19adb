#pragma once
#include <QObject>
#include <functional>

// SIGTERM and SIGINT call `stop` from the event loop of `owner`'s thread, so a
// program that runs as a service ends in order (files closed, journal written).
// Installed once a process; false when the signals cannot be caught. Where
// there are no such signals, nothing is installed and true is returned.
bool stopOnSignals(QObject *owner, std::function<void()> stop);
