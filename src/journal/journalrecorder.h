#pragma once
#include "journalevent.h"
#include "reportcycle.h"
#include "statetracker.h"

#include <QObject>
#include <QTimer>
#include <functional>

class JournalWriter;
class Link;

// Records what the collector's report cycles say: takes the "%BOX: " lines
// from the link, follows the cabinets and the collector's silence, hands
// every change to the writer and tells whoever listens. Nothing here waits
// for the database.
class JournalRecorder : public QObject
{
    Q_OBJECT
public:
    using Clock = std::function<qint64()>;   // ms since the epoch, UTC

    // `writer` may be null: the changes are then only told, not kept.
    JournalRecorder(Link &link, JournalWriter *writer, qint64 silenceMs, QObject *parent = nullptr);

    void setClock(Clock clock) { clock_ = std::move(clock); }
    // How often the silence is looked for (it begins at the right time whatever this is).
    void setCheckInterval(int ms) { checkTimer_.setInterval(ms); }
    void resume(const QList<OpenEpisode> &open) { tracker_.resume(open); }
    const StateTracker &tracker() const { return tracker_; }

    // For callers that have the lines without a link (tests, benchmarks).
    void onBoxLine(const QByteArray &report);
    void checkSilence();

Q_SIGNALS:
    void recorded(const QList<JournalEvent> &events);
    void cycleSeen();

private:
    void emitAndWrite(const QList<JournalEvent> &events);

    Link &link_;
    JournalWriter *writer_;
    StateTracker tracker_;
    CycleAssembler assembler_;
    Clock clock_;
    QTimer checkTimer_;
};
