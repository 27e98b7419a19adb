#pragma once
#include <QList>
#include <QString>
#include <QStringList>

// What an update would send, told before anything is sent: the dry run of
// the command-line tool and the firmware window's question show the same
// lines, and the update record begins with them.
struct ImageSummary
{
    QString path;
    bool ok = false;
    QString failureLogLine;        // the loader's line when the file fails its checks
    qint64 fileSize = 0;
    int blockCount = 0;
    quint16 checksum = 0;          // the image checksum stored after the blocks
    QList<quint32> pageAddresses;  // of each block, in the order they are sent
};

ImageSummary summarizeImage(const QString &path);

// "Программа индикатора: fwimg.ind, байт: 3124, блоков: 2, контрольная сумма 0x1A2B"
// and the line of page addresses; a failed file gives its failure instead.
QStringList describeImage(const QString &role, const ImageSummary &image);

// "Адрес: 5", "Адрес: 63 (все шкафы)", "Адреса: 5, 7, 9".
QString addressLine(const QList<int> &addresses);

QString indicatorRole();   // "Программа индикатора"
QString mainRole();        // "Программа основного блока"
QString collectorRole();   // "Программа сборщика"
