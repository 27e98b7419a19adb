/*
 * Prints the ports the port dialog offers, one caption and path per row, without opening any link.
 */
#include "clicontext.h"
#include "ports/portlist.h"

namespace {

int runPorts(CliContext &, const QStringList &args)
{
    if (!args.isEmpty())
        return fail(QStringLiteral("ports takes no arguments"), 2);
    for (const PortEntry &e : availablePorts())
        printRow({e.caption, e.path});
    return 0;
}

const CliCommandRegistration registration(
    {"ports", "ports                 list the ports the port dialog offers (name TAB path)", runPorts});

}  // namespace
