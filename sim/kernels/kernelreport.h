#pragma once
#include <QByteArray>
#include <QList>

class BootKernels;

// What the boot kernels of a simulated installation hold, one line each, for
// a test on the other side of a pseudo-terminal:
//   collector blocks=N starts=S sha1=<blocks written, in order>
//   cabinet A main=N:<sha1> indicator=N:<sha1> starts=S
QByteArray describeKernels(const BootKernels &kernels);

// The digest those lines give for a list of blocks.
QByteArray blocksDigest(const QList<QByteArray> &blocks);
