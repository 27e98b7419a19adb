/*
 * Implements the delete command: it opens the link and asks the collector to delete each named
 * card file, in the order given.
 */
#include "clicontext.h"
#include "files/cardfiles.h"

#include <QCommandLineParser>

namespace {

int runDelete(CliContext &context, const QStringList &args)
{
    if (args.isEmpty())
        return fail(QStringLiteral("delete needs the names of card files"), 2);
    QString error;
    if (!context.connectLink(&error))
        return fail(error);
    // Stops at the first file the collector does not delete. Files before it stay deleted, files
    // after it are not tried, and the exit code is 1.
    for (const QString &name : args)
        if (!deleteCardFile(context.link(), name))
            return fail(QStringLiteral("the collector did not delete %1").arg(name));
    return 0;
}

const CliCommandRegistration registration(
    {"delete", "delete NAME...        delete files on the collector's card", runDelete,
     [](QCommandLineParser &parser) {
         parser.addPositionalArgument(QStringLiteral("NAME"), QStringLiteral("A file on the card (after -- when it "
                                                                            "begins with -)."),
                                      QStringLiteral("NAME..."));
     }});

}  // namespace
