#pragma once
#include <QDate>
#include <QList>
#include <QString>

class TaskDataFolder;

// The days a batch covers and the moment its days of incubation count from.
namespace batch {

// Longer than any incubation with room to spare; a longer range is
// refused rather than loaded.
constexpr int maxBatchDays = 400;

struct BatchSpan
{
    QDate from, to;        // both included
    QDate originDate;      // day 1 of incubation starts here,
    int originHour = 0;    // at this hour

    bool isValid() const;
    int dayCount() const { return isValid() ? int(from.daysTo(to)) + 1 : 0; }

    // A plain range of dates, counted from midnight of its first day.
    static BatchSpan ofDates(QDate from, QDate to);
};

// A profile placed on a cabinet's calendar: its name and its hours.
struct Placement
{
    QString name;
    QDate startDate;
    int startHour = 0;
    QDate endDate;
    int endHour = 0;

    // From the start's day to the end's day; a placement that ends at
    // midnight does not reach into that day.
    BatchSpan span() const;
};

// The placements of a cabinet's task in time order; profiles without
// stages cover no time and are left out. False with the reason when the
// task file cannot be read; a missing file is an empty task.
bool readPlacements(const TaskDataFolder &folder, int cabinet, QList<Placement> *placements, QString *error);

// The placement that covers the date, else the last that started before
// it; -1 when none did.
int placementAt(const QList<Placement> &placements, QDate date);

// Day of incubation (1 from the origin's hour) of a moment given as a date
// and a ten-second slot; 0 or less before the origin.
int dayOfIncubation(const BatchSpan &span, QDate date, int slot);

// A date typed by a person or given on the command line: "2026-01-30" or
// "30.01.2026". Invalid when it is neither.
QDate parseDate(const QString &text);

// "12.01.2026" as the batch's axis and reports write dates.
QString shortDate(QDate date);

}  // namespace batch
