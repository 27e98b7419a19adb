#pragma once
#include <QByteArray>
#include <QString>

// The batch on paper and in a spreadsheet: a row per day of the batch with
// the day's key figures for the cabinet, taken from the daily summary; a
// day without data keeps its row, with the reason instead of figures.
//
// CSV columns: date (YYYY-MM-DD), day_of_incubation, file, status,
// t_above_minutes, t_below_minutes, t_mean_deviation, h_above_minutes,
// h_below_minutes, h_mean_deviation, alarm_minutes, alarm_episodes,
// door_openings, heater_percent, cooler_percent, humidifier_percent.
// Commas between fields, "\n" after each line, UTF-8.
namespace batch {

class Batch;

// "Шкаф №12: 30.01.2026 – 02.02.2026", with the placement's name when known.
QString reportTitle(const Batch &batch);

QByteArray csv(const Batch &batch);

// The same table as HTML for the printed pages.
QString html(const Batch &batch);

// Written whole or not at all; false with the reason in *message.
bool writeCsv(const Batch &batch, const QString &outFile, QString *message);
// Needs a QGuiApplication (fonts).
bool writePdf(const Batch &batch, const QString &outFile, QString *message);

}  // namespace batch
