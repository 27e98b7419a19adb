#include "gsm/settingstext.h"
#include "gsmsession.h"

#include <QCommandLineParser>

namespace {

int runGsmWrite(CliContext &context, const QStringList &args)
{
    // The settings text holds blanks: its words may come as one argument or several.
    const QString text = args.join(QLatin1Char(' '));
    if (text.trimmed().isEmpty())
        return fail(QStringLiteral("gsm-write needs the settings text"), 2);
    // A word that is not an item would be dropped on the way, and a value typed
    // with blanks would go out cut: such a text is refused before anything is sent.
    const QString problem = gsmtext::unreadable(text);
    if (!problem.isEmpty())
        return fail(QStringLiteral("gsm-write: %1; nothing written").arg(problem), 2);
    QString error;
    if (!context.connectLink(&error))
        return fail(error);

    CliGsmSession session(context);
    // Reads the current settings first, so that only what TEXT changes is sent.
    if (!session.exchange().writeChanges(text))
        return 1;
    printOut(context.ui().lastMessage);
    return 0;
}

void gsmWriteOptions(QCommandLineParser &parser)
{
    parser.addPositionalArgument(QStringLiteral("TEXT"),
                                 QStringLiteral("Settings as name:value words separated by blanks (a value holds no "
                                                "blank), optionally followed by the SMS template sms:... to the end."),
                                 QStringLiteral("TEXT..."));
}

const CliCommandRegistration registration(
    {"gsm-write", "gsm-write TEXT        write what TEXT changes in the GSM module's settings", runGsmWrite,
     gsmWriteOptions});

}  // namespace
