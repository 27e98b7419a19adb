#pragma once
#include "firmware/firmwareimage.h"
#include "link/operatorui.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QMap>
#include <QString>

// The blocks of an image file, in the order they are sent; none when it fails its checks.
inline QList<QByteArray> imageBlocks(const QString &file)
{
    ScriptedOperator quiet;
    FirmwareImage image;
    QList<QByteArray> blocks;
    if (loadImage(file, image, quiet))
        for (int j = 0; j < image.blockCount; ++j)
            blocks << image.block(j).toByteArray();
    return blocks;
}

// The kernel report collector-sim wrote when it stopped, by first words
// ("collector", "cabinet 5").
inline QMap<QByteArray, QByteArray> kernelReport(const QString &path)
{
    QFile f(path);
    QMap<QByteArray, QByteArray> lines;
    if (f.open(QIODevice::ReadOnly))
        for (const QByteArray &line : f.readAll().split('\n'))
            if (!line.isEmpty()) {
                const QList<QByteArray> words = line.split(' ');
                lines.insert(words[0] == "cabinet" ? words[0] + ' ' + words[1] : words[0], line);
            }
    return lines;
}
