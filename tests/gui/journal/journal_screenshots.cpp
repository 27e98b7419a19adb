// Pictures of the alarm journal, the all-cabinets panel and the alarm notice,
// after the simulated collector has lived through its demonstration day.
//   journal_screenshots [FOLDER]
#include "journal/journalrecorder.h"
#include "journal/journalstore.h"
#include "journal/journalwriter.h"
#include "journal/ui/alarmannunciator.h"
#include "journal/ui/alarmjournalwindow.h"
#include "journal/ui/alarmpopup.h"
#include "journal/ui/cabinetspanel.h"
#include "link/link.h"
#include "link/operatorui.h"
#include "sim/collector.h"
#include "sim/day/dayplayer.h"
#include "support/screenshots.h"

#include <QApplication>
#include <QTableWidget>
#include <QTemporaryDir>

// Runs the simulated collector through a DayPlayer into a journal in a temporary folder, opens
// that journal in the windows and saves three pictures; it returns 1 if any save fails.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString folder = screenshots::folder(argc, argv);
    QTemporaryDir dir;
    const QString url = dir.filePath(QStringLiteral("journal.sqlite"));

    ScriptedOperator ui;
    Link link(nullptr, ui);
    Collector collector(CollectorConfig::quiet());
    // Everything the collector transmits goes straight into the link, like bytes from a real line.
    QObject::connect(&collector, &Collector::transmit, &link,
                     [&link](const QByteArray &bytes) { link.processChunk(bytes.constData(), bytes.size()); });
    // The day starts at 08:00 today, so the dates in the pictures follow the day the program is
    // run.
    const qint64 start = QDateTime(QDate::currentDate(), QTime(8, 0)).toMSecsSinceEpoch();
    DayPlayer day(collector, DayScript::demonstration(CollectorConfig::demonstration().cabinets), start);
    JournalWriter writer(url, QStringLiteral("Инкубаторий №1"));
    QString error;
    if (!writer.start(&error))
        qFatal("%s", qPrintable(error));
    JournalRecorder recorder(link, &writer, 15000);
    // The recorder takes its timestamps from the player's virtual clock, so times in the journal
    // follow the simulated day.
    recorder.setClock([&day] { return day.virtualMs(); });
    CabinetsPanel panel(link);
    panel.setLastChange([&recorder](int n) { return recorder.tracker().lastChangeMs(n); });
    AlarmAnnunciator annunciator;
    // An empty sound keeps the program silent.
    annunciator.setSound([] {});
    QObject::connect(&recorder, &JournalRecorder::recorded, &annunciator, &AlarmAnnunciator::onRecorded);
    // Two thirds of the demonstration day: cabinet 21 is in alarm at the end.
    while (day.second() < 700) {
        day.step();
        // Called after every step, so silence is checked against the virtual clock as the day
        // advances.
        recorder.checkSilence();
    }
    // Flushed before the window opens, so the window reads every recorded event.
    writer.flush();

    AlarmJournalWindow journal;
    journal.setJournal(url, &error);
    journal.setOperatorName(QStringLiteral("Иванова"));
    // Acknowledges the bottom row, so the picture shows one acknowledged episode next to the
    // others.
    journal.table()->selectRow(journal.table()->rowCount() - 1);
    journal.acknowledgeSelected();
    // Set after the acknowledgement, so recount shows the count of what is still unacknowledged.
    annunciator.setCounter([&journal] { return journal.unacknowledged(QString()).value_or(0); });
    annunciator.recount();
    journal.show();
    journal.resize(1000, 420);
    panel.resize(900, 480);
    panel.show();
    // Lets the widgets lay out and paint before they are grabbed.
    QApplication::processEvents();

    bool ok = screenshots::save(journal, folder + QStringLiteral("/journal.png"));
    ok &= screenshots::save(panel, folder + QStringLiteral("/all-cabinets.png"));
    ok &= screenshots::save(*annunciator.popup(), folder + QStringLiteral("/alarm-notice.png"));
    return ok ? 0 : 1;
}
