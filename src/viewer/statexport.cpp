/*
 * Builds CSV text or a PNG picture from one cabinet's day and writes it through savefile::save.
 * exportCsv and exportPng chain openDay (load the file, then select the cabinet) with writeCsv or
 * writePng. Only after a successful write do they set *message to the damaged-record warning or to
 * an empty string. csv builds the whole file in memory: a header chosen by dialect, then one row
 * per non-empty slot in the range.
 */
#include "viewer/statexport.h"

#include "common/savefile.h"
#include "viewer/daypicture.h"
#include "viewer/statbits.h"
#include "viewer/statdocument.h"
#include "viewer/statname.h"

#include <QBuffer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageWriter>
#include <algorithm>

namespace statexport {

namespace {

csv::Field value(float v)
{
    // A 0 stands for a missing value and becomes an empty number field; 21.5 becomes 21.500.
    return csv::number(v != 0 ? QString::number(double(v), 'f', 3) : QString());
}

csv::Field word(uint16_t w)
{
    // Only the hex digits are upper-cased, so 42 gives 0x002A with a lowercase x.
    return csv::text(QStringLiteral("0x") + QStringLiteral("%1").arg(w, 4, 16, QLatin1Char('0')).toUpper());
}

QList<csv::Field> header(csv::Dialect dialect)
{
    if (dialect == csv::Dialect::Plain)
        return {csv::text("time"),   csv::text("t_set"),  csv::text("t_meas"), csv::text("h_set"),
                csv::text("h_meas"), csv::text("alarms"), csv::text("states")};
    // The Excel header has 29 columns: five for time and values, 11 for alarm bits, 11 for state
    // bits and two for the rest of each word. The Plain header has 7.
    QList<csv::Field> names{csv::text(QStringLiteral("Дата и время")),
                            csv::text(QStringLiteral("Задание температуры, °C")),
                            csv::text(QStringLiteral("Температура, °C")),
                            csv::text(QStringLiteral("Задание влажности, %")),
                            csv::text(QStringLiteral("Влажность, %"))};
    for (int bit = 0; bit < statbits::alarmBitCount; ++bit)
        names << csv::text(QString::fromUtf16(statbits::alarmText(bit)));
    for (int bit = 0; bit < statbits::stateBitCount; ++bit)
        names << csv::text(QString::fromUtf16(statbits::stateText(bit)));
    names << csv::text(QStringLiteral("Прочие биты аварий")) << csv::text(QStringLiteral("Прочие биты состояния"));
    return names;
}

void warnIfDamaged(const StatDocument &doc, QString *message)
{
    // An empty string is written when nothing was damaged, so any message left by an earlier step
    // is cleared.
    if (message)
        *message = doc.file().damagedRecords() ? StatDocument::damageMessage(doc.file().damagedRecords())
                                               : QString();
}

}  // namespace

QByteArray csv(const DaySeries &s, csv::Dialect dialect, QDate day, SlotRange range)
{
    const bool excel = dialect == csv::Dialect::Excel;
    // The date prefix is used only for Excel and only with a valid day; Plain rows carry the time
    // alone.
    const QString dayText = excel && day.isValid() ? day.toString(QStringLiteral("dd.MM.yyyy ")) : QString();
    csv::Writer out(dialect);
    out.row(header(dialect));
    // The range is cut to 0..8640, so a range of {-10, 20000} exports the whole day.
    const int end = std::min(range.end, int(statformat::slotsPerDay));
    for (int i = std::max(range.first, 0); i < end; ++i) {
        const auto k = size_t(i);
        // Slots with every value and both words at 0 are skipped, the same test the readout uses
        // for "Нет данных".
        if (s.tTask[k] == 0 && s.tMeas[k] == 0 && s.hTask[k] == 0 && s.hMeas[k] == 0
            && s.alarmBits[k] == 0 && s.stateBits[k] == 0)
            continue;
        // Slot 4955 gives 13:45:50; the third field is the slot's remainder modulo 6, times ten.
        const QString time = QStringLiteral("%1:%2:%3")
                                 .arg(i / 360, 2, 10, QLatin1Char('0'))
                                 .arg(i % 360 / 6, 2, 10, QLatin1Char('0'))
                                 .arg(i % 6 * 10, 2, 10, QLatin1Char('0'));
        QList<csv::Field> row{csv::text(dayText + time), value(s.tTask[k]), value(s.tMeas[k]), value(s.hTask[k]),
                              value(s.hMeas[k])};
        // In Excel rows each named bit gets a column holding 0 or 1. The rest of the word is
        // masked with ~0x7FF and written in decimal, so an alarm word 0x1801 gives 1 in the first
        // alarm column and 6144 as the rest.
        if (excel) {
            for (int bit = 0; bit < statbits::alarmBitCount; ++bit)
                row << csv::number(QString::number((s.alarmBits[k] >> bit) & 1));
            for (int bit = 0; bit < statbits::stateBitCount; ++bit)
                row << csv::number(QString::number((s.stateBits[k] >> bit) & 1));
            // Bits without a name still reach the file, as the rest of the word.
            row << csv::number(QString::number(s.alarmBits[k] & ~((1u << statbits::alarmBitCount) - 1)))
                << csv::number(QString::number(s.stateBits[k] & ~((1u << statbits::stateBitCount) - 1)));
        } else {
            row << word(s.alarmBits[k]) << word(s.stateBits[k]);
        }
        out.row(row);
    }
    return out.bytes();
}

QDate dayOf(const QString &fileName)
{
    QDate date;
    QString error;
    // Any failure of statname::dateOf, its error text included, is dropped and an invalid date
    // returned.
    return statname::dateOf(fileName, &date, &error) ? date : QDate();
}

bool openDay(const QString &statFile, int cabinet, StatDocument &doc, QString *message)
{
    // The document is loaded under the file's base name, with the full path to read from.
    const StatDocument::LoadResult r = doc.load(QFileInfo(statFile).fileName(), statFile);
    if (!r.ok()) {
        if (message)
            *message = r.message;
        return false;
    }
    if (!doc.selectCabinet(cabinet)) {
        if (message)
            *message = QStringLiteral("Шкафа %1 нет в файле %2").arg(cabinet).arg(statFile);
        return false;
    }
    return true;
}

bool writeCsv(const DaySeries &s, const QString &outFile, QString *message, csv::Dialect dialect, QDate day,
              SlotRange range)
{
    return savefile::save(outFile, csv(s, dialect, day, range), message);
}

bool writePng(const DaySeries &s, const QString &title, QSize size, const QString &outFile,
              QString *message, const PictureOptions &options)
{
    // Checked before anything else, so a run without a GUI application fails with a message
    // instead of trying to render.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        if (message)
            *message = QStringLiteral("Для рисунка нужен графический режим (QGuiApplication)");
        return false;
    }
    // A picture with either side outside the daypicture limits is refused before any drawing.
    if (size.width() < daypicture::minimumWidth || size.height() < daypicture::minimumHeight
        || size.width() > daypicture::maximumSide || size.height() > daypicture::maximumSide) {
        if (message)
            *message = QStringLiteral("Размер рисунка должен быть от %1×%2 до %3×%3")
                           .arg(daypicture::minimumWidth)
                           .arg(daypicture::minimumHeight)
                           .arg(daypicture::maximumSide);
        return false;
    }
    // Encoded in memory first: the PNG encoder leaks a buffer when its device
    // fails, and the disk is the save routine's to check.
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    const QImage picture = daypicture::render(s, title, size, options.showTask, options.autoScale, options.range);
    if (!QImageWriter(&buffer, "png").write(picture)) {
        if (message)
            *message = QStringLiteral("Не удалось построить рисунок PNG");
        return false;
    }
    return savefile::save(outFile, png, message);
}

bool exportCsv(const QString &statFile, int cabinet, const QString &outFile, QString *message, csv::Dialect dialect,
               SlotRange range)
{
    StatDocument doc;
    // The date for the Excel column comes from the document's file name, not from the path passed
    // in.
    if (!openDay(statFile, cabinet, doc, message)
        || !writeCsv(doc.series(), outFile, message, dialect, dayOf(doc.fileName()), range))
        return false;
    warnIfDamaged(doc, message);
    return true;
}

QString pictureTitle(const StatDocument &doc)
{
    return QStringLiteral("%1\nШкаф %2\n%3").arg(doc.fileName()).arg(doc.currentCabinet()).arg(doc.dateText());
}

bool exportPng(const QString &statFile, int cabinet, const QString &outFile, QSize size, QString *message,
               const PictureOptions &options)
{
    StatDocument doc;
    if (!openDay(statFile, cabinet, doc, message)
        || !writePng(doc.series(), pictureTitle(doc), size, outFile, message, options))
        return false;
    warnIfDamaged(doc, message);
    return true;
}

}  // namespace statexport
