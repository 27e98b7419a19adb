/*
 * Checks one firmware image file without opening the link. The path goes to imageCheck, and then
 * either its failure line is reported or the image's block count is printed on stdout.
 */
#include "clicontext.h"
#include "firmware/firmwareimage.h"

#include <QCommandLineParser>

namespace {

int runImageCheck(CliContext &, const QStringList &args)
{
    // Anything other than exactly one argument is a usage error, passed to fail with 2.
    if (args.size() != 1)
        return fail(QStringLiteral("image-check takes one image file"), 2);
    const ImageCheck check = imageCheck(args.first());
    if (!check.ok)
        return fail(check.failureLogLine);
    printOut(QString::number(check.blockCount));
    return 0;
}

const CliCommandRegistration registration(
    {"image-check", "image-check FILE      check a firmware image file; prints its block count", runImageCheck,
     [](QCommandLineParser &parser) {
         parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("A firmware image file."));
     }});

}  // namespace
