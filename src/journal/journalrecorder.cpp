#include "journalrecorder.h"

#include "journalwriter.h"
#include "link/link.h"

#include <QDateTime>

JournalRecorder::JournalRecorder(Link &link, JournalWriter *writer, qint64 silenceMs, QObject *parent)
    : QObject(parent), link_(link), writer_(writer), tracker_(silenceMs),
      clock_([] { return QDateTime::currentMSecsSinceEpoch(); })
{
    connect(&link_, &Link::boxLine, this, &JournalRecorder::onBoxLine);
    connect(&link_, &Link::cabinetReportsLost, this, &JournalRecorder::checkSilence);
    connect(&link_, &Link::portOpened, this, [this] { assembler_.reset(); });
    checkTimer_.setInterval(1000);
    connect(&checkTimer_, &QTimer::timeout, this, &JournalRecorder::checkSilence);
    checkTimer_.start();
}

void JournalRecorder::onBoxLine(const QByteArray &report)
{
    const auto cycle = assembler_.add(report);
    if (!cycle)
        return;
    emitAndWrite(tracker_.cycle(clock_(), *cycle));
    emit cycleSeen();
}

void JournalRecorder::checkSilence()
{
    const qint64 now = clock_();
    // A file streaming, or an exchange that holds the port with the collector
    // in bridge mode, holds the reports back; the collector is not silent.
    if (link_.receivingFile() || link_.portHeld())
        tracker_.noteAlive(now);
    emitAndWrite(tracker_.check(now));
}

void JournalRecorder::emitAndWrite(const QList<JournalEvent> &events)
{
    if (events.isEmpty())
        return;
    if (writer_)
        writer_->post(events);
    emit recorded(events);
}
