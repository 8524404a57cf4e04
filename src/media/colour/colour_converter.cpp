/*
 * Converts pictures between planar I420, packed YUY2 and RGB24, walking the rows and leaving the
 * pixel work of three of the conversions to row kernels. Allocate has to succeed before a
 * conversion that returns a pointer can work, since those write into the one primary buffer and
 * each overwrites the result before it. Yuy2ToRgb24 and Rgb24ToYuy2 do their own table arithmetic
 * into the caller's memory and need no buffers. The kernel set is chosen in the constructor, but
 * the path flag is read anew at each conversion, so it can change between calls.
 */
#include "media/colour/colour_converter.h"

#include <cstdlib>
#include <cstring>

#include "media/colour/colour_tables.h"

namespace tarnwell::media {
namespace {

constexpr std::size_t kAlignment = 64;  // 16 would do for the kernels; 64 keeps rows on cache lines

// aligned_alloc wants a size that is a multiple of the alignment, hence the rounding up: 320 x 240
// x 4 + 16 = 307216 bytes become 4801 x 64 = 307264. Returns null on failure; the memory goes back
// through std::free.
std::uint8_t* AlignedAlloc(std::size_t bytes) {
    const std::size_t rounded = (bytes + kAlignment - 1) / kAlignment * kAlignment;
    return static_cast<std::uint8_t*>(std::aligned_alloc(kAlignment, rounded));
}

// Has to run before the sizes are cast to size_t, where a negative number would turn into a huge
// one.
bool ValidSize(int width, int height) {
    return width > 0 && height > 0;
}

std::uint8_t Clamp255(std::int32_t x) {
    return static_cast<std::uint8_t>(x < 0 ? 0 : (x > 255 ? 255 : x));
}

}  // namespace

ColourConverter::ColourConverter() : m_cpu(CpuFeatures::Current()) {
    colour::Tables();  // built before any conversion runs
    // Only the starting value, which SetFastPath may override. The kernels are set whatever the
    // flag says, so that forcing the fast path never meets a null pointer.
    m_fastPath = m_cpu.mmx;
    m_kernels = &colour::BestKernels();
}

ColourConverter::~ColourConverter() {
    Free();
}

int ColourConverter::Allocate(int width, int height, int withSecond) {
    // Runs before the size check, so a refused size also leaves the object without buffers, and
    // pointers from earlier conversions are dead after any call.
    Free();
    if (!ValidSize(width, height)) return 0;
    // Widened before multiplying: 30000 x 30000 x 4 is 3.6 billion, more than an int holds.
    const std::size_t size = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
    m_primary = AlignedAlloc(size + 16);
    if (m_primary == nullptr) return 0;
    std::memset(m_primary, 0, size);
    if (withSecond != 0) {
        m_secondary = AlignedAlloc(size + 16);
        if (m_secondary == nullptr) {
            Free();
            return 0;
        }
        // Zeroes only width x height x 3 bytes, as much as an RGB24 picture takes; the rest of the
        // secondary buffer starts with undefined contents.
        std::memset(m_secondary, 0, size / 4 * 3);
    }
    // Set last, once every allocation has succeeded. The 16 extra bytes are not counted, so Fits
    // never grants them to a picture.
    m_capacity = size;
    m_noBuffers = 0;
    return 1;
}

// May be called repeatedly: std::free accepts null, and the pointers are cleared so that nothing
// is freed twice.
void ColourConverter::Free() {
    std::free(m_primary);
    std::free(m_secondary);
    m_primary = nullptr;
    m_secondary = nullptr;
    m_capacity = 0;
    m_noBuffers = 1;
}

std::uint8_t* ColourConverter::ToContiguousI420(int width, int height,
                                                const std::uint8_t* const planes[3]) {
    if (!ValidSize(width, height)) return nullptr;
    const std::size_t luma = static_cast<std::size_t>(width) * height;
    // Odd sizes round down: 5 x 5 gives 25 luma bytes and 2 x 2 = 4 for each chroma plane, 33 in
    // all.
    const std::size_t chroma = static_cast<std::size_t>(width / 2) * (height / 2);
    if (!Fits(luma + 2 * chroma)) return nullptr;
    std::memcpy(m_primary, planes[0], luma);
    std::memcpy(m_primary + luma, planes[1], chroma);
    std::memcpy(m_primary + luma + chroma, planes[2], chroma);
    return m_primary;
}

std::uint8_t* ColourConverter::I420ToYuy2(int width, int height,
                                          const std::uint8_t* const planes[3], int lumaPitch,
                                          int chromaPitch) {
    if (!ValidSize(width, height)) return nullptr;
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 2;
    if (!Fits(rowBytes * height)) return nullptr;
    // Both paths give the same bytes; the kernels only differ in speed. Rows 2k and 2k + 1 share
    // their chroma row, so they are converted together.
    const colour::RowKernels& k = m_fastPath ? *m_kernels : colour::kScalarKernels;
    for (int y = 0; y < height; y += 2) {
        const std::uint8_t* luma = planes[0] + static_cast<std::ptrdiff_t>(y) * lumaPitch;
        const std::uint8_t* u = planes[1] + static_cast<std::ptrdiff_t>(y / 2) * chromaPitch;
        const std::uint8_t* v = planes[2] + static_cast<std::ptrdiff_t>(y / 2) * chromaPitch;
        std::uint8_t* out = m_primary + rowBytes * y;
        // An odd height leaves a last row without partner. With 5 rows, row 4 goes alone and reads
        // chroma row 2, so the source needs a third chroma row.
        if (y + 1 < height) {
            k.i420ToYuy2Pair(luma, luma + lumaPitch, u, v, out, out + rowBytes, width);
        } else {
            k.i420ToYuy2(luma, u, v, out, width);
        }
    }
    return m_primary;
}

std::uint8_t* ColourConverter::I420ToRgb24(int width, int height,
                                           const std::uint8_t* const planes[3], int lumaPitch,
                                           int chromaPitch) {
    if (!ValidSize(width, height)) return nullptr;
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 3;
    if (!Fits(rowBytes * height)) return nullptr;
    // Unlike the YUY2 conversions, the two choices here give different colours, because their
    // arithmetic differs.
    const colour::I420ToRgbRowFn row =
        m_fastPath ? m_kernels->i420ToRgb : colour::I420ToRgbRowPlain;
    for (int y = 0; y < height; ++y) {
        // The output row is mirrored to store the picture bottom-up: with 4 rows, source row 0
        // lands in row 3 and source row 3 in row 0.
        row(planes[0] + static_cast<std::ptrdiff_t>(y) * lumaPitch,
            planes[1] + static_cast<std::ptrdiff_t>(y / 2) * chromaPitch,
            planes[2] + static_cast<std::ptrdiff_t>(y / 2) * chromaPitch,
            m_primary + rowBytes * (height - 1 - y), width);
    }
    return m_primary;
}

void ColourConverter::Yuy2ToRgb24(int widthPairs, int height, const std::uint8_t* source,
                                  std::uint8_t* destination) {
    if (widthPairs <= 0 || height <= 0) return;
    const colour::JfifTables& t = colour::Tables();
    const std::size_t inRow = static_cast<std::size_t>(widthPairs) * 4;
    const std::size_t outRow = static_cast<std::size_t>(widthPairs) * 6;
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* in = source + inRow * y;
        std::uint8_t* out = destination + outRow * (height - 1 - y);
        for (int k = 0; k < widthPairs; ++k, in += 4, out += 6) {
            const std::uint8_t cb = in[1];
            const std::uint8_t cr = in[3];
            const std::int32_t dB = t.cbToB[cb];
            // Both green parts are 16.16 fixed point and are added before the shift, so the
            // fraction is dropped once. The blue and red offsets come from their tables as whole
            // numbers.
            const std::int32_t dG = (t.cbToG[cb] + t.crToG[cr]) >> 16;
            const std::int32_t dR = t.crToR[cr];
            for (int p = 0; p < 2; ++p) {
                const std::int32_t luma = in[2 * p];
                out[3 * p + 0] = Clamp255(luma + dB);
                out[3 * p + 1] = Clamp255(luma + dG);
                out[3 * p + 2] = Clamp255(luma + dR);
            }
        }
    }
}

void ColourConverter::Rgb24ToYuy2(int widthPairs, int height, const std::uint8_t* source,
                                  std::uint8_t* destination) {
    if (widthPairs <= 0 || height <= 0) return;
    const colour::JfifTables& t = colour::Tables();
    const std::size_t inRow = static_cast<std::size_t>(widthPairs) * 6;
    const std::size_t outRow = static_cast<std::size_t>(widthPairs) * 4;
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* in = source + inRow * (height - 1 - y);
        std::uint8_t* out = destination + outRow * y;
        for (int k = 0; k < widthPairs; ++k, in += 6, out += 4) {
            for (int p = 0; p < 2; ++p) {
                const std::uint8_t b = in[3 * p], g = in[3 * p + 1], r = in[3 * p + 2];
                // The sum is narrowed without a clamp, so the tables must keep it below 256 << 16.
                out[2 * p] = static_cast<std::uint8_t>((t.rToY[r] + t.gToY[g] + t.bToY[b]) >> 16);
            }
            const std::uint8_t b = in[0], g = in[1], r = in[2];
            out[1] = static_cast<std::uint8_t>((t.rToCb[r] + t.gToCb[g] + t.bToCb[b]) >> 16);
            // Red takes its weight from bToCb because JFIF weighs blue in Cb and red in Cr alike,
            // by one half.
            out[3] = static_cast<std::uint8_t>((t.bToCb[r] + t.gToCr[g] + t.bToCr[b]) >> 16);
        }
    }
}

std::uint8_t* ColourConverter::Yuy2ToI420(int width, int lumaHeight, int chromaHeight,
                                          const std::uint8_t* source, int lumaPitch,
                                          int sourcePitch) {
    if (!ValidSize(width, lumaHeight) || chromaHeight < 0 || lumaPitch < width) return nullptr;
    const int chromaPitch = lumaPitch / 2;
    const std::size_t lumaBytes = static_cast<std::size_t>(lumaPitch) * lumaHeight;
    const std::size_t chromaBytes = static_cast<std::size_t>(chromaPitch) * chromaHeight;
    if (!Fits(lumaBytes + 2 * chromaBytes)) return nullptr;
    std::uint8_t* const yPlane = m_primary;
    std::uint8_t* const uPlane = m_primary + lumaBytes;
    std::uint8_t* const vPlane = uPlane + chromaBytes;
    // Equal heights mean one chroma row for each luma row; otherwise luma row 6 fills chroma row 3
    // and row 7 gives only luma.
    const bool everyRow = chromaHeight == lumaHeight;
    const colour::Yuy2ToI420RowFn row =
        m_fastPath ? m_kernels->yuy2ToI420 : colour::Yuy2ToI420RowScalar;
    for (int y = 0; y < lumaHeight; ++y) {
        const int chromaRow = everyRow ? y : y / 2;
        // The bound protects the plane behind: with 5 luma and 2 chroma rows, row 4 would go to
        // chroma row 2, past the end of U and into V. Null pointers tell the kernel to write luma
        // only.
        const bool keepChroma = (everyRow || y % 2 == 0) && chromaRow < chromaHeight;
        row(source + static_cast<std::ptrdiff_t>(y) * sourcePitch,
            yPlane + static_cast<std::ptrdiff_t>(y) * lumaPitch,
            keepChroma ? uPlane + static_cast<std::ptrdiff_t>(chromaRow) * chromaPitch : nullptr,
            keepChroma ? vPlane + static_cast<std::ptrdiff_t>(chromaRow) * chromaPitch : nullptr,
            width);
    }
    return m_primary;
}

}  // namespace tarnwell::media
