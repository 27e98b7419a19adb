// A day of report cycles for 63 cabinets at the collector's cycle of 2 s,
// played as fast as the program takes them: the lines go through the link's
// dispatch as a pump tick would hand them over, the recorder follows the
// cabinets and the journal is written on its own thread.
//
// Prints how long the pump's side took per cycle at worst with the journal
// and without it (the baseline, the same day with nothing written), their
// ratio, the longest journal write, and whether the journal's episodes are
// exactly those the day's script says. Exits 1 when they are not.
//
//   bench_journal_soak [DATABASE-URL]      (default: an SQLite file in a temporary folder)
#include "journal/journalrecorder.h"
#include "journal/journalstore.h"
#include "journal/journalwriter.h"
#include "link/link.h"
#include "link/operatorui.h"
#include "sim/collector.h"
#include "sim/day/dayplayer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <set>
#include <tuple>
#include <vector>

namespace {

class NoOperator : public OperatorUi
{
public:
    void setStatus(const QString &) override {}
    void setProgress(int, const QString &) override {}
    void setBusy(bool) override {}
    bool ask(const QString &, const QString &, Icon) override { return false; }
    void message(const QString &, const QString &, Icon) override {}
    void flashLog(const QString &) override {}
};

constexpr qint64 dayStart = 1796083200000;   // 2026-12-01 00:00 UTC
constexpr int silenceSeconds = 15;

using Episode = std::tuple<int, int, int, int>;   // kind, cabinet, start s, end s (-1: going on)

// The first cycle at or after a second of the day (cycles every 2 s from 0).
int cycleAt(int second) { return (second + 1) / 2 * 2; }

// What the busy day's script must leave, worked out from how it is written:
// no two episodes of a cabinet overlap and nothing changes while the collector is silent.
std::set<Episode> expectedEpisodes(const DayScript &day)
{
    std::set<Episode> out;
    QMap<int, int> alarmFrom, absentFrom;
    int silentFrom = 0;
    for (const DayStep &s : day.steps) {
        const int at = cycleAt(s.atSecond);
        switch (s.action) {
        case DayStep::Action::SetState:
            if ((s.state & 3) == 2) {
                alarmFrom[s.cabinet] = at;
            } else if (alarmFrom.contains(s.cabinet)) {
                out.insert({int(EpisodeKind::Alarm), s.cabinet, alarmFrom.take(s.cabinet), at});
            } else if (absentFrom.contains(s.cabinet)) {
                out.insert({int(EpisodeKind::Absence), s.cabinet, absentFrom.take(s.cabinet), at});
            }
            break;
        case DayStep::Action::Remove: absentFrom[s.cabinet] = at; break;
        case DayStep::Action::Silent: silentFrom = (at - 2) + silenceSeconds; break;   // after the last cycle sent
        case DayStep::Action::Speaks: out.insert({int(EpisodeKind::Silence), 0, silentFrom, at}); break;
        }
    }
    return out;
}

struct Run
{
    qint64 worstCycleUs = 0;
    qint64 medianCycleUs = 0;
    qint64 p99CycleUs = 0;
    qint64 totalMs = 0;
    qint64 longestWriteUs = 0;
    qint64 batches = 0;
    std::set<Episode> episodes;
};

bool play(const QString &url, bool withJournal, Run *run, QString *error)
{
    NoOperator ui;
    Collector collector(CollectorConfig::quiet());
    Link link(nullptr, ui);
    link.setMeasurementLogPath(QString());
    QObject::connect(&collector, &Collector::transmit, &link,
                     [&link](const QByteArray &bytes) { link.processChunk(bytes.constData(), bytes.size()); });
    const DayScript day = DayScript::busyDay();
    DayPlayer player(collector, day, dayStart);

    std::unique_ptr<JournalWriter> writer;
    if (withJournal) {
        writer = std::make_unique<JournalWriter>(url, QStringLiteral("soak"));
        if (!writer->start(error))
            return false;
    }
    JournalRecorder recorder(link, writer.get(), silenceSeconds * 1000);
    recorder.setClock([&player] { return player.virtualMs(); });
    recorder.setCheckInterval(3600000);

    QElapsedTimer total, one;
    std::vector<qint64> cycleUs;
    total.start();
    while (!player.finished()) {
        one.start();
        player.step();
        recorder.checkSilence();
        cycleUs.push_back(one.nsecsElapsed() / 1000);
        QCoreApplication::processEvents();
    }
    if (writer && !writer->flush()) {
        *error = QStringLiteral("the journal was not written out");
        return false;
    }
    run->totalMs = total.elapsed();
    std::sort(cycleUs.begin(), cycleUs.end());
    run->worstCycleUs = cycleUs.back();
    run->medianCycleUs = cycleUs[cycleUs.size() / 2];
    run->p99CycleUs = cycleUs[cycleUs.size() * 99 / 100];
    if (!writer)
        return true;
    run->longestWriteUs = writer->longestWriteUs();
    run->batches = writer->batchesWritten();
    writer.reset();
    JournalStore store;
    if (!store.open(url, error))
        return false;
    const auto rows = store.episodes({}, error);
    if (!rows)
        return false;
    for (const EpisodeRecord &e : *rows)
        run->episodes.insert({int(e.kind), e.cabinet, int((e.startedMs - dayStart) / 1000),
                              e.endedMs ? int((*e.endedMs - dayStart) / 1000) : -1});
    return true;
}

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString url = argc > 1 ? QString::fromLocal8Bit(argv[1])
                                 : QStringLiteral("sqlite:%1/soak.sqlite").arg(dir.path());
    QString error;
    Run baseline, journal;
    if (!play(url, false, &baseline, &error) || !play(url, true, &journal, &error)) {
        std::fprintf(stderr, "bench_journal_soak: %s\n", qPrintable(error));
        return 1;
    }
    const std::set<Episode> expected = expectedEpisodes(DayScript::busyDay());
    const bool match = journal.episodes == expected;
    std::printf("day of %d report cycles, 63 cabinets, journal %s\n", 24 * 3600 / 2 + 1, qPrintable(url));
    for (const auto &[name, r] : {std::pair{"baseline (no journal)", &baseline}, std::pair{"with journal", &journal}})
        std::printf("%-22s whole day %lld ms; pump side per cycle: median %lld us, 99%% %lld us, worst %lld us\n",
                    name, r->totalMs, r->medianCycleUs, r->p99CycleUs, r->worstCycleUs);
    std::printf("99%% cycle ratio (journal / baseline): %.2f\n",
                double(journal.p99CycleUs) / double(std::max<qint64>(1, baseline.p99CycleUs)));
    std::printf("worst cycle ratio (journal / baseline): %.2f\n",
                double(journal.worstCycleUs) / double(std::max<qint64>(1, baseline.worstCycleUs)));
    std::printf("longest journal write (writer thread, one transaction): %lld us over %lld batches\n",
                journal.longestWriteUs, journal.batches);
    std::printf("episodes: %zu in the journal, %zu in the script: %s\n", journal.episodes.size(), expected.size(),
                match ? "match" : "DIFFER");
    return match ? 0 : 1;
}
