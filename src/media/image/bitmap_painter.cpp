/*
 * Decodes single pixels of a plain or bit-field DIB to R, G, B and uses that to stretch a bitmap
 * into an RGB buffer by nearest sampling. StretchBitmap clips the destination, maps each pixel
 * left back to a source column and row, and asks ReadBitmapPixel for the colour; a pixel that
 * cannot be read leaves the buffer as it was. The selected palette is only remembered, since
 * indexed colours come from the bitmap's own table.
 */
#include "media/image/bitmap_painter.h"

#include <algorithm>
#include <cstdlib>

namespace tarnwell::media {
namespace {

// Counts the zero bits below the lowest set bit, 5 for 0x03E0. The test for zero keeps an empty
// mask from looping for ever.
int MaskShift(std::uint32_t mask) {
    int shift = 0;
    while (mask != 0 && (mask & 1) == 0) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

// Scales a masked field to 0..255 by its own maximum: under mask 0x7C00 a field of 16 gives 16 *
// 255 / 31 = 131, and 31 gives 255. An empty mask returns early because its maximum would be a
// zero divisor.
std::uint8_t Expand(std::uint32_t value, std::uint32_t mask) {
    if (mask == 0) return 0;
    const int shift = MaskShift(mask);
    const std::uint32_t max = mask >> shift;
    return static_cast<std::uint8_t>(((value & mask) >> shift) * 255 / max);
}

}  // namespace

bool ReadBitmapPixel(const BitmapView& dib, int x, int y, std::uint8_t rgb[3]) {
    if (dib.width <= 0 || dib.height == 0 || x < 0 || y < 0 || x >= dib.width ||
        y >= std::abs(dib.height)) {
        return false;
    }
    if (dib.compression != 0 && dib.compression != 3) return false;
    // Rows are padded to 4 bytes: 3 pixels of 24 bits are 72 bits, and (72 + 31) / 32 * 4 = 12
    // bytes.
    const std::size_t rowBytes = (static_cast<std::size_t>(dib.width) * dib.bitCount + 31) / 32 * 4;
    const int row = dib.height > 0 ? dib.height - 1 - y : y;
    const std::size_t rowStart = rowBytes * static_cast<std::size_t>(row);
    const std::size_t bit = static_cast<std::size_t>(x) * dib.bitCount;
    // Rounds up to the last byte the pixel touches, so the cases below can read their bytes
    // without further checks.
    if (rowStart + (bit + dib.bitCount + 7) / 8 > dib.pixelBytes) return false;
    const std::uint8_t* p = dib.pixels + rowStart;

    auto fromTable = [&](unsigned index) {
        if (static_cast<int>(index) >= dib.colourCount || dib.colourTable == nullptr) return false;
        const std::uint8_t* e =
            dib.colourTable + static_cast<std::size_t>(index) * dib.colourEntryBytes;
        rgb[0] = e[2];
        rgb[1] = e[1];
        rgb[2] = e[0];
        return true;
    };
    switch (dib.bitCount) {
        case 1:
            // The leftmost pixel sits in the highest bit: x = 10 is byte 1, shifted right by 5.
            return fromTable((p[bit / 8] >> (7 - bit % 8)) & 1);
        case 4:
            return fromTable((p[bit / 8] >> (bit % 8 == 0 ? 4 : 0)) & 15);
        case 8:
            return fromTable(p[bit / 8]);
        case 16: {
            const std::uint32_t v = p[bit / 8] | (p[bit / 8 + 1] << 8);
            const std::uint32_t r = dib.compression == 3 ? dib.bitFields[0] : 0x7C00;
            const std::uint32_t g = dib.compression == 3 ? dib.bitFields[1] : 0x03E0;
            const std::uint32_t b = dib.compression == 3 ? dib.bitFields[2] : 0x001F;
            rgb[0] = Expand(v, r);
            rgb[1] = Expand(v, g);
            rgb[2] = Expand(v, b);
            return true;
        }
        case 24:
            rgb[0] = p[bit / 8 + 2];
            rgb[1] = p[bit / 8 + 1];
            rgb[2] = p[bit / 8];
            return true;
        case 32: {
            const std::uint8_t* q = p + bit / 8;
            if (dib.compression == 3) {
                const std::uint32_t v =
                    q[0] | (q[1] << 8) | (q[2] << 16) | (static_cast<std::uint32_t>(q[3]) << 24);
                rgb[0] = Expand(v, dib.bitFields[0]);
                rgb[1] = Expand(v, dib.bitFields[1]);
                rgb[2] = Expand(v, dib.bitFields[2]);
            } else {
                rgb[0] = q[2];
                rgb[1] = q[1];
                rgb[2] = q[0];
            }
            return true;
        }
        default:
            return false;
    }
}

RgbBufferPainter::RgbBufferPainter(int width, int height)
    : m_width(width > 0 ? width : 0),
      m_height(height > 0 ? height : 0),
      m_rgb(static_cast<std::size_t>(m_width) * m_height * 3, 0) {}

const BitmapPalette* RgbBufferPainter::SelectPalette(const BitmapPalette* palette) {
    const BitmapPalette* previous = m_palette;
    m_palette = palette;
    return previous;
}

void RgbBufferPainter::StretchBitmap(int x, int y, int width, int height,
                                     const BitmapView& source) {
    const int sourceHeight = std::abs(source.height);
    if (width <= 0 || height <= 0 || source.width <= 0 || sourceHeight <= 0) return;
    // Only the part of the destination inside the buffer is visited.
    const auto clip = [](long long origin, long long extent, long long limit, int& first,
                         int& last) {
        // Origin -3, extent 10 and limit 5 give end = min(10, 8) = 8 and first = 3, so offsets 3
        // to 7 are visited. An origin past the limit gives an empty range.
        const long long end = std::max(0LL, std::min(extent, limit - origin));
        first = static_cast<int>(std::min(std::max(0LL, -origin), end));
        last = static_cast<int>(end);
    };
    int firstY = 0, lastY = 0, firstX = 0, lastX = 0;
    clip(y, height, m_height, firstY, lastY);
    clip(x, width, m_width, firstX, lastX);
    for (int dy = firstY; dy < lastY; ++dy) {
        // Uses the unclipped offset and height, so clipping does not shift the image. Rounding
        // down keeps sy below sourceHeight: 10 rows shrunk to 4 take rows 0, 2, 5 and 7.
        const int sy = static_cast<int>(static_cast<long long>(dy) * sourceHeight / height);
        for (int dx = firstX; dx < lastX; ++dx) {
            const int sx = static_cast<int>(static_cast<long long>(dx) * source.width / width);
            std::uint8_t rgb[3];
            if (!ReadBitmapPixel(source, sx, sy, rgb)) continue;
            std::uint8_t* out =
                m_rgb.data() + (static_cast<std::size_t>(y + dy) * m_width + (x + dx)) * 3;
            out[0] = rgb[0];
            out[1] = rgb[1];
            out[2] = rgb[2];
        }
    }
}

}  // namespace tarnwell::media
