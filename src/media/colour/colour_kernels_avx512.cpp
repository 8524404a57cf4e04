// AVX-512 (F and BW) row kernels, built with -mavx512f -mavx512bw and chosen at run time when the
// processor and the operating system support them: the RGB round trip of the export's picture
// rows, 32 pixels per step with the arithmetic of the AVX2 kernel; the scalar reference finishes
// each row. The other kernels of the set are the AVX2 ones.

#include <immintrin.h>

#include <cstdint>

#include "media/colour/colour_kernels.h"

namespace tarnwell::media::colour {
namespace {

// Two signed 16-bit weights in every 32-bit lane, `low` for the lower half.
inline __m512i Weights(std::int16_t low, std::int16_t high) {
    return _mm512_set1_epi32(static_cast<std::int32_t>(
        (static_cast<std::uint32_t>(static_cast<std::uint16_t>(high)) << 16) |
        static_cast<std::uint16_t>(low)));
}

// (w.low x a + w.high x b + offset) >> 16 for 16 lane pairs: a, b in the 16-bit halves of
// 32-bit lanes.
inline __m512i WeightedSum(__m512i pairs, __m512i weights, std::int32_t offset) {
    return _mm512_srai_epi32(
        _mm512_add_epi32(_mm512_madd_epi16(pairs, weights), _mm512_set1_epi32(offset)), 16);
}

// The fast path's R, G and B (16-bit lanes, clamped to 0..255) of the 32 pixels whose luma bytes
// are at `y`, from chroma terms already spread to one lane per pixel.
inline void FastRgb32(const std::uint8_t* y, __m512i rv, __m512i guv, __m512i bu, __m512i& r,
                      __m512i& g, __m512i& b) {
    const __m512i zero = _mm512_setzero_si512();
    const __m512i max = _mm512_set1_epi16(255);
    const __m256i ys = _mm256_subs_epu8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(y)),
                                        _mm256_set1_epi8(16));
    const __m512i t =
        _mm512_mulhi_epi16(_mm512_slli_epi16(_mm512_cvtepu8_epi16(ys), 3), _mm512_set1_epi16(9576));
    r = _mm512_min_epi16(_mm512_max_epi16(_mm512_add_epi16(t, rv), zero), max);
    g = _mm512_min_epi16(_mm512_max_epi16(_mm512_add_epi16(t, guv), zero), max);
    b = _mm512_min_epi16(_mm512_max_epi16(_mm512_add_epi16(t, bu), zero), max);
}

// The JFIF Y of 32 pixels (65536 g + 19595 (r - g) + 7471 (b - g)), 32 bytes in order.
inline __m256i JfifY32(__m512i r, __m512i g, __m512i b) {
    const __m512i dr = _mm512_sub_epi16(r, g);
    const __m512i db = _mm512_sub_epi16(b, g);
    const __m512i w = Weights(19595, 7471);
    // unpack and pack work within 128-bit quarters, so the pixels come back in order.
    const __m512i low = WeightedSum(_mm512_unpacklo_epi16(dr, db), w, 1 << 15);
    const __m512i high = WeightedSum(_mm512_unpackhi_epi16(dr, db), w, 1 << 15);
    const __m512i y = _mm512_add_epi16(_mm512_packs_epi32(low, high), g);
    return _mm512_cvtepi16_epi8(y);  // 0..255 already: clamped channels, weights summing to 1
}

// The JFIF Cb and Cr of pixels 0, 2, ..., 30, sixteen bytes each.
inline void StoreJfifChroma16(__m512i r, __m512i g, __m512i b, std::uint8_t* u, std::uint8_t* v) {
    constexpr std::int32_t kOffset = (128 << 16) + (1 << 15) - 1;
    const __m512i lowHalf = _mm512_set1_epi32(0xFFFF);
    auto evenPairs = [&](__m512i a, __m512i c) {
        return _mm512_or_si512(_mm512_and_si512(a, lowHalf), _mm512_slli_epi32(c, 16));
    };
    const __m512i cb = WeightedSum(evenPairs(_mm512_sub_epi16(r, b), _mm512_sub_epi16(g, b)),
                                   Weights(-11059, -21709), kOffset);
    const __m512i cr = WeightedSum(evenPairs(_mm512_sub_epi16(g, r), _mm512_sub_epi16(b, r)),
                                   Weights(-27439, -5329), kOffset);
    // The low byte of each sum, as the reference's cast takes it.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(u), _mm512_cvtepi32_epi8(cb));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(v), _mm512_cvtepi32_epi8(cr));
}

}  // namespace

void I420RgbRoundTripPairAvx512(const std::uint8_t* y0, const std::uint8_t* y1,
                                const std::uint8_t* u, const std::uint8_t* v, std::uint8_t* outY0,
                                std::uint8_t* outY1, std::uint8_t* outU, std::uint8_t* outV,
                                int width) {
    const __m256i bias = _mm256_set1_epi16(128);
    // Each chroma term serves two neighbouring pixels: lane i of the pixels takes term i / 2.
    alignas(64) static constexpr std::uint16_t kSpread[32] = {
        0, 0, 1, 1, 2,  2,  3,  3,  4,  4,  5,  5,  6,  6,  7,  7,
        8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13, 14, 14, 15, 15};
    const __m512i spread = _mm512_load_si512(kSpread);
    const bool second = y1 != nullptr && outY1 != nullptr;
    const bool repeated = second && y1 == y0;  // converted once, stored twice
    int x = 0;
    for (; x + 32 <= width; x += 32) {
        const __m256i us = _mm256_slli_epi16(
            _mm256_sub_epi16(
                _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(u + x / 2))),
                bias),
            3);
        const __m256i vs = _mm256_slli_epi16(
            _mm256_sub_epi16(
                _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(v + x / 2))),
                bias),
            3);
        const __m256i rv = _mm256_mulhi_epi16(vs, _mm256_set1_epi16(13123));
        const __m256i guv = _mm256_add_epi16(_mm256_mulhi_epi16(us, _mm256_set1_epi16(-3218)),
                                             _mm256_mulhi_epi16(vs, _mm256_set1_epi16(-6686)));
        const __m256i bu = _mm256_mulhi_epi16(us, _mm256_set1_epi16(16591));
        const __m512i rvPixel = _mm512_permutexvar_epi16(spread, _mm512_castsi256_si512(rv));
        const __m512i guvPixel = _mm512_permutexvar_epi16(spread, _mm512_castsi256_si512(guv));
        const __m512i buPixel = _mm512_permutexvar_epi16(spread, _mm512_castsi256_si512(bu));
        __m512i r, g, b;
        FastRgb32(y0 + x, rvPixel, guvPixel, buPixel, r, g, b);
        const __m256i luma0 = JfifY32(r, g, b);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(outY0 + x), luma0);
        StoreJfifChroma16(r, g, b, outU + x / 2, outV + x / 2);
        if (repeated) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(outY1 + x), luma0);
        } else if (second) {
            FastRgb32(y1 + x, rvPixel, guvPixel, buPixel, r, g, b);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(outY1 + x), JfifY32(r, g, b));
        }
    }
    I420RgbRoundTripPairScalar(y0 + x, second ? y1 + x : nullptr, u + x / 2, v + x / 2, outY0 + x,
                               second ? outY1 + x : nullptr, outU + x / 2, outV + x / 2, width - x);
}

}  // namespace tarnwell::media::colour
