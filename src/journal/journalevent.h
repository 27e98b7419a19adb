#pragma once
#include <QList>
#include <QString>
#include <QtGlobal>

// The kinds of episode the journal keeps. The numbers are stored.
enum class EpisodeKind { Alarm = 1, Absence = 2, Silence = 3 };

// The collector itself appears in the journal as cabinet 0, with the states
// below; cabinets 1..63 carry their state byte.
inline constexpr int collectorNumber = 0;
inline constexpr int collectorSilent = 0;
inline constexpr int collectorReporting = 1;

// One thing the journal records, at a time in milliseconds since the epoch (UTC).
struct JournalEvent
{
    enum class Type { Change, EpisodeStarted, EpisodeEnded };
    Type type = Type::Change;
    qint64 atMs = 0;
    int cabinet = 0;
    int oldState = 0;          // Change
    int newState = 0;          // Change; EpisodeStarted: the state it started in
    EpisodeKind kind = EpisodeKind::Alarm;  // EpisodeStarted, EpisodeEnded

    static JournalEvent change(qint64 at, int cabinet, int from, int to)
    {
        return {Type::Change, at, cabinet, from, to, EpisodeKind::Alarm};
    }
    static JournalEvent started(qint64 at, EpisodeKind kind, int cabinet, int state)
    {
        return {Type::EpisodeStarted, at, cabinet, 0, state, kind};
    }
    static JournalEvent ended(qint64 at, EpisodeKind kind, int cabinet)
    {
        return {Type::EpisodeEnded, at, cabinet, 0, 0, kind};
    }
    friend bool operator==(const JournalEvent &, const JournalEvent &) = default;
};

// An episode that an earlier run left open: the next run carries it on.
struct OpenEpisode
{
    EpisodeKind kind;
    int cabinet;
};

// "Авария", "Отсутствие", "Молчание сборщика"; keys for files: "alarm", ...
QString episodeCaption(EpisodeKind kind);
QString episodeKey(EpisodeKind kind);
bool episodeFromKey(const QString &key, EpisodeKind *kind);
// A state as a person reads it: the legend caption, or for the collector
// "на связи" / "молчит".
QString stateText(int cabinet, int state);
