/*
 * Renders what the boot kernels hold as text, one line for the collector's kernel and one per
 * cabinet. Each list of blocks is reduced to its count and a SHA-1 digest.
 */
#include "kernelreport.h"

#include "bootkernels.h"

#include <QCryptographicHash>

QByteArray blocksDigest(const QList<QByteArray> &blocks)
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    for (const QByteArray &block : blocks)
        hash.addData(block);
    // The hash covers the blocks' bytes run together, not where one block ends and the next
    // begins. Three blocks give "3:" followed by 40 hex digits.
    return QByteArray::number(blocks.size()) + ':' + hash.result().toHex();
}

QByteArray describeKernels(const BootKernels &kernels)
{
    const CollectorKernel &own = kernels.collectorKernel();
    QByteArray out = "collector blocks=" + blocksDigest(own.blocks()) + " starts=" + QByteArray::number(own.starts())
                     + '\n';
    // Cabinet lines follow in the order of cabinets().
    for (const auto &cabinet : kernels.cabinets()) {
        out += "cabinet " + QByteArray::number(cabinet->busAddress())
               + " main=" + blocksDigest(cabinet->blocks(CabinetKernel::Unit::Main))
               + " indicator=" + blocksDigest(cabinet->blocks(CabinetKernel::Unit::Indicator))
               + " starts=" + QByteArray::number(cabinet->starts()) + '\n';
    }
    return out;
}
