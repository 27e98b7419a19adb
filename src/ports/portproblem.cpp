/*
 * Works out why a serial port will not open and turns that into a message for the user.
 * diagnosePort tries the open itself and sorts the failure by QSerialPort's error. On Unix it
 * checks a permission error against the device node's own access, which tells a denied port from a
 * busy one and names the node's owning group. describePortProblem maps each kind to advice.
 */
#include "portproblem.h"

#include <QSerialPort>

#ifdef Q_OS_UNIX
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#endif

namespace {

#ifdef Q_OS_UNIX
// Access to a device node is granted through the group that owns it
// ("dialout" for serial adapters on most systems).
QString owningGroup(const QByteArray &path)
{
    // Empty when stat fails or the gid has no group entry; the message then falls back to asking
    // the administrator.
    struct stat info {};
    if (::stat(path.constData(), &info) != 0)
        return {};
    const struct group *g = ::getgrgid(info.st_gid);
    return g ? QString::fromLocal8Bit(g->gr_name) : QString();
}
#endif

}  // namespace

PortProblem diagnosePort(const QString &path)
{
    if (path.isEmpty())
        return {PortProblem::Kind::NoPort, {}, {}};
    QSerialPort port;
    port.setPortName(path);
    // A successful open means the earlier failure lay elsewhere; it is closed at once so the port
    // stays free.
    if (port.open(QIODevice::ReadWrite)) {
        port.close();
        return {PortProblem::Kind::Other, {}, QStringLiteral("it opens now but did not answer as a serial port")};
    }
    switch (port.error()) {
    case QSerialPort::DeviceNotFoundError:
        return {PortProblem::Kind::Missing, {}, {}};
    case QSerialPort::PermissionError: {
        // Qt reports a port held by another program (its lock or an
        // exclusive open) as a permission error too: the device's own
        // permissions tell the two apart.
#ifdef Q_OS_UNIX
        const QByteArray node = (path.startsWith(u'/') ? path : QStringLiteral("/dev/") + path).toLocal8Bit();
        // A bare name such as ttyUSB0 is checked as /dev/ttyUSB0. Only EACCES or EPERM counts as
        // no permission; any other outcome, including a passing check, is taken as busy.
        if (::access(node.constData(), R_OK | W_OK) != 0 && (errno == EACCES || errno == EPERM))
            return {PortProblem::Kind::NoPermission, owningGroup(node), {}};
#endif
        return {PortProblem::Kind::Busy, {}, {}};
    }
    default:
        // Qt's own error text becomes the detail.
        return {PortProblem::Kind::Other, {}, port.errorString()};
    }
}

QString describePortProblem(const QString &path, const PortProblem &problem)
{
    const QString head = QStringLiteral("cannot open port '%1': ").arg(path);
    switch (problem.kind) {
    case PortProblem::Kind::NoPort:
        return QStringLiteral("no port chosen: give --port PATH ('incubator-cli ports' lists the serial ports)");
    case PortProblem::Kind::Missing:
        return head + QStringLiteral("no such device; check that the collector's cable or USB adapter is plugged in "
                                     "('incubator-cli ports' lists the serial ports present)");
    case PortProblem::Kind::NoPermission:
        if (problem.group.isEmpty())
            return head + QStringLiteral("no permission; ask the administrator for read and write access to it");
        return head + QStringLiteral("no permission; join the group '%1' (sudo usermod -aG %1 $USER), "
                                     "then log out and in again")
                          .arg(problem.group);
    case PortProblem::Kind::Busy:
        return head + QStringLiteral("busy, another program is using it; close that program (the incubator "
                                     "program, a terminal, a modem manager) and try again");
    case PortProblem::Kind::Other:
        break;
    }
    // Other ends here, showing "unknown error" when it carries no detail.
    return head + (problem.detail.isEmpty() ? QStringLiteral("unknown error") : problem.detail);
}
