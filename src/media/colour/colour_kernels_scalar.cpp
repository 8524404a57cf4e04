// Plain C++ row kernels: the reference every SIMD kernel must match byte for byte.

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "media/colour/colour_kernels.h"
#include "media/colour/colour_tables.h"

namespace tarnwell::media::colour {
namespace {

// The 16-bit lane operations of the fast path, one lane at a time.
inline std::int16_t MulHigh(std::int16_t a, std::int16_t b) {
    // The product is widened to 32 bits before its top half is kept. The shift floors, so small
    // negative products give -1, not 0: 8 * -3218 = -25744 yields -1, just as _mm_mulhi_epi16
    // does.
    return static_cast<std::int16_t>((static_cast<std::int32_t>(a) * b) >> 16);
}
inline std::int16_t AddSaturate(std::int16_t a, std::int16_t b) {
    // The operands are promoted to int, so the sum cannot wrap before it is clamped; this mirrors
    // _mm_adds_epi16.
    return static_cast<std::int16_t>(std::clamp<std::int32_t>(a + b, -32768, 32767));
}
inline std::uint8_t PackUnsigned(std::int16_t x) {
    return static_cast<std::uint8_t>(std::clamp<std::int16_t>(x, 0, 255));
}
inline std::uint8_t Clamp255(std::int32_t x) {
    return static_cast<std::uint8_t>(std::clamp(x, 0, 255));
}

}  // namespace

void I420ToRgbRowScalar(const std::uint8_t* y, const std::uint8_t* u, const std::uint8_t* v,
                        std::uint8_t* bgr, int width) {
    for (int x = 0; x < width; ++x) {
        // Luma at or below 16 becomes 0, and the largest value, 239 * 8 = 1912, fits a 16-bit
        // lane. The factor 8 offsets part of the 16-bit shift in MulHigh, so a weight w acts as w
        // / 8192.
        const auto ys = static_cast<std::int16_t>(std::max(y[x] - 16, 0) * 8);
        // Two neighbouring pixels share a chroma sample. With an odd width the last pixel still
        // reads u[width / 2], so the chroma rows need (width + 1) / 2 samples.
        const auto us = static_cast<std::int16_t>((u[x / 2] - 128) * 8);
        const auto vs = static_cast<std::int16_t>((v[x / 2] - 128) * 8);
        // For y = 235 this is 1752 * 9576 >> 16 = 255, and for y = 255 it is 279; the excess is
        // cut only when the bytes are packed.
        const std::int16_t yTerm = MulHigh(ys, 9576);
        const std::int16_t r = AddSaturate(yTerm, MulHigh(vs, 13123));
        // The two chroma products are floored separately, and merging them would change bytes: for
        // u = v = 127 they give 0 + 0, while the summed product 79232 >> 16 gives 1.
        const std::int16_t g =
            AddSaturate(AddSaturate(yTerm, MulHigh(us, -3218)), MulHigh(vs, -6686));
        const std::int16_t b = AddSaturate(yTerm, MulHigh(us, 16591));
        bgr[3 * x + 0] = PackUnsigned(b);
        bgr[3 * x + 1] = PackUnsigned(g);
        bgr[3 * x + 2] = PackUnsigned(r);
    }
}

void I420ToRgbRowPlain(const std::uint8_t* y, const std::uint8_t* u, const std::uint8_t* v,
                       std::uint8_t* bgr, int width) {
    const JfifTables& t = Tables();
    for (int x = 0; x < width; ++x) {
        // Luma is used as it is, with no offset of 16 and no scaling, unlike in the fast path.
        const std::int32_t luma = y[x];
        const std::uint8_t cb = u[x / 2];
        const std::uint8_t cr = v[x / 2];
        bgr[3 * x + 0] = Clamp255(luma + t.cbToB[cb]);
        // The two green entries carry 16 fraction bits and are added before the single shift, so
        // only their sum is floored. The blue and red entries are added as whole levels.
        bgr[3 * x + 1] = Clamp255(luma + ((t.cbToG[cb] + t.crToG[cr]) >> 16));
        bgr[3 * x + 2] = Clamp255(luma + t.crToR[cr]);
    }
}

namespace {

// One pixel of the fast path (the lane operations of I420ToRgbRowScalar) as a 0xFFRRGGBB word.
inline std::uint32_t FastWord(std::uint8_t y, std::uint8_t u, std::uint8_t v) {
    // These steps and weights repeat those of I420ToRgbRowScalar; a change to one must be made in
    // the other, or the 24-bit and 32-bit outputs will differ.
    const auto ys = static_cast<std::int16_t>(std::max(y - 16, 0) * 8);
    const auto us = static_cast<std::int16_t>((u - 128) * 8);
    const auto vs = static_cast<std::int16_t>((v - 128) * 8);
    const std::int16_t yTerm = MulHigh(ys, 9576);
    const std::int16_t r = AddSaturate(yTerm, MulHigh(vs, 13123));
    const std::int16_t g = AddSaturate(AddSaturate(yTerm, MulHigh(us, -3218)), MulHigh(vs, -6686));
    const std::int16_t b = AddSaturate(yTerm, MulHigh(us, 16591));
    // The casts keep the shifts unsigned. For y = 235, u = v = 128 all three channels are 255 and
    // the word is 0xFFFFFFFF.
    return 0xFF000000U | static_cast<std::uint32_t>(PackUnsigned(r)) << 16 |
           static_cast<std::uint32_t>(PackUnsigned(g)) << 8 | PackUnsigned(b);
}

// One pixel of the plain path (I420ToRgbRowPlain) as a 0xFFRRGGBB word.
inline std::uint32_t PlainWord(const JfifTables& t, std::uint8_t y, std::uint8_t cb,
                               std::uint8_t cr) {
    const std::int32_t luma = y;
    return 0xFF000000U | static_cast<std::uint32_t>(Clamp255(luma + t.crToR[cr])) << 16 |
           static_cast<std::uint32_t>(Clamp255(luma + ((t.cbToG[cb] + t.crToG[cr]) >> 16))) << 8 |
           Clamp255(luma + t.cbToB[cb]);
}

// Words are stored byte-wise: the output has no alignment (little-endian: B, G, R, 0xFF).
inline void StoreWord(std::uint8_t* out, std::uint32_t word) {
    std::memcpy(out, &word, 4);
}

}  // namespace

void I420ToRgb32RowScalar(const std::uint8_t* y, const std::uint8_t* u, const std::uint8_t* v,
                          std::uint8_t* rgb32, int width) {
    for (int x = 0; x < width; ++x) StoreWord(rgb32 + 4 * x, FastWord(y[x], u[x / 2], v[x / 2]));
}

void I420ToRgb32GatherScalar(const std::uint8_t* y, const std::uint8_t* u, const std::uint8_t* v,
                             const int* columns, std::uint8_t* rgb32, int count) {
    for (int i = 0; i < count; ++i) {
        // Columns index the source and i the output, so columns may repeat, skip or run backwards.
        // They are not range-checked: {0, 0, 3} reads luma 0, 0, 3 and chroma 0, 0, 1, and writes
        // 12 bytes.
        const int sx = columns[i];
        StoreWord(rgb32 + 4 * i, FastWord(y[sx], u[sx / 2], v[sx / 2]));
    }
}

void I420ToRgb32SampleScalar(const std::uint8_t* y, const std::uint8_t* u, const std::uint8_t* v,
                             const SamplingPlan& plan, std::uint8_t* rgb32) {
    // Only the plan's column list is used here; its shuffle masks serve the SSSE3 kernel. The
    // output must hold four bytes per column.
    I420ToRgb32GatherScalar(y, u, v, plan.columns.data(), rgb32,
                            static_cast<int>(plan.columns.size()));
}

void I420ToRgb32RowPlain(const std::uint8_t* y, const std::uint8_t* u, const std::uint8_t* v,
                         std::uint8_t* rgb32, int width) {
    const JfifTables& t = Tables();
    for (int x = 0; x < width; ++x)
        StoreWord(rgb32 + 4 * x, PlainWord(t, y[x], u[x / 2], v[x / 2]));
}

void I420ToRgb32GatherPlain(const std::uint8_t* y, const std::uint8_t* u, const std::uint8_t* v,
                            const int* columns, std::uint8_t* rgb32, int count) {
    const JfifTables& t = Tables();
    for (int i = 0; i < count; ++i) {
        const int sx = columns[i];
        StoreWord(rgb32 + 4 * i, PlainWord(t, y[sx], u[sx / 2], v[sx / 2]));
    }
}

void I420ToRgb32SamplePlain(const std::uint8_t* y, const std::uint8_t* u, const std::uint8_t* v,
                            const SamplingPlan& plan, std::uint8_t* rgb32) {
    I420ToRgb32GatherPlain(y, u, v, plan.columns.data(), rgb32,
                           static_cast<int>(plan.columns.size()));
}

void I420ToYuy2RowScalar(const std::uint8_t* y, const std::uint8_t* u, const std::uint8_t* v,
                         std::uint8_t* yuy2, int width) {
    // Only whole pairs are converted: a width of 5 writes 8 bytes and leaves the fifth pixel out,
    // whereas the RGB rows convert it.
    for (int k = 0; k < width / 2; ++k) {
        yuy2[4 * k + 0] = y[2 * k];
        yuy2[4 * k + 1] = u[k];
        yuy2[4 * k + 2] = y[2 * k + 1];
        yuy2[4 * k + 3] = v[k];
    }
}

void I420ToYuy2PairScalar(const std::uint8_t* y0, const std::uint8_t* y1, const std::uint8_t* u,
                          const std::uint8_t* v, std::uint8_t* yuy2Row0, std::uint8_t* yuy2Row1,
                          int width) {
    // Both luma rows take the same chroma row, since I420 stores one chroma row for two rows of
    // luma.
    I420ToYuy2RowScalar(y0, u, v, yuy2Row0, width);
    I420ToYuy2RowScalar(y1, u, v, yuy2Row1, width);
}

void Yuy2ToI420RowScalar(const std::uint8_t* yuy2, std::uint8_t* y, std::uint8_t* u,
                         std::uint8_t* v, int width) {
    for (int k = 0; k < width / 2; ++k) {
        y[2 * k] = yuy2[4 * k + 0];
        y[2 * k + 1] = yuy2[4 * k + 2];
        // A null u asks for luma only. v is not tested, so it must be valid whenever u is.
        if (u != nullptr) {
            u[k] = yuy2[4 * k + 1];
            v[k] = yuy2[4 * k + 3];
        }
    }
}

namespace {

// The chroma terms of the fast path (see I420ToRgbRowScalar); within 8-bit samples no sum
// saturates, so plain additions give the same values.
struct ChromaTerms {
    // The terms run from -260 to 257 and luma from 0 to 279, so their sums stay far inside 16
    // bits.
    std::int32_t r, g, b;
};
inline ChromaTerms FastChroma(std::uint8_t u, std::uint8_t v) {
    const auto us = static_cast<std::int16_t>((u - 128) * 8);
    const auto vs = static_cast<std::int16_t>((v - 128) * 8);
    return {MulHigh(vs, 13123), MulHigh(us, -3218) + MulHigh(vs, -6686), MulHigh(us, 16591)};
}
inline std::int32_t FastLuma(std::uint8_t y) {
    return MulHigh(static_cast<std::int16_t>(std::max(y - 16, 0) * 8), 9576);
}

// The JFIF forward tables' sums (colour_tables.cpp), written out.
constexpr std::int32_t kChromaOffset = (128 << 16) + (1 << 15) - 1;
inline std::uint8_t JfifY(std::int32_t r, std::int32_t g, std::int32_t b) {
    // The weights add up to 65536, so a grey pixel keeps its level and the result never exceeds
    // 255; no clamp is needed.
    return static_cast<std::uint8_t>((19595 * r + 38470 * g + 7471 * b + (1 << 15)) >> 16);
}
inline std::uint8_t JfifCb(std::int32_t r, std::int32_t g, std::int32_t b) {
    // The weights add up to 0, so grey gives 128. The -1 in kChromaOffset matters at the top: pure
    // blue sums to 16777215, which shifts to 255, while one more would give 256 and wrap to 0 in
    // the cast.
    return static_cast<std::uint8_t>((-11059 * r - 21709 * g + 32768 * b + kChromaOffset) >> 16);
}
inline std::uint8_t JfifCr(std::int32_t r, std::int32_t g, std::int32_t b) {
    return static_cast<std::uint8_t>((32768 * r - 27439 * g - 5329 * b + kChromaOffset) >> 16);
}

}  // namespace

void I420RgbRoundTripPairScalar(const std::uint8_t* y0, const std::uint8_t* y1,
                                const std::uint8_t* u, const std::uint8_t* v, std::uint8_t* outY0,
                                std::uint8_t* outY1, std::uint8_t* outU, std::uint8_t* outV,
                                int width) {
    for (int k = 0; k < width / 2; ++k) {
        // One chroma pair is decoded once and serves up to four pixels, two in each row.
        const ChromaTerms c = FastChroma(u[k], v[k]);
        for (int p = 0; p < 2; ++p) {
            const std::int32_t t = FastLuma(y0[2 * k + p]);
            // Clamping before re-encoding drops out-of-range colour for good, and keeps the JFIF
            // sums within a byte. Limited-range white (235, 128, 128) becomes RGB 255, 255, 255
            // and then Y 255, Cb 128, Cr 128.
            const std::int32_t r = Clamp255(t + c.r), g = Clamp255(t + c.g), b = Clamp255(t + c.b);
            outY0[2 * k + p] = JfifY(r, g, b);
            // Output chroma comes from the left pixel of the first row alone, not from an average,
            // so a vector kernel must pick the same pixel.
            if (p == 0) {
                outU[k] = JfifCb(r, g, b);
                outV[k] = JfifCr(r, g, b);
            }
        }
        // If either second-row pointer is null, only the first row and the chroma are written.
        if (y1 == nullptr || outY1 == nullptr) continue;
        for (int p = 0; p < 2; ++p) {
            const std::int32_t t = FastLuma(y1[2 * k + p]);
            outY1[2 * k + p] = JfifY(Clamp255(t + c.r), Clamp255(t + c.g), Clamp255(t + c.b));
        }
    }
}

// Entries are matched to the fields of RowKernels by position. The BGR, YUY2 and RGB32 row kernels
// share one signature, so swapping them would still compile. The plain-path functions are not in
// this table.
const RowKernels kScalarKernels = {"scalar",
                                   I420ToRgbRowScalar,
                                   I420ToYuy2RowScalar,
                                   I420ToYuy2PairScalar,
                                   Yuy2ToI420RowScalar,
                                   I420RgbRoundTripPairScalar,
                                   I420ToRgb32RowScalar,
                                   I420ToRgb32GatherScalar,
                                   I420ToRgb32SampleScalar};

}  // namespace tarnwell::media::colour
