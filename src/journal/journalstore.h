#pragma once
#include "journaldatabase.h"
#include "journalevent.h"

#include <optional>

// An episode as the journal keeps it.
struct EpisodeRecord
{
    qint64 id = 0;
    QString site;
    EpisodeKind kind = EpisodeKind::Alarm;
    int cabinet = 0;
    int state = 0;
    qint64 startedMs = 0;
    std::optional<qint64> endedMs;   // none: still going on
    QString ackBy;                   // empty: not acknowledged
    std::optional<qint64> ackMs;

    bool acknowledged() const { return ackMs.has_value(); }
};

struct ChangeRecord
{
    QString site;
    qint64 atMs = 0;
    int cabinet = 0;
    int oldState = 0;
    int newState = 0;
};

// Which episodes to read. Times in ms since the epoch; an episode is taken
// when it overlaps [fromMs, toMs).
struct EpisodeFilter
{
    QString site;                      // empty: every site
    std::optional<int> cabinet;
    std::optional<EpisodeKind> kind;
    std::optional<qint64> fromMs;
    std::optional<qint64> toMs;
    std::optional<int> limit;          // at most this many, the newest
};

// The journal's reads and writes over one connection. Each batch of events
// is written in one transaction: all of it or none.
class JournalStore
{
public:
    bool open(const QString &url, QString *error);
    bool open(const JournalLocation &location, QString *error);
    bool isOpen() { return db_.isOpen(); }
    const JournalLocation &location() const { return db_.location(); }
    JournalDatabase &database() { return db_; }

    bool write(const QString &site, const QList<JournalEvent> &events, QString *error);

    // Newest first.
    std::optional<QList<EpisodeRecord>> episodes(const EpisodeFilter &filter, QString *error);
    std::optional<QList<ChangeRecord>> changes(const QString &site, QString *error);
    std::optional<QList<OpenEpisode>> openEpisodes(const QString &site, QString *error);
    // Alarms and silences nobody has acknowledged yet (empty site: every site).
    std::optional<int> unacknowledged(const QString &site, QString *error);
    // The first acknowledgement stands: false when the episode is missing or
    // someone acknowledged it already.
    bool acknowledge(qint64 episodeId, const QString &who, qint64 atMs, QString *error);

private:
    JournalDatabase db_;
};
