// Shows the batch window on generated days and saves what it looks like:
//   batch_screenshots [output folder]   (default: screenshots/)
// Run it headless with QT_QPA_PLATFORM=offscreen. Cabinets 12 and 13 over
// two placements of cabinet 12's task, 5 January and 1 February 2026, the
// day file of 9 February missing, cabinet 12 without readings on the 12th.
#include "batch/batchchartwidget.h"
#include "batch/batchreport.h"
#include "batch/batchseries.h"
#include "batch/batchwindow.h"
#include "link/cp1251.h"
#include "statgen.h"
#include "support/screenshots.h"

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString outDir = screenshots::folder(argc, argv);

    QTemporaryDir cache, data;
    statgen::Options options;
    options.cabinets = {12, 13};
    for (QDate d(2026, 1, 5); d <= QDate(2026, 2, 22); d = d.addDays(1)) {
        if (d == QDate(2026, 2, 9) || (d > QDate(2026, 1, 26) && d < QDate(2026, 2, 1)))
            continue;
        options.date = d;
        options.seed = uint32_t(d.toJulianDay());
        // Cabinet 12's sensors send nothing on 12 February.
        options.blind = d == QDate(2026, 2, 12) ? QList<int>{12} : QList<int>{};
        QSaveFile f(cache.filePath(statgen::dayFileName(d)));
        if (!f.open(QIODevice::WriteOnly) || f.write(statgen::generateDay(options)) < 0 || !f.commit())
            return 1;
    }
    QFile task(QDir(data.path()).filePath(QStringLiteral("12.txt")));
    if (!task.open(QIODevice::WriteOnly))
        return 1;
    task.write(cp1251::encode(QStringLiteral(
        "Куры - 21 д. 00 час., \t05.01.2026 08:00 \t26.01.2026 08:00\r\n"
        "  18 д. 00 час., \t37.8°C 55%, \t05.01.2026 08:00 \t23.01.2026 08:00\r\n"
        "  03 д. 00 час., \t37.2°C 70%, \t23.01.2026 08:00 \t26.01.2026 08:00\r\n"
        "Куры - 21 д. 00 час., \t01.02.2026 10:00 \t22.02.2026 10:00\r\n"
        "  18 д. 00 час., \t37.8°C 55%, \t01.02.2026 10:00 \t19.02.2026 10:00\r\n"
        "  03 д. 00 час., \t37.2°C 70%, \t19.02.2026 10:00 \t22.02.2026 10:00\r\n")));
    task.close();

    BatchWindow w(cache.path(), data.path());
    w.resize(1600, 800);
    w.show();
    if (!w.showPlacement(12, QDate(2026, 2, 5)))
        return 1;
    QTest::qWait(100);
    bool ok = screenshots::save(w, QDir(outDir).filePath(QStringLiteral("batch-view.png")));

    w.setCompared({13}, true);
    QTest::qWait(100);
    ok = screenshots::save(w, QDir(outDir).filePath(QStringLiteral("batch-overlay.png"))) && ok;

    // Down to single slots around noon of the fourth day.
    w.setCompared({}, false);
    w.chart()->setView(3 * 8640 + 4320 - 180, 360);
    QTest::qWait(100);
    ok = screenshots::save(w, QDir(outDir).filePath(QStringLiteral("batch-hour.png"))) && ok;

    // The report's first page as it is printed.
    const QString pdf = QDir(outDir).filePath(QStringLiteral("batch-report.pdf"));
    ok = w.saveReportPdf(pdf) && ok;
    std::printf("%s %s\n", ok ? "saved" : "FAILED", qPrintable(pdf));
    return ok ? 0 : 1;
}
