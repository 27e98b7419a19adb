// Random report lines: cycles put together from them and followed by the
// journal's tracker must never crash, and every episode that ends must have
// begun, whatever the lines and the times between them.
#include "journal/reportcycle.h"
#include "journal/statetracker.h"

#include <QByteArray>
#include <QList>
#include <cstdlib>
#include <map>
#include <utility>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    CycleAssembler assembler;
    StateTracker tracker(15000);
    std::map<std::pair<int, int>, bool> open;   // (kind, cabinet) -> going on
    auto follow = [&](const QList<JournalEvent> &events) {
        for (const JournalEvent &e : events) {
            const auto key = std::pair{int(e.kind), e.cabinet};
            if (e.type == JournalEvent::Type::EpisodeStarted) {
                if (open[key])
                    std::abort();   // started twice
                open[key] = true;
            } else if (e.type == JournalEvent::Type::EpisodeEnded) {
                if (!open[key])
                    std::abort();   // ended without a start
                open[key] = false;
            }
        }
    };
    // Lines end at newlines; a byte 0xFF moves the clock on by the next byte in seconds.
    qint64 now = 0;
    QByteArray line;
    for (size_t i = 0; i < size; ++i) {
        const char c = char(data[i]);
        if (data[i] == 0xFF && i + 1 < size) {
            now += qint64(data[++i]) * 1000;
            follow(tracker.check(now));
            continue;
        }
        if (c != '\n') {
            line += c;
            continue;
        }
        if (const auto cycle = assembler.add(line))
            follow(tracker.cycle(now, *cycle));
        line.clear();
        now += 2000;
    }
    return 0;
}
