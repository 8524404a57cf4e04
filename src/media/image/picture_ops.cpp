/*
 * Works on raw picture memory, with sizes and offsets supplied by the caller. Enlarging takes two
 * passes: the rows are stretched into a temporary picture, and the column pass reads only that
 * picture, so it never returns to the source. Both passes blend two neighbours with the same
 * 10-bit weight. Row copying and field doubling move whole lines without mixing them. Nothing is
 * allocated and no state is kept between calls.
 */
#include "media/image/picture_ops.h"

#include <cstddef>
#include <cstring>

namespace tarnwell::media {
namespace {

// The weight f runs from 0 (all a) to 1023 (almost all b). For a = 200, b = 100, f = 256: 204800 -
// 25600 = 179200, and >> 10 gives 175.
inline std::uint8_t Lerp10(std::uint8_t a, std::uint8_t b, int f) {
    // a * 1024 + (b - a) * f is never negative for f < 1024.
    return static_cast<std::uint8_t>((a * 1024 + (b - a) * f) >> 10);
}

}  // namespace

void CopyRows(std::uint8_t* destination, int destinationPitch, const std::uint8_t* source,
              int sourcePitch, int rowBytes, int rows) {
    for (int r = 0; r < rows; ++r) {
        std::memcpy(destination + static_cast<std::ptrdiff_t>(r) * destinationPitch,
                    source + static_cast<std::ptrdiff_t>(r) * sourcePitch,
                    static_cast<std::size_t>(rowBytes));
    }
}

int ScaleUpRgb24(int originX, int originY, int sourceWidth, int sourceHeight, int destinationWidth,
                 int destinationHeight, int sourcePitch_px, const std::uint8_t* source,
                 std::uint8_t* destination, std::uint8_t* temporary) {
    if (sourceWidth >= destinationWidth && sourceHeight >= destinationHeight) return 0;
    if (sourceWidth <= 0 || sourceHeight <= 0 || destinationHeight <= 0) return 0;
    const int width = (destinationWidth + 3) & ~3;
    if (width < sourcePitch_px) return 0;
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 3;

    // Source pixels per output pixel, in 1/1024. Going from 320 to 640 the step is 512, so output
    // pixel 3 sits at 1536: t = 1, f = 512, halfway between source pixels 1 and 2. The division
    // rounds down, which keeps t at sourceWidth - 1 or less.
    const int stepX = sourceWidth * 1024 / width;
    for (int r = 0; r < sourceHeight; ++r) {
        const std::uint8_t* in =
            source + (static_cast<std::ptrdiff_t>(originY + r) * sourcePitch_px + originX) * 3;
        std::uint8_t* out = temporary + rowBytes * r;
        for (int k = 0; k < width; ++k, out += 3) {
            const int position = k * stepX;
            const int t = position >> 10;
            const int f = position & 1023;
            const std::uint8_t* p = in + 3 * t;
            // The last source pixel has no right neighbour, so it is repeated; blending there
            // would read beyond the picture's row.
            if (f != 0 && t + 1 < sourceWidth) {
                for (int c = 0; c < 3; ++c) out[c] = Lerp10(p[c], p[c + 3], f);
            } else {
                for (int c = 0; c < 3; ++c) out[c] = p[c];
            }
        }
    }

    const int stepY = sourceHeight * 1024 / destinationHeight;
    for (int k = 0; k < destinationHeight; ++k) {
        const int position = k * stepY;
        const int t = position >> 10;
        const int f = position & 1023;
        const std::uint8_t* row0 = temporary + rowBytes * t;
        std::uint8_t* out = destination + rowBytes * k;
        if (f != 0 && t + 1 < sourceHeight) {
            const std::uint8_t* row1 = row0 + rowBytes;
            for (std::size_t i = 0; i < rowBytes; ++i) out[i] = Lerp10(row0[i], row1[i], f);
        } else {
            std::memcpy(out, row0, rowBytes);
        }
    }
    return 1;
}

void DoubleField(int width, int height, const ConstYuvPlanes& source, const YuvPlanes& destination,
                 int odd) {
    const int field = odd != 0 ? 1 : 0;
    for (int p = 0; p < 3; ++p) {
        // Chroma has half as many lines as luma: a height of 480 gives 240 luma pairs and 120
        // chroma pairs.
        const int pairs = p == 0 ? height / 2 : height / 4;
        // An odd width has one chroma column more than width / 2.
        const std::size_t bytes = static_cast<std::size_t>(p == 0 ? width : (width + 1) / 2);
        for (int k = 0; k < pairs; ++k) {
            const std::uint8_t* in =
                source.plane[p] + static_cast<std::ptrdiff_t>(2 * k + field) * source.pitch[p];
            std::uint8_t* out =
                destination.plane[p] + static_cast<std::ptrdiff_t>(2 * k) * destination.pitch[p];
            // memmove: doubling in place copies a line onto itself.
            std::memmove(out, in, bytes);
            // In place, the copy that changes something is this one for odd = 0 and the first one
            // for odd = 1. A pair reads only its own two lines, so no later pair sees an
            // overwritten line.
            std::memmove(out + destination.pitch[p], in, bytes);
        }
    }
}

}  // namespace tarnwell::media
