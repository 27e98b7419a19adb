#pragma once
#include <QString>

// Sizes and durations as the file lists and the progress show them: bytes
// up to a kilobyte, then KB and MB (of 1024) with one decimal and a comma.
namespace sizetext {

QString bytes(quint64 size);
// "0:07", "2:28", "1:02:03".
QString duration(qint64 ms);

}  // namespace sizetext
