#pragma once
#include "link/qtserialport.h"
#include "support/simprocess.h"

#include <QList>
#include <memory>

// Real serial ports for a link that talks to collector-sim: a port is made
// only for the terminal of a simulator that still runs, so the link stops
// opening a path whose simulator has gone. The list may grow while the link
// lives; the caller keeps it.
inline PortFactory portsWhileRunning(const QList<SimProcess *> &sims)
{
    return [&sims](const QString &path) -> std::unique_ptr<SerialPort> {
        for (SimProcess *sim : sims)
            if (sim->running() && sim->path() == path)
                return std::make_unique<QtSerialPortAdapter>();
        return nullptr;
    };
}
