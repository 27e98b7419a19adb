/*
 * Parses the collector's "n,v" cabinet reports into the state table, and turns one state byte into
 * tool-tip text and cell colours.
 */
#include "cabinettable.h"

#include "link/tokens.h"

CabinetTable::Report CabinetTable::apply(QByteArrayView report)
{
    const qsizetype comma = report.indexOf(',');
    if (comma < 0)
        return Report::Ignored;
    const auto n = parseDecimal(report.first(comma));
    const auto v = parseDecimal(report.sliced(comma + 1));
    // Both numbers must parse, and n must lie within 0 to 66; anything else leaves the table
    // unchanged.
    if (!n || !v || *n < 0 || *n >= size)
        return Report::Ignored;
    // Only the low byte is kept: a value of 300 is stored as 44.
    const auto value = quint8(quint64(*v) & 0xFF);
    // Cabinet 0 opens a new cycle, so states left over from the previous cycle are dropped before
    // it is stored.
    if (*n == 0)
        clear();
    states_[size_t(*n)] = value;
    return *n == 64 ? Report::StoredAfterRepaint : Report::Stored;
}

void CabinetTable::setState(int cabinet, quint8 value)
{
    if (cabinet >= 0 && cabinet < size)
        states_[size_t(cabinet)] = value;
}

QString cabinetStateText(int cabinet, quint8 state)
{
    QString text = QStringLiteral("Шкаф %1: ").arg(cabinet);
    switch (state & 0x03) {
    case 0: text += QStringLiteral("отсутствует"); break;
    case 2: text += QStringLiteral("подключен, авария"); break;
    // Link code 3 is described as connected, matching its connected cell colour.
    default: text += QStringLiteral("подключен"); break;   // its cell is the connected colour
    }
    if (state & 0x08)
        text += QStringLiteral("; на временном контроле");
    else if (state & 0x04)
        text += QStringLiteral("; на контроле");
    return text;
}

namespace cabinetcolours {

QColor cellFill(quint8 state)
{
    // Temporary monitoring outranks monitoring, which outranks the link code: a connected cabinet
    // on temporary control is drawn white.
    if (state & 0x08)
        return white;
    if (state & 0x04)
        return yellow;
    if (state & 0x03)
        return moneyGreen;
    return silver;
}

QColor numberColour(quint8 state, int blinkPhase)
{
    switch (state & 0x03) {
    case 1: return navy;
    // A cabinet in alarm changes number colour with each blink phase.
    case 2: return blinkPhase == 1 ? black : red;
    default: return grey;
    }
}

}  // namespace cabinetcolours
