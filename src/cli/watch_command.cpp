/*
 * Watches the cabinets over the link and records each state change in the alarm journal, until a
 * signal or --for ends it. The journal writer starts first and returns the episodes still open,
 * which the recorder resumes before the event loop runs. Each change is also printed as a row on
 * stdout. On the way out the link's pump is stopped and the writer flushed, and a failed flush
 * fails the command.
 */
#include "clicontext.h"
#include "common/stopsignals.h"
#include "journal/episodecsv.h"
#include "journal/journalrecorder.h"
#include "journal/journalsettings.h"
#include "journal/journalwriter.h"
#include "link/link.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <cstdio>

namespace {

QString stateField(int cabinet, int state)
{
    // The collector's state is shown by its text only, while a cabinet's carries its raw number
    // too. State 3, for example, reads as its text followed by " (3)".
    if (cabinet == collectorNumber)
        return stateText(cabinet, state);
    return QStringLiteral("%1 (%2)").arg(stateText(cabinet, state)).arg(state);
}

int runWatch(CliContext &context, const QStringList &args)
{
    if (!args.isEmpty())
        return fail(QStringLiteral("watch takes only options"), 2);
    const QCommandLineParser &o = context.options();
    int seconds = 0;
    if (o.isSet(QStringLiteral("for"))) {
        bool ok = false;
        seconds = o.value(QStringLiteral("for")).toInt(&ok);
        // Zero and negative values are refused, because seconds == 0 below means no time limit.
        if (!ok || seconds <= 0)
            return fail(QStringLiteral("--for needs a number of seconds"), 2);
    }
    const QString url = o.isSet(QStringLiteral("database")) ? o.value(QStringLiteral("database")) : loadJournalUrl();
    // Without --site the name is derived from the port path, so the default follows the port in
    // use.
    const QString site = o.isSet(QStringLiteral("site")) ? o.value(QStringLiteral("site"))
                                                         : defaultJournalSite(context.portPath());
    JournalWriter writer(url, site);
    QString error;
    QList<OpenEpisode> open;
    // The writer starts before the link is connected, so a journal that cannot be opened fails the
    // command before the collector is touched.
    if (!writer.start(&error, &open))
        return fail(error);
    if (!context.connectLink(&error))
        return fail(error);
    Link &link = context.link();

    JournalRecorder recorder(link, &writer, link.timings().cabinetReportMs);
    recorder.resume(open);
    QObject::connect(&recorder, &JournalRecorder::recorded, [](const QList<JournalEvent> &events) {
        for (const JournalEvent &e : events)
            if (e.type == JournalEvent::Type::Change)
                printRow({episodetext::time(e.atMs), episodetext::cabinet(e.cabinet), stateField(e.cabinet, e.oldState),
                          stateField(e.cabinet, e.newState)});
        // stdout is flushed after each batch, so a pipe or log file sees the lines at once rather
        // than when its buffer fills.
        std::fflush(stdout);
    });
    // The queued connection prints the message from the event loop, outside the writer's own call.
    QObject::connect(&writer, &JournalWriter::writeFailed, &writer,
                     [](const QString &why) { std::fprintf(stderr, "incubator-cli: %s\n", qPrintable(why)); },
                     Qt::QueuedConnection);

    QEventLoop loop;
    // SIGTERM and SIGINT end the loop, so the journal is written out before exit.
    if (!stopOnSignals(&loop, [&loop] { loop.quit(); }))
        return fail(QStringLiteral("cannot catch signals"));
    QTimer stop;
    stop.setSingleShot(true);
    QObject::connect(&stop, &QTimer::timeout, &loop, &QEventLoop::quit);
    // Without --for the timer is never started, and only a signal ends the loop.
    if (seconds > 0)
        stop.start(seconds * 1000);
    loop.exec();
    link.stopPump();
    if (!writer.flush())
        return fail(QStringLiteral("the journal could not be written out"));
    return 0;
}

const CliCommandRegistration registration(
    {"watch", "watch [--database URL] [--for SECONDS]   record the cabinets' states in the journal, one line a change",
     runWatch, [](QCommandLineParser &parser) {
         parser.addOption({QStringLiteral("database"),
                           QStringLiteral("The journal: a PostgreSQL URL or an SQLite file (default: the program's "
                                          "setting, or journal.sqlite)."),
                           QStringLiteral("URL")});
         parser.addOption({QStringLiteral("for"), QStringLiteral("Stop after this many seconds."),
                           QStringLiteral("SECONDS")});
         parser.addOption({QStringLiteral("site"),
                           QStringLiteral("Name under which the episodes are kept (default: computer and port)."),
                           QStringLiteral("NAME")});
     }});

}  // namespace
