#include "clicontext.h"
#include "files/filelists.h"
#include "link/filetransfer.h"

#include <cstdio>

namespace {

constexpr int directoryQuietMs = 500;

// Progress on one line of stderr; the repeat question is answered Yes as
// often as --retries allows, then No.
class FetchOperator : public OperatorUi
{
public:
    FetchOperator(ConsoleOperator &console, int retries) : console_(console), retriesLeft_(retries) {}

    QString lastMessage;

    void setStatus(const QString &text) override { console_.setStatus(text); }
    void setProgress(int percent, const QString &text) override
    {
        if (text.isEmpty()) {
            endLine();
            return;
        }
        std::fprintf(stderr, "\r%3d%% %s", percent, qPrintable(text));
        lineOpen_ = true;
    }
    void setBusy(bool) override {}
    bool ask(const QString &question, const QString &caption, Icon) override
    {
        endLine();
        const bool yes = retriesLeft_ > 0;
        if (yes)
            --retriesLeft_;
        std::fprintf(stderr, "%s: %s -> %s\n", qPrintable(caption), qPrintable(QString(question).replace('\r', ' ')),
                     yes ? "да" : "нет");
        return yes;
    }
    // Every message ends the file's read; it becomes the one-line reason.
    void message(const QString &text, const QString &, Icon) override
    {
        endLine();
        lastMessage = QString(text).replace(QLatin1Char('\r'), QLatin1Char(' '));
    }
    void flashLog(const QString &line) override { console_.flashLog(line); }

private:
    void endLine()
    {
        if (lineOpen_)
            std::fputc('\n', stderr);
        lineOpen_ = false;
    }

    ConsoleOperator &console_;
    int retriesLeft_;
    bool lineOpen_ = false;
};

int runFetch(CliContext &context, const QStringList &arguments)
{
    QStringList args = arguments;
    bool onlyNew = false;
    int retries = 0;
    QStringList names;
    while (!args.isEmpty()) {
        const QString arg = args.takeFirst();
        if (arg == QLatin1String("--new")) {
            onlyNew = true;
        } else if (arg == QLatin1String("--retries")) {
            bool ok = false;
            retries = args.isEmpty() ? -1 : args.takeFirst().toInt(&ok);
            if (!ok || retries < 0)
                return fail(QStringLiteral("--retries needs a number of repeats"), 2);
        } else {
            names << arg;
        }
    }
    if (onlyNew == !names.isEmpty())
        return fail(QStringLiteral("fetch takes card file names or --new"), 2);

    QString error;
    if (!context.connectLink(&error))
        return fail(error);
    const QString cacheFolder = QStringLiteral("cache");
    // The listing comes first even for named files: its sizes tell a whole
    // file from one whose announced length was damaged.
    FileLists lists(context.link());
    lists.setCacheFolder(cacheFolder);
    lists.refreshFileLists();
    if (!lists.awaitDirectory(directoryQuietMs))
        return fail(QStringLiteral("the collector sent no directory"));
    auto listedSize = [&lists](const QString &name) -> std::optional<quint64> {
        for (const CardEntry &e : lists.card().entries())
            if (e.name == name)
                return e.listedSize();
        return std::nullopt;
    };
    if (onlyNew)
        for (const CardEntry &e : lists.card().entries())
            if (e.isNew())
                names << e.name;

    FetchOperator ui(context.ui(), retries);
    FileTransfer transfer(context.link(), ui);
    transfer.setCacheFolder(cacheFolder);
    // Every file is tried; what could not be read is listed at the end.
    QStringList failures;
    for (const QString &name : std::as_const(names)) {
        ui.lastMessage.clear();
        if (transfer.readDeviceFile(name, 0, listedSize(name)))
            continue;
        const QString why = transfer.lastProblem().isEmpty() ? ui.lastMessage : transfer.lastProblem();
        failures << (why.isEmpty() ? QStringLiteral("%1 could not be read from the collector").arg(name)
                                   : QStringLiteral("%1: %2").arg(name, QString(why).replace(QLatin1Char('\r'), QLatin1Char(' '))));
        std::fprintf(stderr, "%s\n", qPrintable(failures.last()));
        if (transfer.lastOutcome() == FileTransfer::Outcome::Closing)
            break;
    }
    if (!failures.isEmpty())
        return fail(QStringLiteral("%1 of %2 files not read").arg(failures.size()).arg(names.size()));
    return 0;
}

const CliCommandRegistration registration(
    {"fetch", "fetch [--retries N] NAME...|--new   copy card files into ./cache", runFetch});

}  // namespace
