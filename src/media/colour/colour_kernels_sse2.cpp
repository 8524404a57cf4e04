// SSE2 row kernels (built with -msse2; every x86-64 processor runs them). 16 pixels per step;
// the scalar reference finishes each row.

#include <emmintrin.h>
#include <tmmintrin.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "media/colour/colour_kernels.h"

namespace tarnwell::media::colour {
namespace {

inline __m128i Load(const std::uint8_t* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
inline __m128i Load8(const std::uint8_t* p) {
    return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
}
inline void Store(std::uint8_t* p, __m128i x) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), x);
}
inline void Store8(std::uint8_t* p, __m128i x) {
    _mm_storel_epi64(reinterpret_cast<__m128i*>(p), x);
}

// Four B, G, R, 0 pixels (one per 32-bit lane) to 12 packed bytes in the low end; the top four
// bytes are zero.
inline __m128i PackFourPixels(__m128i p) {
    const __m128i keepFirst = _mm_set_epi32(0, 0x00FFFFFF, 0, 0x00FFFFFF);
    const __m128i keepSecond = _mm_set_epi32(0x0000FFFF, static_cast<int>(0xFF000000u), 0x0000FFFF,
                                             static_cast<int>(0xFF000000u));
    // Each 64-bit lane: 6 bytes of two pixels, then two zero bytes.
    const __m128i q =
        _mm_or_si128(_mm_and_si128(p, keepFirst), _mm_and_si128(_mm_srli_epi64(p, 8), keepSecond));
    return _mm_or_si128(_mm_move_epi64(q), _mm_slli_si128(_mm_srli_si128(q, 8), 6));
}

// 16 pixels of B, G and R bytes to 48 bytes of B, G, R triples.
inline void StoreBgr48(std::uint8_t* out, __m128i b, __m128i g, __m128i r) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i bgLow = _mm_unpacklo_epi8(b, g);
    const __m128i bgHigh = _mm_unpackhi_epi8(b, g);
    const __m128i rLow = _mm_unpacklo_epi8(r, zero);
    const __m128i rHigh = _mm_unpackhi_epi8(r, zero);
    const __m128i p0 = PackFourPixels(_mm_unpacklo_epi16(bgLow, rLow));
    const __m128i p1 = PackFourPixels(_mm_unpackhi_epi16(bgLow, rLow));
    const __m128i p2 = PackFourPixels(_mm_unpacklo_epi16(bgHigh, rHigh));
    const __m128i p3 = PackFourPixels(_mm_unpackhi_epi16(bgHigh, rHigh));
    Store(out, _mm_or_si128(p0, _mm_slli_si128(p1, 12)));
    Store(out + 16, _mm_or_si128(_mm_srli_si128(p1, 4), _mm_slli_si128(p2, 8)));
    Store(out + 32, _mm_or_si128(_mm_srli_si128(p2, 8), _mm_slli_si128(p3, 4)));
}

// The fast path's R, G and B (16-bit lanes, clamped to 0..255) of the 8 pixels whose luma bytes
// are at `y`, from chroma terms already spread to one lane per pixel.
inline void FastRgb8(const std::uint8_t* y, __m128i rv, __m128i guv, __m128i bu, __m128i& r,
                     __m128i& g, __m128i& b) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i max = _mm_set1_epi16(255);
    const __m128i ys = _mm_subs_epu8(Load8(y), _mm_set1_epi8(16));
    const __m128i t =
        _mm_mulhi_epi16(_mm_slli_epi16(_mm_unpacklo_epi8(ys, zero), 3), _mm_set1_epi16(9576));
    r = _mm_min_epi16(_mm_max_epi16(_mm_add_epi16(t, rv), zero), max);
    g = _mm_min_epi16(_mm_max_epi16(_mm_add_epi16(t, guv), zero), max);
    b = _mm_min_epi16(_mm_max_epi16(_mm_add_epi16(t, bu), zero), max);
}

// Two signed 16-bit weights in every 32-bit lane, `low` for the lower half.
inline __m128i Weights(std::int16_t low, std::int16_t high) {
    return _mm_set_epi16(high, low, high, low, high, low, high, low);
}

// (w.low x a + w.high x b + offset) >> 16 for 4 lane pairs: a, b in the 16-bit halves of 32-bit
// lanes.
inline __m128i WeightedSum(__m128i pairs, __m128i weights, std::int32_t offset) {
    return _mm_srai_epi32(_mm_add_epi32(_mm_madd_epi16(pairs, weights), _mm_set1_epi32(offset)),
                          16);
}

// The JFIF Y of 8 pixels, in the low 8 bytes. 19595 r + 38470 g + 7471 b is
// 65536 g + 19595 (r - g) + 7471 (b - g), whose weights fit 16-bit multipliers.
inline __m128i JfifY8(__m128i r, __m128i g, __m128i b) {
    const __m128i dr = _mm_sub_epi16(r, g);
    const __m128i db = _mm_sub_epi16(b, g);
    const __m128i w = Weights(19595, 7471);
    const __m128i low = WeightedSum(_mm_unpacklo_epi16(dr, db), w, 1 << 15);
    const __m128i high = WeightedSum(_mm_unpackhi_epi16(dr, db), w, 1 << 15);
    const __m128i y = _mm_add_epi16(_mm_packs_epi32(low, high), g);
    return _mm_packus_epi16(y, y);
}

// The 16-bit lanes 0, 2, 4, 6 of a and b as 32-bit lanes (a low, b high).
inline __m128i EvenLanePairs(__m128i a, __m128i b) {
    return _mm_or_si128(_mm_and_si128(a, _mm_set1_epi32(0xFFFF)), _mm_slli_epi32(b, 16));
}

// The JFIF Cb and Cr of pixels 0, 2, 4 and 6, four bytes each. The weights of each sum add up to
// 0, so it is a sum over two differences: -11059 (r - b) - 21709 (g - b) for Cb,
// -27439 (g - r) - 5329 (b - r) for Cr.
inline void StoreJfifChroma4(__m128i r, __m128i g, __m128i b, std::uint8_t* u, std::uint8_t* v) {
    constexpr std::int32_t kOffset = (128 << 16) + (1 << 15) - 1;
    const __m128i cb = WeightedSum(EvenLanePairs(_mm_sub_epi16(r, b), _mm_sub_epi16(g, b)),
                                   Weights(-11059, -21709), kOffset);
    const __m128i cr = WeightedSum(EvenLanePairs(_mm_sub_epi16(g, r), _mm_sub_epi16(b, r)),
                                   Weights(-27439, -5329), kOffset);
    const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(cb, cr), _mm_setzero_si128());
    const std::uint32_t both[2] = {
        static_cast<std::uint32_t>(_mm_cvtsi128_si32(bytes)),
        static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(bytes, 4)))};
    std::memcpy(u, &both[0], 4);
    std::memcpy(v, &both[1], 4);
}

// 16 pixels of B, G and R bytes to 64 bytes of 0xFFRRGGBB words (B, G, R, 0xFF).
inline void StoreRgb32x16(std::uint8_t* out, __m128i b, __m128i g, __m128i r) {
    const __m128i opaque = _mm_set1_epi8(static_cast<char>(0xFF));
    const __m128i bgLow = _mm_unpacklo_epi8(b, g);
    const __m128i bgHigh = _mm_unpackhi_epi8(b, g);
    const __m128i raLow = _mm_unpacklo_epi8(r, opaque);
    const __m128i raHigh = _mm_unpackhi_epi8(r, opaque);
    Store(out, _mm_unpacklo_epi16(bgLow, raLow));
    Store(out + 16, _mm_unpackhi_epi16(bgLow, raLow));
    Store(out + 32, _mm_unpacklo_epi16(bgHigh, raHigh));
    Store(out + 48, _mm_unpackhi_epi16(bgHigh, raHigh));
}

// The fast path's luma term of 8 pixels (16-bit lanes) from luma bytes less 16 (unsigned
// saturation), unpacked to 16 bits.
inline __m128i LumaTerm(__m128i ysUnpacked) {
    return _mm_mulhi_epi16(_mm_slli_epi16(ysUnpacked, 3), _mm_set1_epi16(9576));
}

// (c - 128) * 8 of 8 chroma samples unpacked to 16-bit lanes.
inline __m128i ChromaScaled(__m128i unpacked) {
    return _mm_slli_epi16(_mm_sub_epi16(unpacked, _mm_set1_epi16(128)), 3);
}

// 16 pixels from luma terms (pixels 0-7, 8-15) and their own scaled chroma (one lane per pixel),
// with the saturating additions of the scalar reference, stored as 0xFFRRGGBB words.
inline void StoreFastRgb32x16(std::uint8_t* out, __m128i yLow, __m128i yHigh, __m128i usLow,
                              __m128i usHigh, __m128i vsLow, __m128i vsHigh) {
    const __m128i kRv = _mm_set1_epi16(13123);
    const __m128i kGu = _mm_set1_epi16(-3218);
    const __m128i kGv = _mm_set1_epi16(-6686);
    const __m128i kBu = _mm_set1_epi16(16591);
    const __m128i bLow = _mm_adds_epi16(yLow, _mm_mulhi_epi16(usLow, kBu));
    const __m128i bHigh = _mm_adds_epi16(yHigh, _mm_mulhi_epi16(usHigh, kBu));
    const __m128i gLow = _mm_adds_epi16(_mm_adds_epi16(yLow, _mm_mulhi_epi16(usLow, kGu)),
                                        _mm_mulhi_epi16(vsLow, kGv));
    const __m128i gHigh = _mm_adds_epi16(_mm_adds_epi16(yHigh, _mm_mulhi_epi16(usHigh, kGu)),
                                         _mm_mulhi_epi16(vsHigh, kGv));
    const __m128i rLow = _mm_adds_epi16(yLow, _mm_mulhi_epi16(vsLow, kRv));
    const __m128i rHigh = _mm_adds_epi16(yHigh, _mm_mulhi_epi16(vsHigh, kRv));
    StoreRgb32x16(out, _mm_packus_epi16(bLow, bHigh), _mm_packus_epi16(gLow, gHigh),
                  _mm_packus_epi16(rLow, rHigh));
}

}  // namespace

void I420RgbRoundTripPairSse2(const std::uint8_t* y0, const std::uint8_t* y1, const std::uint8_t* u,
                              const std::uint8_t* v, std::uint8_t* outY0, std::uint8_t* outY1,
                              std::uint8_t* outU, std::uint8_t* outV, int width) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i bias = _mm_set1_epi16(128);
    const bool second = y1 != nullptr && outY1 != nullptr;
    const bool repeated = second && y1 == y0;  // converted once, stored twice
    int x = 0;
    for (; x + 16 <= width; x += 16) {
        const __m128i us =
            _mm_slli_epi16(_mm_sub_epi16(_mm_unpacklo_epi8(Load8(u + x / 2), zero), bias), 3);
        const __m128i vs =
            _mm_slli_epi16(_mm_sub_epi16(_mm_unpacklo_epi8(Load8(v + x / 2), zero), bias), 3);
        const __m128i rv = _mm_mulhi_epi16(vs, _mm_set1_epi16(13123));
        const __m128i guv = _mm_add_epi16(_mm_mulhi_epi16(us, _mm_set1_epi16(-3218)),
                                          _mm_mulhi_epi16(vs, _mm_set1_epi16(-6686)));
        const __m128i bu = _mm_mulhi_epi16(us, _mm_set1_epi16(16591));
        // Each chroma term serves two neighbouring pixels.
        const __m128i rvPixel[2] = {_mm_unpacklo_epi16(rv, rv), _mm_unpackhi_epi16(rv, rv)};
        const __m128i guvPixel[2] = {_mm_unpacklo_epi16(guv, guv), _mm_unpackhi_epi16(guv, guv)};
        const __m128i buPixel[2] = {_mm_unpacklo_epi16(bu, bu), _mm_unpackhi_epi16(bu, bu)};
        for (int half = 0; half < 2; ++half) {
            const int at = x + 8 * half;
            __m128i r, g, b;
            FastRgb8(y0 + at, rvPixel[half], guvPixel[half], buPixel[half], r, g, b);
            const __m128i luma0 = JfifY8(r, g, b);
            Store8(outY0 + at, luma0);
            StoreJfifChroma4(r, g, b, outU + at / 2, outV + at / 2);
            if (repeated) {
                Store8(outY1 + at, luma0);
            } else if (second) {
                FastRgb8(y1 + at, rvPixel[half], guvPixel[half], buPixel[half], r, g, b);
                Store8(outY1 + at, JfifY8(r, g, b));
            }
        }
    }
    I420RgbRoundTripPairScalar(y0 + x, second ? y1 + x : nullptr, u + x / 2, v + x / 2, outY0 + x,
                               second ? outY1 + x : nullptr, outU + x / 2, outV + x / 2, width - x);
}

void I420ToRgbRowSse2(const std::uint8_t* y, const std::uint8_t* u, const std::uint8_t* v,
                      std::uint8_t* bgr, int width) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i sixteen = _mm_set1_epi8(16);
    const __m128i bias = _mm_set1_epi16(128);
    const __m128i kY = _mm_set1_epi16(9576);
    const __m128i kRv = _mm_set1_epi16(13123);
    const __m128i kGu = _mm_set1_epi16(-3218);
    const __m128i kGv = _mm_set1_epi16(-6686);
    const __m128i kBu = _mm_set1_epi16(16591);
    int x = 0;
    for (; x + 16 <= width; x += 16) {
        const __m128i ys = _mm_subs_epu8(Load(y + x), sixteen);
        const __m128i yLow = _mm_mulhi_epi16(_mm_slli_epi16(_mm_unpacklo_epi8(ys, zero), 3), kY);
        const __m128i yHigh = _mm_mulhi_epi16(_mm_slli_epi16(_mm_unpackhi_epi8(ys, zero), 3), kY);
        const __m128i us =
            _mm_slli_epi16(_mm_sub_epi16(_mm_unpacklo_epi8(Load8(u + x / 2), zero), bias), 3);
        const __m128i vs =
            _mm_slli_epi16(_mm_sub_epi16(_mm_unpacklo_epi8(Load8(v + x / 2), zero), bias), 3);
        const __m128i bu = _mm_mulhi_epi16(us, kBu);
        const __m128i gu = _mm_mulhi_epi16(us, kGu);
        const __m128i gv = _mm_mulhi_epi16(vs, kGv);
        const __m128i rv = _mm_mulhi_epi16(vs, kRv);
        // Each chroma term serves two neighbouring pixels.
        const __m128i bLow = _mm_adds_epi16(yLow, _mm_unpacklo_epi16(bu, bu));
        const __m128i bHigh = _mm_adds_epi16(yHigh, _mm_unpackhi_epi16(bu, bu));
        const __m128i gLow = _mm_adds_epi16(_mm_adds_epi16(yLow, _mm_unpacklo_epi16(gu, gu)),
                                            _mm_unpacklo_epi16(gv, gv));
        const __m128i gHigh = _mm_adds_epi16(_mm_adds_epi16(yHigh, _mm_unpackhi_epi16(gu, gu)),
                                             _mm_unpackhi_epi16(gv, gv));
        const __m128i rLow = _mm_adds_epi16(yLow, _mm_unpacklo_epi16(rv, rv));
        const __m128i rHigh = _mm_adds_epi16(yHigh, _mm_unpackhi_epi16(rv, rv));
        StoreBgr48(bgr + 3 * x, _mm_packus_epi16(bLow, bHigh), _mm_packus_epi16(gLow, gHigh),
                   _mm_packus_epi16(rLow, rHigh));
    }
    I420ToRgbRowScalar(y + x, u + x / 2, v + x / 2, bgr + 3 * x, width - x);
}

void I420ToRgb32RowSse2(const std::uint8_t* y, const std::uint8_t* u, const std::uint8_t* v,
                        std::uint8_t* rgb32, int width) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i sixteen = _mm_set1_epi8(16);
    int x = 0;
    for (; x + 16 <= width; x += 16) {
        const __m128i ys = _mm_subs_epu8(Load(y + x), sixteen);
        const __m128i us = ChromaScaled(_mm_unpacklo_epi8(Load8(u + x / 2), zero));
        const __m128i vs = ChromaScaled(_mm_unpacklo_epi8(Load8(v + x / 2), zero));
        // Each chroma sample serves two neighbouring pixels; mulhi of a repeated lane is the
        // repeated product.
        StoreFastRgb32x16(rgb32 + 4 * x, LumaTerm(_mm_unpacklo_epi8(ys, zero)),
                          LumaTerm(_mm_unpackhi_epi8(ys, zero)), _mm_unpacklo_epi16(us, us),
                          _mm_unpackhi_epi16(us, us), _mm_unpacklo_epi16(vs, vs),
                          _mm_unpackhi_epi16(vs, vs));
    }
    I420ToRgb32RowScalar(y + x, u + x / 2, v + x / 2, rgb32 + 4 * x, width - x);
}

namespace {

// Converts `count` pixels (a multiple of 16) whose samples lie side by side in the three arrays.
inline void ConvertSamples(const std::uint8_t* ySample, const std::uint8_t* uSample,
                           const std::uint8_t* vSample, std::uint8_t* rgb32, int count) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i sixteen = _mm_set1_epi8(16);
    for (int k = 0; k < count; k += 16) {
        const __m128i ys =
            _mm_subs_epu8(_mm_load_si128(reinterpret_cast<const __m128i*>(ySample + k)), sixteen);
        const __m128i us = _mm_load_si128(reinterpret_cast<const __m128i*>(uSample + k));
        const __m128i vs = _mm_load_si128(reinterpret_cast<const __m128i*>(vSample + k));
        StoreFastRgb32x16(
            rgb32 + 4 * k, LumaTerm(_mm_unpacklo_epi8(ys, zero)),
            LumaTerm(_mm_unpackhi_epi8(ys, zero)), ChromaScaled(_mm_unpacklo_epi8(us, zero)),
            ChromaScaled(_mm_unpackhi_epi8(us, zero)), ChromaScaled(_mm_unpacklo_epi8(vs, zero)),
            ChromaScaled(_mm_unpackhi_epi8(vs, zero)));
    }
}

// The samples are gathered a stretch at a time, then converted as one row with a chroma sample
// per pixel. The stretch is long so that the stores that gather them have left the store buffer
// before the vector loads read them back.
constexpr int kStretch = 256;

// The 16 samples of one plan block: its reads, each shuffled into place (SSSE3).
__attribute__((target("ssse3"))) inline void SampleBlock(const std::uint8_t* row,
                                                         SamplingPlan::Reads reads,
                                                         const std::uint8_t* masks,
                                                         std::uint8_t* out) {
    const std::uint8_t* from = row + reads.start;
    __m128i samples =
        _mm_shuffle_epi8(Load(from), _mm_loadu_si128(reinterpret_cast<const __m128i*>(masks)));
    for (int j = 1; j < reads.loads; ++j) {
        samples = _mm_or_si128(
            samples,
            _mm_shuffle_epi8(Load(from + 16 * j),
                             _mm_loadu_si128(reinterpret_cast<const __m128i*>(masks + 16 * j))));
    }
    Store(out, samples);
}

}  // namespace

void I420ToRgb32GatherSse2(const std::uint8_t* y, const std::uint8_t* u, const std::uint8_t* v,
                           const int* columns, std::uint8_t* rgb32, int count) {
    alignas(16) std::uint8_t ySample[kStretch], uSample[kStretch], vSample[kStretch];
    int i = 0;
    while (count - i >= 16) {
        const int block = std::min(kStretch, (count - i) / 16 * 16);
        for (int k = 0; k < block; ++k) {
            const int sx = columns[i + k];
            ySample[k] = y[sx];
            uSample[k] = u[sx >> 1];
            vSample[k] = v[sx >> 1];
        }
        ConvertSamples(ySample, uSample, vSample, rgb32 + 4 * i, block);
        i += block;
    }
    I420ToRgb32GatherScalar(y, u, v, columns + i, rgb32 + 4 * i, count - i);
}

// Built for SSSE3 (its byte shuffle) in this SSE2 unit; called only where the processor has it.
__attribute__((target("ssse3"))) void I420ToRgb32SampleSsse3(const std::uint8_t* y,
                                                             const std::uint8_t* u,
                                                             const std::uint8_t* v,
                                                             const SamplingPlan& plan,
                                                             std::uint8_t* rgb32) {
    const int count = static_cast<int>(plan.columns.size());
    if (!plan.shuffles) {
        I420ToRgb32GatherSse2(y, u, v, plan.columns.data(), rgb32, count);
        return;
    }
    constexpr int kMaskBytes = SamplingPlan::kMaxLoads * SamplingPlan::kBlock;
    alignas(16) std::uint8_t ySample[kStretch], uSample[kStretch], vSample[kStretch];
    int i = 0;
    while (count - i >= 16) {
        const int block = std::min(kStretch, (count - i) / 16 * 16);
        for (int k = 0; k < block; k += SamplingPlan::kBlock) {
            const auto b = static_cast<std::size_t>((i + k) / SamplingPlan::kBlock);
            SampleBlock(y, plan.luma[b], plan.lumaMasks.data() + b * kMaskBytes, ySample + k);
            SampleBlock(u, plan.chroma[b], plan.chromaMasks.data() + b * kMaskBytes, uSample + k);
            SampleBlock(v, plan.chroma[b], plan.chromaMasks.data() + b * kMaskBytes, vSample + k);
        }
        ConvertSamples(ySample, uSample, vSample, rgb32 + 4 * i, block);
        i += block;
    }
    I420ToRgb32GatherScalar(y, u, v, plan.columns.data() + i, rgb32 + 4 * i, count - i);
}

// SSE2 has no byte shuffle: the plan's columns.
void I420ToRgb32SampleSse2(const std::uint8_t* y, const std::uint8_t* u, const std::uint8_t* v,
                           const SamplingPlan& plan, std::uint8_t* rgb32) {
    I420ToRgb32GatherSse2(y, u, v, plan.columns.data(), rgb32,
                          static_cast<int>(plan.columns.size()));
}

void I420ToYuy2RowSse2(const std::uint8_t* y, const std::uint8_t* u, const std::uint8_t* v,
                       std::uint8_t* yuy2, int width) {
    int x = 0;
    for (; x + 16 <= width; x += 16) {
        const __m128i luma = Load(y + x);
        const __m128i uv = _mm_unpacklo_epi8(Load8(u + x / 2), Load8(v + x / 2));
        Store(yuy2 + 2 * x, _mm_unpacklo_epi8(luma, uv));
        Store(yuy2 + 2 * x + 16, _mm_unpackhi_epi8(luma, uv));
    }
    I420ToYuy2RowScalar(y + x, u + x / 2, v + x / 2, yuy2 + 2 * x, width - x);
}

void I420ToYuy2PairSse2(const std::uint8_t* y0, const std::uint8_t* y1, const std::uint8_t* u,
                        const std::uint8_t* v, std::uint8_t* yuy2Row0, std::uint8_t* yuy2Row1,
                        int width) {
    int x = 0;
    for (; x + 16 <= width; x += 16) {
        const __m128i uv = _mm_unpacklo_epi8(Load8(u + x / 2), Load8(v + x / 2));
        const __m128i luma0 = Load(y0 + x);
        Store(yuy2Row0 + 2 * x, _mm_unpacklo_epi8(luma0, uv));
        Store(yuy2Row0 + 2 * x + 16, _mm_unpackhi_epi8(luma0, uv));
        const __m128i luma1 = Load(y1 + x);
        Store(yuy2Row1 + 2 * x, _mm_unpacklo_epi8(luma1, uv));
        Store(yuy2Row1 + 2 * x + 16, _mm_unpackhi_epi8(luma1, uv));
    }
    I420ToYuy2PairScalar(y0 + x, y1 + x, u + x / 2, v + x / 2, yuy2Row0 + 2 * x, yuy2Row1 + 2 * x,
                         width - x);
}

void Yuy2ToI420RowSse2(const std::uint8_t* yuy2, std::uint8_t* y, std::uint8_t* u, std::uint8_t* v,
                       int width) {
    const __m128i lowBytes = _mm_set1_epi16(0x00FF);
    int x = 0;
    for (; x + 16 <= width; x += 16) {
        const __m128i a = Load(yuy2 + 2 * x);
        const __m128i b = Load(yuy2 + 2 * x + 16);
        Store(y + x, _mm_packus_epi16(_mm_and_si128(a, lowBytes), _mm_and_si128(b, lowBytes)));
        if (u != nullptr) {
            const __m128i uv = _mm_packus_epi16(_mm_srli_epi16(a, 8), _mm_srli_epi16(b, 8));
            const __m128i zero = _mm_setzero_si128();
            Store8(u + x / 2, _mm_packus_epi16(_mm_and_si128(uv, lowBytes), zero));
            Store8(v + x / 2, _mm_packus_epi16(_mm_srli_epi16(uv, 8), zero));
        }
    }
    Yuy2ToI420RowScalar(yuy2 + 2 * x, y + x, u != nullptr ? u + x / 2 : nullptr,
                        v != nullptr ? v + x / 2 : nullptr, width - x);
}

}  // namespace tarnwell::media::colour
