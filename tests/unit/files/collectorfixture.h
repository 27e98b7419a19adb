#pragma once
// A link to an in-process collector with a card, the card lists and a batch
// reading into a temporary cache folder.
#include "files/batchread.h"
#include "files/filelists.h"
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

struct CollectorFixture
{
    QTemporaryDir dir;
    ScriptedOperator ui;
    Collector collector{CollectorConfig::quiet()};
    SimCard *card = new SimCard(collector);
    std::unique_ptr<Link> link;
    std::unique_ptr<FileLists> lists;
    std::unique_ptr<FileTransfer> transfer;
    std::unique_ptr<BatchRead> batch;

    // The line model unless told otherwise: bytes at the real line rate, a
    // device that polls its input and answers after a moment.
    explicit CollectorFixture(LineTimings line = {})
    {
        QDir(dir.path()).mkdir(QStringLiteral("cache"));
        LinkTimings t;
        t.pumpMs = 1;
        t.replyMs = 1500;   // a block takes a third of a second on the line
        t.directoryQuietMs = 200;
        link = std::make_unique<Link>(
            [this, line](const QString &) { return std::make_unique<SimulatedPort>(&collector, line); }, ui, t);
        link->setMeasurementLogPath(QString());
        link->setPort(QStringLiteral("sim:batch"), QStringLiteral("sim"));
        lists = std::make_unique<FileLists>(*link);
        lists->setCacheFolder(cachePath());
        transfer = std::make_unique<FileTransfer>(*link, ui);
        transfer->setCacheFolder(cachePath());
        batch = std::make_unique<BatchRead>(*link, *transfer, ui);
    }
    ~CollectorFixture()
    {
        batch.reset();
        transfer.reset();
        link->setClosing();
    }

    bool open()
    {
        link->startPump();
        return link->waitUntil([this] { return link->state() == Link::Open; });
    }
    bool waitForBatch()
    {
        return link->waitUntil([this] { return !batch->running(); });
    }
    QString cachePath() const { return dir.filePath(QStringLiteral("cache")); }
    QByteArray cached(const QString &name) const
    {
        QFile f(QDir(cachePath()).filePath(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    static CardEntry entry(const QString &name, qint64 size)
    {
        CardEntry e;
        e.name = name;
        e.sizeText = QString::number(size);
        return e;
    }
    // What the collector was asked, in order: "open NAME", "seek N", "time".
    QStringList requests() const
    {
        QStringList out;
        for (const Collector::LogEntry &e : collector.log()) {
            if (e.kind != Collector::LogEntry::Kind::Command)
                continue;
            if (e.value == 13)
                out << QStringLiteral("open ") + QString::fromLatin1(e.received.chopped(qMin<qsizetype>(2, e.received.size())));
            else if (e.value == 17 && e.received.size() >= 4)
                out << QStringLiteral("seek %1").arg(qFromLittleEndian<quint32>(e.received.constData()));
            else if (e.value == 7)
                out << QStringLiteral("time");
        }
        return out;
    }
};
