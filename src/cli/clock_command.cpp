/*
 * Implements the clock command. Without --set it reads the collector's time over the link and
 * prints it on stdout; with --set it sends this computer's current time and turns the result into
 * an exit code. A leftover argument is a usage error (exit 2), checked before the link is opened.
 */
#include "cabinets/deviceclock.h"
#include "clicontext.h"

#include <QCommandLineParser>
#include <QDateTime>

namespace {

int runClock(CliContext &context, const QStringList &args)
{
    const bool set = context.options().isSet(QStringLiteral("set"));
    if (!args.isEmpty())
        return fail(QStringLiteral("clock takes only --set"), 2);
    QString error;
    if (!context.connectLink(&error))
        return fail(error);
    if (!set) {
        const std::optional<QString> time = readDeviceTime(context.link());
        if (!time)
            return fail(QStringLiteral("the collector did not answer"));
        // An empty answer prints nothing but still succeeds; only no answer at all fails.
        if (!time->isEmpty())
            printOut(*time);
        return 0;
    }
    switch (setDeviceClock(context.link(), context.ui(), QDateTime::currentDateTime(), false)) {
    case ClockResult::Set:
        return 0;
    case ClockResult::NoAnswer:
        return fail(QStringLiteral("the collector did not answer"));
    // Kept and SetRefused both leave the switch and reach the same failure below, exit 1.
    case ClockResult::Kept:
    case ClockResult::SetRefused:
        break;
    }
    return fail(QStringLiteral("the collector did not take the new time"));
}

const CliCommandRegistration registration(
    {"clock", "clock [--set]         print the collector's time; --set sets it from this computer", runClock,
     [](QCommandLineParser &parser) {
         parser.addOption({QStringLiteral("set"), QStringLiteral("Set the collector's clock from this computer's.")});
     }});

}  // namespace
