#pragma once
#include "report/summarytable.h"

#include <QColor>
#include <QList>
#include <QString>

// Colours of the marked cells, on the screen and on paper alike. Marked
// cells are also written in bold, for printers without colour.
namespace reportstyle {

inline const QColor outOfTolerance{0xFF, 0xE0, 0x80};   // amber
inline const QColor alarm{0xFF, 0xB0, 0xB0};            // pink
inline const QColor noData{0xC8, 0xD4, 0xE8};         // grey blue
inline const QColor stripe{0xF2, 0xF2, 0xF2};           // every other row on paper
inline const QColor grid{0xA0, 0xA0, 0xA0};

inline QColor markColor(report::Mark m)
{
    switch (m) {
    case report::Mark::None:
        break;
    case report::Mark::OutOfTolerance:
        return outOfTolerance;
    case report::Mark::Alarm:
        return alarm;
    case report::Mark::NoData:
        return noData;
    }
    return QColor();
}

// What the colours mean, as the window's legend and the page's foot say it.
struct LegendEntry
{
    QColor color;
    QString text;
};

inline QList<LegendEntry> legend()
{
    return {{outOfTolerance, QStringLiteral("выход за допуск, минут")},
            {alarm, QStringLiteral("авария: минут (случаев)")},
            {noData, QStringLiteral("весь день без данных")}};
}

}  // namespace reportstyle
