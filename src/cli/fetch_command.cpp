#include "clicontext.h"
#include "files/batchread.h"
#include "files/filelists.h"
#include "link/link.h"
#include "link/filetransfer.h"

#include <QCommandLineParser>
#include <cstdio>

namespace {

constexpr int directoryQuietMs = 500;

// Progress as the console shows it; the repeat question is answered Yes as
// often as --retries allows, then No.
class FetchOperator : public OperatorUi
{
public:
    FetchOperator(ConsoleOperator &console, int retries) : console_(console), retriesLeft_(retries) {}

    QString lastMessage;

    void setStatus(const QString &text) override { console_.setStatus(text); }
    void setProgress(int percent, const QString &text) override { console_.setProgress(percent, text); }
    void setBusy(bool) override {}
    bool ask(const QString &question, const QString &caption, Icon) override
    {
        endLine();
        const bool yes = retriesLeft_ > 0;
        if (yes)
            --retriesLeft_;
        const bool shown = console_.answer;
        console_.answer = yes;
        console_.ask(question, caption, Icon::Question);
        console_.answer = shown;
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
    void endLine() { console_.endProgressLine(); }

    ConsoleOperator &console_;
    int retriesLeft_;
};

int runFetch(CliContext &context, const QStringList &arguments)
{
    const QCommandLineParser &options = context.options();
    const bool onlyNew = options.isSet(QStringLiteral("new"));
    int retries = 0;
    QStringList names = arguments;
    if (options.isSet(QStringLiteral("retries"))) {
        bool ok = false;
        retries = options.value(QStringLiteral("retries")).toInt(&ok);
        if (!ok || retries < 0)
            return fail(QStringLiteral("--retries needs a number of repeats"), 2);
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
    // The same batch as the window's: "файл k из n", bytes, rate and time
    // left on the progress line. Every file is tried; what could not be read
    // is listed at the end.
    QList<CardEntry> entries;
    for (const QString &name : std::as_const(names)) {
        CardEntry entry;
        entry.name = name;
        if (const std::optional<quint64> size = listedSize(name))
            entry.sizeText = QString::number(*size);
        entries << entry;
    }
    BatchRead batch(context.link(), transfer, ui);
    QStringList failures;
    QObject::connect(&batch, &BatchRead::fileRead, [&](const QString &name, bool whole) {
        if (whole)
            return;
        const QString why = transfer.lastProblem().isEmpty() ? ui.lastMessage : transfer.lastProblem();
        failures << (why.isEmpty() ? QStringLiteral("%1 could not be read from the collector").arg(name)
                                   : QStringLiteral("%1: %2").arg(name, QString(why).replace(QLatin1Char('\r'), QLatin1Char(' '))));
        std::fprintf(stderr, "%s\n", qPrintable(failures.last()));
        ui.lastMessage.clear();
    });
    // --retries answers the repeat question; a file that keeps failing
    // does not stop the others.
    batch.setKeepGoing(true);
    if (batch.start(entries))
        context.link().waitUntil([&] { return !batch.running(); });
    if (!failures.isEmpty())
        return fail(QStringLiteral("%1 of %2 files not read").arg(failures.size()).arg(names.size()));
    return 0;
}

const CliCommandRegistration registration(
    {"fetch", "fetch [--retries N] NAME...|--new   copy card files into ./cache", runFetch,
     [](QCommandLineParser &parser) {
         parser.addOption({QStringLiteral("new"), QStringLiteral("Copy every card file not yet in ./cache.")});
         parser.addOption({QStringLiteral("retries"),
                           QStringLiteral("Repeat a broken read up to N times before giving up (default 0)."),
                           QStringLiteral("N")});
         parser.addPositionalArgument(QStringLiteral("NAME"), QStringLiteral("A file on the card."),
                                      QStringLiteral("NAME..."));
     }});

}  // namespace
