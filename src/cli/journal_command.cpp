/*
 * Prints or exports the alarm journal's episodes. runJournal turns the options into an
 * EpisodeFilter, opens the journal store and fetches the matching episodes. The store is the one
 * named by --database, or else the saved setting. With --csv the episodes are written to a file
 * through savefile; otherwise one row per episode goes to stdout. connectLink is never called, so
 * the command needs no collector.
 */
#include "clicontext.h"
#include "common/savefile.h"
#include "journal/episodecsv.h"
#include "journal/journalsettings.h"
#include "journal/journalstore.h"

#include <QCommandLineParser>
#include <QDateTime>

namespace {

int runJournal(CliContext &context, const QStringList &args)
{
    if (!args.isEmpty())
        return fail(QStringLiteral("journal takes only options"), 2);
    const QCommandLineParser &o = context.options();
    EpisodeFilter filter;
    filter.site = o.value(QStringLiteral("site"));
    if (o.isSet(QStringLiteral("cabinet"))) {
        bool ok = false;
        const int n = o.value(QStringLiteral("cabinet")).toInt(&ok);
        // The collector is 0 and cabinets are 1 to 63. A value that toInt cannot read, such as
        // "x", fails the same check and gets the same message.
        if (!ok || n < 0 || n > 63)
            return fail(QStringLiteral("--cabinet needs a number 1..63 (0: the collector)"), 2);
        filter.cabinet = n;
    }
    // --from and --to are handled by one loop through a pointer to member. --to is parsed with
    // endOfDay set and --from without it, and each result lands in its own field of the filter.
    for (const auto &[name, endOfDay, field] : {std::tuple{"from", false, &EpisodeFilter::fromMs},
                                                 std::tuple{"to", true, &EpisodeFilter::toMs}}) {
        if (!o.isSet(QLatin1String(name)))
            continue;
        const auto ms = episodetext::parseTime(o.value(QLatin1String(name)), endOfDay);
        if (!ms)
            return fail(QStringLiteral("--%1 needs a date (2026-12-13) or a date and time (2026-12-13 08:30)")
                            .arg(QLatin1String(name)),
                        2);
        filter.*field = *ms;
    }
    // An explicit --database wins over loadJournalUrl's saved value.
    const QString url = o.isSet(QStringLiteral("database")) ? o.value(QStringLiteral("database")) : loadJournalUrl();
    JournalStore store;
    QString error;
    if (!store.open(url, &error))
        return fail(error);
    const auto episodes = store.episodes(filter, &error);
    if (!episodes)
        return fail(error);
    // One moment is taken for the whole run, so the duration of every still-open episode is
    // measured against the same time in both the CSV and the printed rows.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (o.isSet(QStringLiteral("csv"))) {
        // With --csv nothing goes to stdout. The bytes go through a QSaveFile, which is cancelled
        // if any write or flush fails.
        if (!savefile::save(o.value(QStringLiteral("csv")), episodetext::csv(*episodes, now), &error))
            return fail(error);
        return 0;
    }
    // The columns are start, end, duration, cabinet, caption and state, then who acknowledged and
    // when (empty if not acknowledged), then site.
    for (const EpisodeRecord &e : *episodes)
        printRow({episodetext::time(e.startedMs), episodetext::end(e), episodetext::durationOf(e, now),
                  episodetext::cabinet(e.cabinet), episodeCaption(e.kind), stateText(e.cabinet, e.state),
                  e.acknowledged() ? e.ackBy + u' ' + episodetext::time(*e.ackMs) : QString(), e.site});
    return 0;
}

const CliCommandRegistration registration(
    {"journal", "journal [--database URL] [--cabinet N] [--from DATE] [--to DATE] [--csv OUT]   "
                "print the alarm journal's episodes, newest first",
     runJournal, [](QCommandLineParser &parser) {
         parser.addOption({QStringLiteral("database"),
                           QStringLiteral("The journal: a PostgreSQL URL or an SQLite file (default: the program's "
                                          "setting, or journal.sqlite)."),
                           QStringLiteral("URL")});
         parser.addOption({QStringLiteral("cabinet"), QStringLiteral("Only this cabinet (0: the collector)."),
                           QStringLiteral("N")});
         parser.addOption({QStringLiteral("from"), QStringLiteral("Episodes that go on at or after this date."),
                           QStringLiteral("DATE")});
         parser.addOption({QStringLiteral("to"), QStringLiteral("Episodes that began up to this date (inclusive)."),
                           QStringLiteral("DATE")});
         parser.addOption({QStringLiteral("csv"), QStringLiteral("Write the episodes to this CSV file instead."),
                           QStringLiteral("OUT")});
         parser.addOption({QStringLiteral("site"), QStringLiteral("Only the episodes of this site."),
                           QStringLiteral("NAME")});
     }});

}  // namespace
