#include "sizetext.h"

namespace sizetext {

namespace {

QString oneDecimal(double value, const QString &unit)
{
    // Tenths, rounded once, so 1023.96 KB reads "1024,0 КБ" and not "1024,-0".
    const qint64 tenths = qint64(value * 10 + 0.5);
    return QStringLiteral("%1,%2 %3").arg(tenths / 10).arg(tenths % 10).arg(unit);
}

}  // namespace

QString bytes(quint64 size)
{
    constexpr quint64 kb = 1024;
    if (size < kb)
        return QStringLiteral("%1 Б").arg(size);
    if (size < kb * kb)
        return oneDecimal(double(size) / kb, QStringLiteral("КБ"));
    return oneDecimal(double(size) / (kb * kb), QStringLiteral("МБ"));
}

QString duration(qint64 ms)
{
    const qint64 seconds = qMax<qint64>(0, (ms + 999) / 1000);
    const qint64 h = seconds / 3600;
    const qint64 m = seconds / 60 % 60;
    const qint64 s = seconds % 60;
    if (h > 0)
        return QStringLiteral("%1:%2:%3").arg(h).arg(m, 2, 10, QLatin1Char('0')).arg(s, 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1:%2").arg(m).arg(s, 2, 10, QLatin1Char('0'));
}

}  // namespace sizetext
