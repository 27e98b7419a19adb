#pragma once
#include "cabinettable.h"

#include <QList>
#include <QObject>
#include <QString>

class Link;

// Who is listening on the bus, as the collector's latest cabinet reports
// tell: a cabinet is present when its link code is not 0. The last whole
// report cycle counts, and so does a cycle still coming in; both are
// forgotten when the reports stop for the watchdog's time.
class CabinetRoll : public QObject
{
    Q_OBJECT
public:
    static constexpr int broadcastAddress = 63;

    explicit CabinetRoll(Link &link, QObject *parent = nullptr);

    // The cabinet at the address has been reported present; for 63, any cabinet.
    bool present(int address) const;
    // Processes events until a whole report cycle has come in, or the limit
    // has passed or the program is closing; true when a cycle came.
    bool waitForCycle(int limitMs);
    bool cycleSeen() const { return cycleSeen_; }

    // Empty when every address has been reported present; otherwise the
    // warning that names the missing ones.
    QString absenceWarning(const QList<int> &addresses) const;

private:
    void onReport(const QByteArray &text);
    void forget();

    Link &link_;
    CabinetTable current_;
    CabinetTable lastCycle_;
    bool cycleSeen_ = false;
};
