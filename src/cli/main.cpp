// incubator-cli [OPTIONS] COMMAND [ARGUMENTS]: the program's jobs without a
// window, on the same link and cores. Works in the current folder ("cache/",
// "data/").
#include "app/portsettings.h"
#include "clicontext.h"

#include <QCommandLineParser>
#include <QGuiApplication>
#include <cstdio>

#ifdef Q_OS_WIN
#include <io.h>
// The Windows C runtime names these functions with a leading underscore; the macros let the
// terminal test below read the same on every platform.
#define isatty _isatty
#define fileno _fileno
#else
#include <unistd.h>
#endif

namespace {

const char toolName[] = "incubator-cli";
// One week: 7 * 24 * 3600 = 604800 seconds. As milliseconds, 604800000, this still fits in the int
// that setTimeLimitMs is given.
constexpr int maxTimeLimitSeconds = 7 * 24 * 3600;

// Options that every command takes, before or after its name.
void addCommonOptions(QCommandLineParser &parser)
{
    parser.addOption({{QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Show this help and exit.")});
    parser.addOption({QStringLiteral("version"), QStringLiteral("Show the version and exit.")});
    parser.addOption({QStringLiteral("port"),
                      QStringLiteral("Serial device, or sim:demo for the built-in demonstration collector; "
                                     "without it the port chosen in the program is used."),
                      QStringLiteral("PATH")});
    parser.addOption({QStringLiteral("verbose"), QStringLiteral("Show the link's status lines on stderr.")});
    parser.addOption({QStringLiteral("progress"),
                      QStringLiteral("Show progress on stderr also when it is not a terminal.")});
    parser.addOption({QStringLiteral("time-limit"),
                      QStringLiteral("Give up after SECONDS (default 3600): every wait ends and the command fails."),
                      QStringLiteral("SECONDS")});
}

// The top-level help is built by hand rather than by a parser because it lists every registered
// command's usage line. The option lines here must be kept in step with addCommonOptions.
QString toolHelp()
{
    QString text = QStringLiteral("Usage: %1 [options] COMMAND [arguments]\n"
                                  "The incubator program's jobs without a window. '%1 COMMAND --help' "
                                  "shows a command's own options.\n\n"
                                  "Options:\n"
                                  "  -h, --help      show this help\n"
                                  "  --version       show the version\n"
                                  "  --port PATH     serial device, or sim:demo for the built-in demonstration "
                                  "collector;\n"
                                  "                  without it the port chosen in the program is used\n"
                                  "  --verbose       show the link's status lines on stderr\n"
                                  "  --progress      show progress on stderr also when it is not a terminal\n"
                                  "  --time-limit SECONDS\n"
                                  "                  give up after SECONDS (default 3600): every wait ends and "
                                  "the command fails\n\n"
                                  "Commands:\n")
                       .arg(QLatin1String(toolName));
    for (const CliCommand &c : cliCommands())
        text += QStringLiteral("  %1\n").arg(QLatin1String(c.usage));
    return text;
}

QString commandHelp(const CliCommand &command, QCommandLineParser &parser)
{
    // The command's usage line becomes the description, so "COMMAND --help" shows it above the
    // command's options.
    parser.setApplicationDescription(QString::fromUtf8(command.usage));
    QString text = parser.helpText();
    // The parser names the program by its file; the tool's name reads the same everywhere.
    const qsizetype end = text.indexOf(u' ', 7);
    if (text.startsWith(QLatin1String("Usage: ")) && end > 0)
        text.replace(7, end - 7, QLatin1String(toolName));
    return text;
}

int printVersion()
{
    std::printf("%s %s\n", toolName, INCUBATOR_VERSION);
    return 0;
}

int usageError(const QString &reason)
{
    // Every usage error leaves with 2 and points to the help.
    return fail(reason + QStringLiteral(" ('%1 --help' shows the usage)").arg(QLatin1String(toolName)), 2);
}

}  // namespace

int main(int argc, char *argv[])
{
    // Pictures and PDF pages need fonts, so the tool is a GUI application
    // that never shows a window.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("KIVO"));
    QCoreApplication::setApplicationName(QStringLiteral("Incubator"));
    // The raw list is kept because it is parsed twice: once up to the command's name, and again
    // without that name.
    const QStringList arguments = app.arguments();

    // First only as far as the command's name.
    QCommandLineParser tool;
    addCommonOptions(tool);
    // In this pass everything from the first positional word on stays positional. A command's own
    // options therefore are not rejected as unknown here, and only the options before the
    // command's name are read.
    tool.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsPositionalArguments);
    if (!tool.parse(arguments))
        return usageError(tool.errorText());
    const QStringList rest = tool.positionalArguments();
    // Without a command, only --version and --help succeed. Anything else prints the help on
    // stderr and fails with 2.
    if (rest.isEmpty()) {
        if (tool.isSet(QStringLiteral("version")))
            return printVersion();
        if (tool.isSet(QStringLiteral("help"))) {
            std::fputs(toolHelp().toUtf8().constData(), stdout);
            return 0;
        }
        std::fputs(toolHelp().toUtf8().constData(), stderr);
        return fail(QStringLiteral("no command given"), 2);
    }
    const QString name = rest.first();
    const CliCommand *command = nullptr;
    // The loop does not break, so if two registrations shared a name the last one would be chosen.
    for (const CliCommand &c : cliCommands())
        if (name == QLatin1String(c.name))
            command = &c;
    if (!command)
        return usageError(QStringLiteral("unknown command %1").arg(name));

    // The command's parser sees everything but the command's name, so the
    // common options may stand before or after it.
    QCommandLineParser parser;
    addCommonOptions(parser);
    // This only gives the command's help a usage line naming the command. The name itself is
    // removed from the list that is parsed.
    parser.addPositionalArgument(name, QString(), name);
    if (command->options)
        command->options(parser);
    QStringList commandArguments = arguments;
    // The command's name sits at arguments.size() - rest.size(). For "incubator-cli --port
    // sim:demo list" there are 4 arguments and rest holds 1, so index 3 is removed.
    commandArguments.removeAt(arguments.size() - rest.size());
    if (!parser.parse(commandArguments))
        return usageError(parser.errorText());
    // Help and version are checked again because, when they follow the command's name, the first
    // pass saw them only as positional words.
    if (parser.isSet(QStringLiteral("help"))) {
        std::fputs(commandHelp(*command, parser).toUtf8().constData(), stdout);
        return 0;
    }
    if (parser.isSet(QStringLiteral("version")))
        return printVersion();

    QString port = parser.value(QStringLiteral("port"));
    if (port.isEmpty())
        port = loadPortChoice().path;
    // This stays 0 when --time-limit is absent, and then CliContext keeps its own limit.
    int timeLimitSeconds = 0;
    if (parser.isSet(QStringLiteral("time-limit"))) {
        bool ok = false;
        timeLimitSeconds = parser.value(QStringLiteral("time-limit")).toInt(&ok);
        // toInt refuses fractions and text, while 0 and negative numbers fall below the lower
        // bound.
        if (!ok || timeLimitSeconds < 1 || timeLimitSeconds > maxTimeLimitSeconds)
            return usageError(QStringLiteral("--time-limit takes a whole number of seconds from 1 to %1")
                                  .arg(maxTimeLimitSeconds));
    }
    CliContext context(port, parser);
    if (timeLimitSeconds > 0)
        context.setTimeLimitMs(timeLimitSeconds * 1000);
    context.ui().verbose = parser.isSet(QStringLiteral("verbose"));
    // Lines rewritten with "\r" are for a person watching, not for a log.
    context.ui().progress = parser.isSet(QStringLiteral("progress")) || isatty(fileno(stderr));
    // The command gets only its positional arguments; it reads its options back through
    // context.options().
    const int code = command->run(context, parser.positionalArguments());
    // A run cut off by its time limit never counts as done.
    return code == 0 && context.timeLimitReached() ? 1 : code;
}
