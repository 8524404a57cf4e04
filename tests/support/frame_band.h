#pragma once
// Reading ssfgen's frame-number band back from a grabbed cell.
//
// Threads: any; works on an image the caller owns.

#include <QImage>

namespace tarnwell::test {

// The frame number the band at the bottom of a grabbed cell spells; -1 when a cell is neither
// clearly black nor clearly white (a picture between two, or no picture).
inline int ReadBand(const QImage& cell) {
    if (cell.isNull()) return -1;
    const int y = cell.height() - 2;
    int number = 0;
    for (int k = 0; k < 16; ++k) {
        const int x = (2 * k + 1) * cell.width() / 32;
        const int grey = qGray(cell.pixel(x, y));
        if (grey > 60 && grey < 190) return -1;
        number = number * 2 + (grey >= 190 ? 1 : 0);
    }
    return number;
}

}  // namespace tarnwell::test
