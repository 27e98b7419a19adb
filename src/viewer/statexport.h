#pragma once
#include "common/csvtable.h"
#include "viewer/statformat.h"

#include <QByteArray>
#include <QDate>
#include <QSize>
#include <QString>

struct DaySeries;
class StatDocument;

// One cabinet-day of a statistics file as CSV or as a PNG of its charts.
// The file's name must carry its date as day files do ("09-03-05.INC").
// Both write the output whole or not at all. On false, *message says why;
// on true it carries a warning for the operator when the file had damaged
// records (and is empty otherwise).
namespace statexport {

using statformat::SlotRange;

// One line per slot in which any value is not zero, the four values with
// three decimals (empty where the model holds 0).
// Plain: header "time,t_set,t_meas,h_set,h_meas,alarms,states"; "HH:MM:SS",
// the values, alarm and state words as 0xHHHH.
// Excel: Russian headers; "ДД.ММ.ГГГГ ЧЧ:ММ:СС" (the time alone without a
// valid day), the values, then a column per alarm bit and per state bit
// holding 0 or 1, and the bits without a name as the rest of each word.
QByteArray csv(const DaySeries &s, csv::Dialect dialect = csv::Dialect::Plain, QDate day = {},
               SlotRange range = {});

// The day of a day file's name; invalid when the name carries none.
QDate dayOf(const QString &fileName);

// Writers for a day already built (the window's export buttons).
bool writeCsv(const DaySeries &s, const QString &outFile, QString *message,
              csv::Dialect dialect = csv::Dialect::Plain, QDate day = {}, SlotRange range = {});
struct PictureOptions
{
    bool showTask = true;
    bool autoScale = true;
    SlotRange range;
};
bool writePng(const DaySeries &s, const QString &title, QSize size, const QString &outFile,
              QString *message, const PictureOptions &options = {});

bool exportCsv(const QString &statFile, int cabinet, const QString &outFile, QString *message,
               csv::Dialect dialect = csv::Dialect::Plain, SlotRange range = {});

constexpr QSize defaultPictureSize{1600, 900};

// The picture needs a QGuiApplication (fonts); without one it fails.
bool exportPng(const QString &statFile, int cabinet, const QString &outFile, QSize size,
               QString *message, const PictureOptions &options = {});

// File name, cabinet and date, as the pictures are titled.
QString pictureTitle(const StatDocument &doc);

// Loads a statistics file and builds the day of one cabinet.
bool openDay(const QString &statFile, int cabinet, StatDocument &doc, QString *message);

}  // namespace statexport
