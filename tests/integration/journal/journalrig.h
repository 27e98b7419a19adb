#pragma once
// The program's link and journal recorder on a simulated collector that
// plays a scripted day, all in this process. The recorder reads the day's
// clock, so every time in the journal is the time of a report cycle.
#include "journal/journalrecorder.h"
#include "journal/journalwriter.h"
#include "link/link.h"
#include "link/operatorui.h"
#include "sim/collector.h"
#include "sim/day/dayplayer.h"
#include "sim/simulatedport.h"

#include <QSignalSpy>
#include <QTest>
#include <memory>

struct JournalRig
{
    static constexpr qint64 firstDayMs = 1796083200000;   // 2026-12-01 00:00 UTC
    static constexpr qint64 silenceMs = 15000;

    ScriptedOperator ui;
    Collector collector{CollectorConfig::quiet()};
    std::unique_ptr<Link> link;
    std::unique_ptr<JournalWriter> writer;
    std::unique_ptr<JournalRecorder> recorder;
    std::unique_ptr<DayPlayer> player;
    int cycles = 0;
    qint64 dayStartMs = firstDayMs;

    // False with the reason when the journal cannot be opened.
    bool start(const QString &url, const QString &site, const DayScript &script, QString *error)
    {
        player = std::make_unique<DayPlayer>(collector, script, dayStartMs);
        link = std::make_unique<Link>(
            [this](const QString &) { return std::make_unique<SimulatedPort>(&collector, LineTimings::instant()); },
            ui);
        link->setPort(QStringLiteral("sim:journal"), QStringLiteral("sim:journal"));
        link->setMeasurementLogPath(QString());
        writer = std::make_unique<JournalWriter>(url, site);
        QList<OpenEpisode> open;
        if (!writer->start(error, &open))
            return false;
        recorder = std::make_unique<JournalRecorder>(*link, writer.get(), silenceMs);
        recorder->setClock([this] { return player->virtualMs(); });
        recorder->setCheckInterval(3600000);   // the test looks for the silence itself, after every cycle
        recorder->resume(open);
        QObject::connect(recorder.get(), &JournalRecorder::cycleSeen, [this] { ++cycles; });
        link->startPump();
        return QTest::qWaitFor([this] { return link->state() == Link::Open; }, 5000);
    }

    // One report cycle of the day, received (unless the collector is silent)
    // and looked at, as the program would every cycle.
    bool step()
    {
        const int before = cycles;
        player->step();
        if (!collector.isSilent() && !QTest::qWaitFor([&] { return cycles > before; }, 5000))
            return false;
        recorder->checkSilence();
        return true;
    }

    bool playToEnd()
    {
        while (!player->finished())
            if (!step())
                return false;
        return writer->flush();
    }

    qint64 at(int second) const { return dayStartMs + qint64(second) * 1000; }
};
