#pragma once
// Day files for the batch tests: a few records per day, built byte by byte,
// in a cache folder of their own.
#include "unit/viewer/dayfilebuilder.h"

#include <QDate>
#include <QDir>
#include <QTemporaryDir>

// Ten-second slot -> FAT time word.
inline quint16 slotTime(int slot)
{
    return DayFileBuilder::time(slot / 360, slot % 360 / 6, slot % 6 * 10);
}

inline TestBlock block(int cabinet, float t = 37.5f, float h = 55.0f, quint16 alarms = 0, quint16 states = 0)
{
    TestBlock b;
    b.cabinet = cabinet;
    b.tSet = 37.5f;
    b.tSum = t;
    b.hSet = 55.0f;
    b.hSum = h;
    b.alarms = alarms;
    b.states = states;
    return b;
}

// "26-01-30.INC" for 30 January 2026, as the collector names its files.
inline QString dayName(QDate date)
{
    return date.toString(QStringLiteral("yy-MM-dd")) + QStringLiteral(".INC");
}

inline bool saveDay(const QTemporaryDir &cache, QDate date, const DayFileBuilder &day)
{
    return day.save(QDir(cache.path()).filePath(dayName(date)));
}
