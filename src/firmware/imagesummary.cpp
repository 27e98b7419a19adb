/*
 * Builds the dry-run description of an image before anything is sent. summarizeImage reads the
 * file up to the loader's limit and runs the loader's byte checks on those bytes. It then collects
 * the block count, the stored checksum and each block's page address. describeImage turns a
 * summary into two lines, or into one line that carries the failure, and addressLine phrases the
 * target addresses that follow them.
 */
#include "imagesummary.h"

#include "firmwareimage.h"
#include "imagelayout.h"

#include <QFile>
#include <QFileInfo>

namespace {

constexpr int broadcastAddress = 63;

// Gives uppercase hex with a 0x prefix, zero-padded to at least the given digits and never cut
// short: hex(0x1a2b, 4) gives "0x1A2B", and hex(0x1a2b, 2) still gives "0x1A2B".
QString hex(quint32 value, int digits)
{
    return QStringLiteral("0x") + QString::number(value, 16).toUpper().rightJustified(digits, u'0');
}

}  // namespace

ImageSummary summarizeImage(const QString &path)
{
    ImageSummary s;
    s.path = path;
    // The size is taken before the open attempt, so a file that then fails to open still shows the
    // size its file info reports.
    s.fileSize = QFileInfo(path).size();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // An unopenable file gets its line from imageCheck, so the summary shows the same failure
        // line the loader would log.
        s.failureLogLine = imageCheck(path).failureLogLine;
        return s;
    }
    // The loader's limit and checks, on the bytes it would send.
    FirmwareImage image;
    // Only up to loadLimit bytes are read, so anything beyond the limit is neither checked nor
    // counted, just as the loader would not send it.
    image.bytes = file.read(imagelayout::loadLimit);
    const ImageCheck check = checkImageBytes(image.bytes);
    if (!check.ok) {
        s.failureLogLine = check.failureLogLine;
        return s;
    }
    image.blockCount = check.blockCount;
    s.ok = true;
    s.blockCount = check.blockCount;
    // The two checksum bytes sit right after the last block, low byte first: bytes 0x2B then 0x1A
    // give 0x1A2B.
    const qsizetype sumAt = imagelayout::blockOffset(s.blockCount);
    s.checksum = quint16(quint8(image.bytes[sumAt]) | quint8(image.bytes[sumAt + 1]) << 8);
    // Each page address comes from that block's own header, taken in block order, which is the
    // order the blocks go out.
    for (int j = 0; j < s.blockCount; ++j)
        s.pageAddresses << imagelayout::readBlockHeader(reinterpret_cast<const uchar *>(image.block(j).data())).pageAddress;
    return s;
}

QStringList describeImage(const QString &role, const ImageSummary &image)
{
    if (!image.ok)
        return {QStringLiteral("%1: %2 - %3").arg(role, image.path, image.failureLogLine)};
    QStringList pages;
    for (quint32 address : image.pageAddresses)
        pages << hex(address, 6);
    return {QStringLiteral("%1: %2, байт: %3, блоков: %4, контрольная сумма %5")
                .arg(role, image.path)
                .arg(image.fileSize)
                .arg(image.blockCount)
                .arg(hex(image.checksum, 4)),
            QStringLiteral("  страницы: ") + pages.join(u' ')};
}

QString addressLine(const QList<int> &addresses)
{
    // Only a lone 63 gets the all-cabinets wording; 63 inside a longer list prints as a plain
    // number.
    if (addresses.size() == 1 && addresses.first() == broadcastAddress)
        return QStringLiteral("Адрес: 63 (все шкафы)");
    QStringList numbers;
    for (int a : addresses)
        numbers << QString::number(a);
    // Singular or plural label by count: {5} gives "Адрес: 5", and {5, 7} gives "Адреса: 5, 7".
    return (addresses.size() == 1 ? QStringLiteral("Адрес: ") : QStringLiteral("Адреса: ")) + numbers.join(QStringLiteral(", "));
}

QString indicatorRole() { return QStringLiteral("Программа индикатора"); }
QString mainRole() { return QStringLiteral("Программа основного блока"); }
QString collectorRole() { return QStringLiteral("Программа сборщика"); }
