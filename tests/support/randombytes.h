#pragma once
#include <QByteArray>
#include <QRandomGenerator>

// The same bytes for the same seed, so that a failing transfer can be rerun.
inline QByteArray randomBytes(qsizetype size, quint32 seed)
{
    QByteArray data(size, Qt::Uninitialized);
    QRandomGenerator rng(seed);
    for (char &c : data)
        c = char(rng.bounded(256));
    return data;
}
