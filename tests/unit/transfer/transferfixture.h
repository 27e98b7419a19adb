/*
 * Test bench for file transfers: a Link whose port factory makes SimulatedPort objects attached to
 * an in-process Collector holding a SimCard, and a FileTransfer over that link writing into a
 * cache folder inside a temporary directory. A RecordingOperator stands in for the operator: it
 * keeps the progress texts and answers a set number of questions Yes before its scripted answer
 * applies. Tests build the fixture and call waitOpen. They then drive the transfer and inspect the
 * result through cached and the collector's command log through arguments and commands.
 */
#pragma once
#include "link/filetransfer.h"
#include "link/link.h"
#include "link/operatorui.h"
#include "sim/card/simcard.h"
#include "sim/collector.h"
#include "sim/simulatedport.h"
#include "support/randombytes.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtEndian>
#include <memory>

// Remembers every progress step as well.
class RecordingOperator : public ScriptedOperator
{
public:
    QStringList progressTexts;
    int yesAnswers = 0;   // questions answered Yes before `answer` applies

    void setProgress(int percent, const QString &text) override
    {
        ScriptedOperator::setProgress(percent, text);
        // Consecutive repeats of one text are kept once, so a progress bar that only moves its
        // percent under the same label adds a single entry.
        if (progressTexts.isEmpty() || progressTexts.last() != text)
            progressTexts << text;
    }
    bool ask(const QString &question, const QString &caption, Icon icon) override
    {
        // The base class is asked about every question, even when a pending Yes overrides its
        // answer; with yesAnswers at 2 the first two questions return true and the third returns
        // the scripted answer.
        const bool fixed = ScriptedOperator::ask(question, caption, icon);
        if (yesAnswers > 0) {
            --yesAnswers;
            return true;
        }
        return fixed;
    }
};

inline LinkTimings fastTimings()
{
    LinkTimings t;
    t.pumpMs = 1;
    t.replyMs = 250;
    t.silenceMs = 5000;
    t.gsmPanelMs = 250;
    return t;
}

// A link to an in-process collector with a card, and a transfer into a
// temporary cache folder.
struct TransferFixture
{
    QTemporaryDir dir;
    RecordingOperator ui;
    Collector collector{CollectorConfig::quiet()};
    SimCard *card = new SimCard(collector);
    int opens = 0;
    LineTimings line = LineTimings::instant();   // these tests are about the stream, not the line
    std::unique_ptr<Link> link;
    std::unique_ptr<FileTransfer> transfer;

    explicit TransferFixture(LinkTimings timings = fastTimings())
    {
        // The cache folder has to exist before setCacheFolder points the transfer at it.
        QDir(dir.path()).mkdir(QStringLiteral("cache"));
        link = std::make_unique<Link>(
            [this](const QString &) {
                // Counts each port the link opens, so a reopen shows as a change in opens; each
                // port takes the value of line at the moment it is made.
                ++opens;
                return std::make_unique<SimulatedPort>(&collector, line);
            },
            ui, timings);
        link->setMeasurementLogPath(QString());
        link->setPort(QStringLiteral("sim:test"), QStringLiteral("sim"));
        link->startPump();
        transfer = std::make_unique<FileTransfer>(*link, ui);
        transfer->setCacheFolder(cachePath());
    }
    ~TransferFixture()
    {
        // The transfer holds a reference to the link, so it goes first; the members are then
        // destroyed in reverse order, so link goes before the collector and ui it was built on.
        transfer.reset();
        link->setClosing();
    }

    bool waitOpen()
    {
        return link->waitUntil([this] { return link->state() == Link::Open; });
    }
    QString cachePath() const { return dir.filePath(QStringLiteral("cache")); }
    QByteArray cached(const QString &name) const
    {
        QFile f(QDir(cachePath()).filePath(name));
        // A file that cannot be opened reads as "<missing>", the same marker the soak test uses
        // for an absent older copy.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

    // The offsets the program asked the collector to seek to, in order.
    QList<quint32> seeks() const { return arguments(17); }
    int commands(int code) const { return int(arguments(code).size()); }
    QList<quint32> arguments(int code) const
    {
        QList<quint32> out;
        for (const Collector::LogEntry &e : collector.log())
            if (e.kind == Collector::LogEntry::Kind::Command && e.value == code)
                out << (e.received.size() >= 4 ? qFromLittleEndian<quint32>(e.received.constData()) : 0u);
        return out;
    }
};
