// AVX2 row kernels (built with -mavx2; chosen at run time when the processor and the operating
// system support them). 32 pixels per step; the scalar reference finishes each row.

#include <immintrin.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include "media/colour/colour_kernels.h"

namespace tarnwell::media::colour {
namespace {

inline __m256i Load32(const std::uint8_t* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}
inline __m128i Load16(const std::uint8_t* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
inline void Store32(std::uint8_t* p, __m256i x) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), x);
}
inline void Store16(std::uint8_t* p, __m128i x) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), x);
}

// Byte shuffles that place channel `channel` of 16 pixels into 16-byte chunk `chunk` of their
// 48-byte B, G, R sequence; 0x80 leaves a zero.
constexpr std::array<std::uint8_t, 16> ChunkShuffle(int chunk, int channel) {
    std::array<std::uint8_t, 16> m{};
    for (int i = 0; i < 16; ++i) {
        const int j = 16 * chunk + i;
        m[i] = (j % 3 == channel) ? static_cast<std::uint8_t>(j / 3) : 0x80;
    }
    return m;
}

inline __m256i Broadcast(const std::array<std::uint8_t, 16>& m) {
    return _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(m.data())));
}

constexpr std::array<std::uint8_t, 16> kShuffle[3][3] = {
    {ChunkShuffle(0, 0), ChunkShuffle(0, 1), ChunkShuffle(0, 2)},
    {ChunkShuffle(1, 0), ChunkShuffle(1, 1), ChunkShuffle(1, 2)},
    {ChunkShuffle(2, 0), ChunkShuffle(2, 1), ChunkShuffle(2, 2)},
};

// The fast path's R, G and B (16-bit lanes, clamped to 0..255) of the 16 pixels whose luma
// bytes are at `y`, from chroma terms already spread to one lane per pixel.
inline void FastRgb16(const std::uint8_t* y, __m256i rv, __m256i guv, __m256i bu, __m256i& r,
                      __m256i& g, __m256i& b) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i max = _mm256_set1_epi16(255);
    const __m128i ys = _mm_subs_epu8(Load16(y), _mm_set1_epi8(16));
    const __m256i t =
        _mm256_mulhi_epi16(_mm256_slli_epi16(_mm256_cvtepu8_epi16(ys), 3), _mm256_set1_epi16(9576));
    r = _mm256_min_epi16(_mm256_max_epi16(_mm256_add_epi16(t, rv), zero), max);
    g = _mm256_min_epi16(_mm256_max_epi16(_mm256_add_epi16(t, guv), zero), max);
    b = _mm256_min_epi16(_mm256_max_epi16(_mm256_add_epi16(t, bu), zero), max);
}

// Two signed 16-bit weights in every 32-bit lane, `low` for the lower half.
inline __m256i Weights(std::int16_t low, std::int16_t high) {
    return _mm256_set1_epi32(static_cast<std::int32_t>(
        (static_cast<std::uint32_t>(static_cast<std::uint16_t>(high)) << 16) |
        static_cast<std::uint16_t>(low)));
}

// (w.low x a + w.high x b + offset) >> 16 for 8 lane pairs: a, b in the 16-bit halves of 32-bit
// lanes.
inline __m256i WeightedSum(__m256i pairs, __m256i weights, std::int32_t offset) {
    return _mm256_srai_epi32(
        _mm256_add_epi32(_mm256_madd_epi16(pairs, weights), _mm256_set1_epi32(offset)), 16);
}

// The JFIF Y of 16 pixels (as the SSE2 kernel: 65536 g + 19595 (r - g) + 7471 (b - g)).
inline __m128i JfifY16(__m256i r, __m256i g, __m256i b) {
    const __m256i dr = _mm256_sub_epi16(r, g);
    const __m256i db = _mm256_sub_epi16(b, g);
    const __m256i w = Weights(19595, 7471);
    // unpack and pack work within 128-bit halves, so the pixels come back in order.
    const __m256i low = WeightedSum(_mm256_unpacklo_epi16(dr, db), w, 1 << 15);
    const __m256i high = WeightedSum(_mm256_unpackhi_epi16(dr, db), w, 1 << 15);
    const __m256i y = _mm256_add_epi16(_mm256_packs_epi32(low, high), g);
    const __m256i bytes = _mm256_packus_epi16(y, y);
    return _mm256_castsi256_si128(_mm256_permute4x64_epi64(bytes, 0x08));
}

// The 16-bit lanes of even pixels of a and b as 32-bit lanes (a low, b high).
inline __m256i EvenLanePairs(__m256i a, __m256i b) {
    return _mm256_or_si256(_mm256_and_si256(a, _mm256_set1_epi32(0xFFFF)),
                           _mm256_slli_epi32(b, 16));
}

// The JFIF Cb and Cr of pixels 0, 2, ..., 14, eight bytes each (sums over differences, as the
// SSE2 kernel).
inline void StoreJfifChroma8(__m256i r, __m256i g, __m256i b, std::uint8_t* u, std::uint8_t* v) {
    constexpr std::int32_t kOffset = (128 << 16) + (1 << 15) - 1;
    const __m256i cb = WeightedSum(EvenLanePairs(_mm256_sub_epi16(r, b), _mm256_sub_epi16(g, b)),
                                   Weights(-11059, -21709), kOffset);
    const __m256i cr = WeightedSum(EvenLanePairs(_mm256_sub_epi16(g, r), _mm256_sub_epi16(b, r)),
                                   Weights(-27439, -5329), kOffset);
    // Per 128-bit half: Cb 0-3, Cr 0-3 (then Cb 4-7, Cr 4-7 in the other half).
    const __m256i bytes = _mm256_packus_epi16(_mm256_packs_epi32(cb, cr), _mm256_setzero_si256());
    const __m128i joined = _mm256_castsi256_si128(_mm256_permute4x64_epi64(bytes, 0x08));
    const __m128i ordered = _mm_shuffle_epi8(
        joined, _mm_setr_epi8(0, 1, 2, 3, 8, 9, 10, 11, 4, 5, 6, 7, 12, 13, 14, 15));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(u), ordered);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(v), _mm_srli_si128(ordered, 8));
}

// 32 pixels of B, G and R bytes (pixels 0-15 | 16-31 in the two 128-bit halves, as the 16-bit
// packs leave them) to 128 bytes of 0xFFRRGGBB words (B, G, R, 0xFF).
inline void StoreRgb32x32(std::uint8_t* out, __m256i b, __m256i g, __m256i r) {
    const __m256i opaque = _mm256_set1_epi8(static_cast<char>(0xFF));
    const __m256i bgLow = _mm256_unpacklo_epi8(b, g);   // pixels 0-7 | 16-23
    const __m256i bgHigh = _mm256_unpackhi_epi8(b, g);  // pixels 8-15 | 24-31
    const __m256i raLow = _mm256_unpacklo_epi8(r, opaque);
    const __m256i raHigh = _mm256_unpackhi_epi8(r, opaque);
    const __m256i w0 = _mm256_unpacklo_epi16(bgLow, raLow);    // pixels 0-3 | 16-19
    const __m256i w1 = _mm256_unpackhi_epi16(bgLow, raLow);    // pixels 4-7 | 20-23
    const __m256i w2 = _mm256_unpacklo_epi16(bgHigh, raHigh);  // pixels 8-11 | 24-27
    const __m256i w3 = _mm256_unpackhi_epi16(bgHigh, raHigh);  // pixels 12-15 | 28-31
    Store32(out, _mm256_permute2x128_si256(w0, w1, 0x20));
    Store32(out + 32, _mm256_permute2x128_si256(w2, w3, 0x20));
    Store32(out + 64, _mm256_permute2x128_si256(w0, w1, 0x31));
    Store32(out + 96, _mm256_permute2x128_si256(w2, w3, 0x31));
}

// The fast path's luma term (16-bit lanes) from luma bytes less 16 (unsigned saturation),
// unpacked to 16 bits.
inline __m256i LumaTerm(__m256i unpacked) {
    return _mm256_mulhi_epi16(_mm256_slli_epi16(unpacked, 3), _mm256_set1_epi16(9576));
}

// (c - 128) * 8 of chroma samples unpacked to 16-bit lanes.
inline __m256i ChromaScaled(__m256i unpacked) {
    return _mm256_slli_epi16(_mm256_sub_epi16(unpacked, _mm256_set1_epi16(128)), 3);
}

// 32 pixels from luma terms (pixels 0-7 | 16-23 in "low", 8-15 | 24-31 in "high") and scaled
// chroma laid out the same way (one lane per pixel), with the saturating additions of the
// scalar reference, stored as 0xFFRRGGBB words.
inline void StoreFastRgb32x32(std::uint8_t* out, __m256i yLow, __m256i yHigh, __m256i usLow,
                              __m256i usHigh, __m256i vsLow, __m256i vsHigh) {
    const __m256i kRv = _mm256_set1_epi16(13123);
    const __m256i kGu = _mm256_set1_epi16(-3218);
    const __m256i kGv = _mm256_set1_epi16(-6686);
    const __m256i kBu = _mm256_set1_epi16(16591);
    const __m256i bLow = _mm256_adds_epi16(yLow, _mm256_mulhi_epi16(usLow, kBu));
    const __m256i bHigh = _mm256_adds_epi16(yHigh, _mm256_mulhi_epi16(usHigh, kBu));
    const __m256i gLow = _mm256_adds_epi16(_mm256_adds_epi16(yLow, _mm256_mulhi_epi16(usLow, kGu)),
                                           _mm256_mulhi_epi16(vsLow, kGv));
    const __m256i gHigh = _mm256_adds_epi16(
        _mm256_adds_epi16(yHigh, _mm256_mulhi_epi16(usHigh, kGu)), _mm256_mulhi_epi16(vsHigh, kGv));
    const __m256i rLow = _mm256_adds_epi16(yLow, _mm256_mulhi_epi16(vsLow, kRv));
    const __m256i rHigh = _mm256_adds_epi16(yHigh, _mm256_mulhi_epi16(vsHigh, kRv));
    StoreRgb32x32(out, _mm256_packus_epi16(bLow, bHigh), _mm256_packus_epi16(gLow, gHigh),
                  _mm256_packus_epi16(rLow, rHigh));
}

}  // namespace

void I420RgbRoundTripPairAvx2(const std::uint8_t* y0, const std::uint8_t* y1, const std::uint8_t* u,
                              const std::uint8_t* v, std::uint8_t* outY0, std::uint8_t* outY1,
                              std::uint8_t* outU, std::uint8_t* outV, int width) {
    const __m128i bias = _mm_set1_epi16(128);
    const bool second = y1 != nullptr && outY1 != nullptr;
    const bool repeated = second && y1 == y0;  // converted once, stored twice
    int x = 0;
    for (; x + 16 <= width; x += 16) {
        const __m128i us = _mm_slli_epi16(
            _mm_sub_epi16(
                _mm_cvtepu8_epi16(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(u + x / 2))),
                bias),
            3);
        const __m128i vs = _mm_slli_epi16(
            _mm_sub_epi16(
                _mm_cvtepu8_epi16(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(v + x / 2))),
                bias),
            3);
        const __m128i rv = _mm_mulhi_epi16(vs, _mm_set1_epi16(13123));
        const __m128i guv = _mm_add_epi16(_mm_mulhi_epi16(us, _mm_set1_epi16(-3218)),
                                          _mm_mulhi_epi16(vs, _mm_set1_epi16(-6686)));
        const __m128i bu = _mm_mulhi_epi16(us, _mm_set1_epi16(16591));
        // Each chroma term serves two neighbouring pixels.
        auto spread = [](__m128i c) {
            return _mm256_set_m128i(_mm_unpackhi_epi16(c, c), _mm_unpacklo_epi16(c, c));
        };
        const __m256i rvPixel = spread(rv), guvPixel = spread(guv), buPixel = spread(bu);
        __m256i r, g, b;
        FastRgb16(y0 + x, rvPixel, guvPixel, buPixel, r, g, b);
        const __m128i luma0 = JfifY16(r, g, b);
        Store16(outY0 + x, luma0);
        StoreJfifChroma8(r, g, b, outU + x / 2, outV + x / 2);
        if (repeated) {
            Store16(outY1 + x, luma0);
        } else if (second) {
            FastRgb16(y1 + x, rvPixel, guvPixel, buPixel, r, g, b);
            Store16(outY1 + x, JfifY16(r, g, b));
        }
    }
    I420RgbRoundTripPairScalar(y0 + x, second ? y1 + x : nullptr, u + x / 2, v + x / 2, outY0 + x,
                               second ? outY1 + x : nullptr, outU + x / 2, outV + x / 2, width - x);
}

void I420ToRgbRowAvx2(const std::uint8_t* y, const std::uint8_t* u, const std::uint8_t* v,
                      std::uint8_t* bgr, int width) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i sixteen = _mm256_set1_epi8(16);
    const __m256i bias = _mm256_set1_epi16(128);
    const __m256i kY = _mm256_set1_epi16(9576);
    const __m256i kRv = _mm256_set1_epi16(13123);
    const __m256i kGu = _mm256_set1_epi16(-3218);
    const __m256i kGv = _mm256_set1_epi16(-6686);
    const __m256i kBu = _mm256_set1_epi16(16591);
    __m256i shuffle[3][3];
    for (int c = 0; c < 3; ++c) {
        for (int ch = 0; ch < 3; ++ch) shuffle[c][ch] = Broadcast(kShuffle[c][ch]);
    }
    int x = 0;
    for (; x + 32 <= width; x += 32) {
        // 16-bit lanes: "low" holds pixels 0-7 | 16-23, "high" 8-15 | 24-31, so that the final
        // pack puts the bytes back in pixel order.
        const __m256i ys = _mm256_subs_epu8(Load32(y + x), sixteen);
        const __m256i yLow =
            _mm256_mulhi_epi16(_mm256_slli_epi16(_mm256_unpacklo_epi8(ys, zero), 3), kY);
        const __m256i yHigh =
            _mm256_mulhi_epi16(_mm256_slli_epi16(_mm256_unpackhi_epi8(ys, zero), 3), kY);
        // Chroma 0-7 | 8-15; unpacking a term with itself pairs it with the luma lanes above.
        const __m256i us =
            _mm256_slli_epi16(_mm256_sub_epi16(_mm256_cvtepu8_epi16(Load16(u + x / 2)), bias), 3);
        const __m256i vs =
            _mm256_slli_epi16(_mm256_sub_epi16(_mm256_cvtepu8_epi16(Load16(v + x / 2)), bias), 3);
        const __m256i bu = _mm256_mulhi_epi16(us, kBu);
        const __m256i gu = _mm256_mulhi_epi16(us, kGu);
        const __m256i gv = _mm256_mulhi_epi16(vs, kGv);
        const __m256i rv = _mm256_mulhi_epi16(vs, kRv);
        const __m256i bLow = _mm256_adds_epi16(yLow, _mm256_unpacklo_epi16(bu, bu));
        const __m256i bHigh = _mm256_adds_epi16(yHigh, _mm256_unpackhi_epi16(bu, bu));
        const __m256i gLow = _mm256_adds_epi16(
            _mm256_adds_epi16(yLow, _mm256_unpacklo_epi16(gu, gu)), _mm256_unpacklo_epi16(gv, gv));
        const __m256i gHigh = _mm256_adds_epi16(
            _mm256_adds_epi16(yHigh, _mm256_unpackhi_epi16(gu, gu)), _mm256_unpackhi_epi16(gv, gv));
        const __m256i rLow = _mm256_adds_epi16(yLow, _mm256_unpacklo_epi16(rv, rv));
        const __m256i rHigh = _mm256_adds_epi16(yHigh, _mm256_unpackhi_epi16(rv, rv));
        // Bytes of pixels 0-15 | 16-31.
        const __m256i b = _mm256_packus_epi16(bLow, bHigh);
        const __m256i g = _mm256_packus_epi16(gLow, gHigh);
        const __m256i r = _mm256_packus_epi16(rLow, rHigh);
        __m256i chunk[3];
        for (int c = 0; c < 3; ++c) {
            chunk[c] = _mm256_or_si256(_mm256_or_si256(_mm256_shuffle_epi8(b, shuffle[c][0]),
                                                       _mm256_shuffle_epi8(g, shuffle[c][1])),
                                       _mm256_shuffle_epi8(r, shuffle[c][2]));
        }
        // Lane 0 of the chunks is bytes 0-47, lane 1 bytes 48-95.
        std::uint8_t* out = bgr + 3 * x;
        Store32(out, _mm256_permute2x128_si256(chunk[0], chunk[1], 0x20));
        Store32(out + 32, _mm256_permute2x128_si256(chunk[2], chunk[0], 0x30));
        Store32(out + 64, _mm256_permute2x128_si256(chunk[1], chunk[2], 0x31));
    }
    I420ToRgbRowScalar(y + x, u + x / 2, v + x / 2, bgr + 3 * x, width - x);
}

void I420ToRgb32RowAvx2(const std::uint8_t* y, const std::uint8_t* u, const std::uint8_t* v,
                        std::uint8_t* rgb32, int width) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i sixteen = _mm256_set1_epi8(16);
    int x = 0;
    for (; x + 32 <= width; x += 32) {
        const __m256i ys = _mm256_subs_epu8(Load32(y + x), sixteen);
        // Chroma 0-7 | 8-15; a sample unpacked with itself lines up with the luma lanes.
        const __m256i us = ChromaScaled(_mm256_cvtepu8_epi16(Load16(u + x / 2)));
        const __m256i vs = ChromaScaled(_mm256_cvtepu8_epi16(Load16(v + x / 2)));
        StoreFastRgb32x32(rgb32 + 4 * x, LumaTerm(_mm256_unpacklo_epi8(ys, zero)),
                          LumaTerm(_mm256_unpackhi_epi8(ys, zero)), _mm256_unpacklo_epi16(us, us),
                          _mm256_unpackhi_epi16(us, us), _mm256_unpacklo_epi16(vs, vs),
                          _mm256_unpackhi_epi16(vs, vs));
    }
    I420ToRgb32RowScalar(y + x, u + x / 2, v + x / 2, rgb32 + 4 * x, width - x);
}

namespace {

// Converts `count` pixels (a multiple of 32) whose samples lie side by side in the three arrays.
inline void ConvertSamples(const std::uint8_t* ySample, const std::uint8_t* uSample,
                           const std::uint8_t* vSample, std::uint8_t* rgb32, int count) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i sixteen = _mm256_set1_epi8(16);
    for (int k = 0; k < count; k += 32) {
        const __m256i ys = _mm256_subs_epu8(
            _mm256_load_si256(reinterpret_cast<const __m256i*>(ySample + k)), sixteen);
        const __m256i us = _mm256_load_si256(reinterpret_cast<const __m256i*>(uSample + k));
        const __m256i vs = _mm256_load_si256(reinterpret_cast<const __m256i*>(vSample + k));
        StoreFastRgb32x32(rgb32 + 4 * k, LumaTerm(_mm256_unpacklo_epi8(ys, zero)),
                          LumaTerm(_mm256_unpackhi_epi8(ys, zero)),
                          ChromaScaled(_mm256_unpacklo_epi8(us, zero)),
                          ChromaScaled(_mm256_unpackhi_epi8(us, zero)),
                          ChromaScaled(_mm256_unpacklo_epi8(vs, zero)),
                          ChromaScaled(_mm256_unpackhi_epi8(vs, zero)));
    }
}

// The samples are gathered a stretch at a time, then converted as one row with a chroma sample
// per pixel. The stretch is long so that the stores that gather them have left the store buffer
// before the vector loads read them back (a load that spans stores not yet written cannot be
// served from them and waits).
constexpr int kStretch = 256;

// The 16 samples of one plan block: its reads, each shuffled into place.
inline void SampleBlock(const std::uint8_t* row, SamplingPlan::Reads reads,
                        const std::uint8_t* masks, std::uint8_t* out) {
    const std::uint8_t* from = row + reads.start;
    __m128i samples =
        _mm_shuffle_epi8(Load16(from), _mm_loadu_si128(reinterpret_cast<const __m128i*>(masks)));
    for (int j = 1; j < reads.loads; ++j) {
        samples = _mm_or_si128(
            samples,
            _mm_shuffle_epi8(Load16(from + 16 * j),
                             _mm_loadu_si128(reinterpret_cast<const __m128i*>(masks + 16 * j))));
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), samples);
}

}  // namespace

void I420ToRgb32GatherAvx2(const std::uint8_t* y, const std::uint8_t* u, const std::uint8_t* v,
                           const int* columns, std::uint8_t* rgb32, int count) {
    // Byte loads: the gather instructions are no faster here.
    alignas(32) std::uint8_t ySample[kStretch], uSample[kStretch], vSample[kStretch];
    int i = 0;
    while (count - i >= 32) {
        const int block = std::min(kStretch, (count - i) / 32 * 32);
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

void I420ToRgb32SampleAvx2(const std::uint8_t* y, const std::uint8_t* u, const std::uint8_t* v,
                           const SamplingPlan& plan, std::uint8_t* rgb32) {
    const int count = static_cast<int>(plan.columns.size());
    if (!plan.shuffles) {
        I420ToRgb32GatherAvx2(y, u, v, plan.columns.data(), rgb32, count);
        return;
    }
    constexpr int kMaskBytes = SamplingPlan::kMaxLoads * SamplingPlan::kBlock;
    alignas(32) std::uint8_t ySample[kStretch], uSample[kStretch], vSample[kStretch];
    int i = 0;
    while (count - i >= 32) {
        const int block = std::min(kStretch, (count - i) / 32 * 32);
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

void I420ToYuy2RowAvx2(const std::uint8_t* y, const std::uint8_t* u, const std::uint8_t* v,
                       std::uint8_t* yuy2, int width) {
    int x = 0;
    for (; x + 32 <= width; x += 32) {
        // U0 V0 U1 V1 ...: chroma pairs 0-7 | 8-15, matching luma 0-15 | 16-31.
        const __m256i uv =
            _mm256_or_si256(_mm256_cvtepu8_epi16(Load16(u + x / 2)),
                            _mm256_slli_epi16(_mm256_cvtepu8_epi16(Load16(v + x / 2)), 8));
        const __m256i luma = Load32(y + x);
        const __m256i low = _mm256_unpacklo_epi8(luma, uv);   // pixels 0-7 | 16-23
        const __m256i high = _mm256_unpackhi_epi8(luma, uv);  // pixels 8-15 | 24-31
        Store32(yuy2 + 2 * x, _mm256_permute2x128_si256(low, high, 0x20));
        Store32(yuy2 + 2 * x + 32, _mm256_permute2x128_si256(low, high, 0x31));
    }
    I420ToYuy2RowScalar(y + x, u + x / 2, v + x / 2, yuy2 + 2 * x, width - x);
}

void I420ToYuy2PairAvx2(const std::uint8_t* y0, const std::uint8_t* y1, const std::uint8_t* u,
                        const std::uint8_t* v, std::uint8_t* yuy2Row0, std::uint8_t* yuy2Row1,
                        int width) {
    int x = 0;
    for (; x + 32 <= width; x += 32) {
        const __m256i uv =
            _mm256_or_si256(_mm256_cvtepu8_epi16(Load16(u + x / 2)),
                            _mm256_slli_epi16(_mm256_cvtepu8_epi16(Load16(v + x / 2)), 8));
        const __m256i luma0 = Load32(y0 + x);
        const __m256i low0 = _mm256_unpacklo_epi8(luma0, uv);
        const __m256i high0 = _mm256_unpackhi_epi8(luma0, uv);
        Store32(yuy2Row0 + 2 * x, _mm256_permute2x128_si256(low0, high0, 0x20));
        Store32(yuy2Row0 + 2 * x + 32, _mm256_permute2x128_si256(low0, high0, 0x31));
        const __m256i luma1 = Load32(y1 + x);
        const __m256i low1 = _mm256_unpacklo_epi8(luma1, uv);
        const __m256i high1 = _mm256_unpackhi_epi8(luma1, uv);
        Store32(yuy2Row1 + 2 * x, _mm256_permute2x128_si256(low1, high1, 0x20));
        Store32(yuy2Row1 + 2 * x + 32, _mm256_permute2x128_si256(low1, high1, 0x31));
    }
    I420ToYuy2PairScalar(y0 + x, y1 + x, u + x / 2, v + x / 2, yuy2Row0 + 2 * x, yuy2Row1 + 2 * x,
                         width - x);
}

void Yuy2ToI420RowAvx2(const std::uint8_t* yuy2, std::uint8_t* y, std::uint8_t* u, std::uint8_t* v,
                       int width) {
    const __m256i lowBytes = _mm256_set1_epi16(0x00FF);
    int x = 0;
    for (; x + 32 <= width; x += 32) {
        const __m256i a = Load32(yuy2 + 2 * x);
        const __m256i b = Load32(yuy2 + 2 * x + 32);
        // Packing works per lane; the permute restores pixel order.
        const __m256i luma =
            _mm256_packus_epi16(_mm256_and_si256(a, lowBytes), _mm256_and_si256(b, lowBytes));
        Store32(y + x, _mm256_permute4x64_epi64(luma, 0xD8));
        if (u != nullptr) {
            const __m256i uv = _mm256_permute4x64_epi64(
                _mm256_packus_epi16(_mm256_srli_epi16(a, 8), _mm256_srli_epi16(b, 8)), 0xD8);
            const __m256i zero = _mm256_setzero_si256();
            const __m256i cu = _mm256_permute4x64_epi64(
                _mm256_packus_epi16(_mm256_and_si256(uv, lowBytes), zero), 0x08);
            const __m256i cv =
                _mm256_permute4x64_epi64(_mm256_packus_epi16(_mm256_srli_epi16(uv, 8), zero), 0x08);
            Store16(u + x / 2, _mm256_castsi256_si128(cu));
            Store16(v + x / 2, _mm256_castsi256_si128(cv));
        }
    }
    Yuy2ToI420RowScalar(yuy2 + 2 * x, y + x, u != nullptr ? u + x / 2 : nullptr,
                        v != nullptr ? v + x / 2 : nullptr, width - x);
}

}  // namespace tarnwell::media::colour
