/*
 * Lists the files on the collector's card: FileLists requests the lists, and the command waits
 * until the directory lines have been quiet for half a second, then prints each entry, marking
 * those held in the local cache.
 */
#include "clicontext.h"
#include "files/filelists.h"

namespace {

constexpr int directoryQuietMs = 500;   // the listing is over when the lines stop

int runList(CliContext &context, const QStringList &args)
{
    if (!args.isEmpty())
        return fail(QStringLiteral("list takes no arguments"), 2);
    QString error;
    if (!context.connectLink(&error))
        return fail(error);
    FileLists lists(context.link());
    lists.refreshFileLists();
    if (!lists.awaitDirectory(directoryQuietMs))
        return fail(QStringLiteral("the collector sent no directory"));
    for (const CardEntry &e : lists.card().entries())
        printRow(e.cached ? QStringList{e.name, e.sizeText, QStringLiteral("*")} : QStringList{e.name, e.sizeText});
    return 0;
}

const CliCommandRegistration registration(
    {"list", "list                  the card's files: name TAB size [TAB * when in ./cache]", runList});

}  // namespace
