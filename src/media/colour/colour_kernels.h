#pragma once
// Row kernels behind ColourConverter. Each kernel converts one row; widths are in pixels, any
// width >= 0 works and no pointer needs any alignment. The SIMD kernels give exactly the bytes of
// the plain C++ reference kernels (kScalarKernels), which also finish the tail of every SIMD row.
//
// Packed YUY2 rows hold whole pixel pairs only: with an odd width the last pixel is left out.
//
// Threads: kernels are pure functions; the tables they read are built before first use.

#include <cstdint>

#include "media/colour/sampling_plan.h"

namespace tarnwell::media::colour {

// One I420 row (Y, and the chroma row serving it) to 3-byte B, G, R pixels, with the 16-bit
// studio-range arithmetic of the fast path.
using I420ToRgbRowFn = void (*)(const std::uint8_t* y, const std::uint8_t* u, const std::uint8_t* v,
                                std::uint8_t* bgr, int width);
// One I420 row to YUY2 (Y0 U Y1 V per pixel pair).
using I420ToYuy2RowFn = void (*)(const std::uint8_t* y, const std::uint8_t* u,
                                 const std::uint8_t* v, std::uint8_t* yuy2, int width);
// Two I420 rows that share one chroma row (rows 2k and 2k + 1) to YUY2: the chroma is read and
// interleaved once for both.
using I420ToYuy2PairFn = void (*)(const std::uint8_t* y0, const std::uint8_t* y1,
                                  const std::uint8_t* u, const std::uint8_t* v,
                                  std::uint8_t* yuy2Row0, std::uint8_t* yuy2Row1, int width);
// One YUY2 row to planar Y and, when u and v are not null, to its U and V samples.
using Yuy2ToI420RowFn = void (*)(const std::uint8_t* yuy2, std::uint8_t* y, std::uint8_t* u,
                                 std::uint8_t* v, int width);
// Two I420 rows that share one chroma row (rows 2k and 2k + 1), each pixel taken to RGB by the
// fast path's 16-bit arithmetic (as i420ToRgb) and back to YCbCr by the JFIF forward tables, U
// and V of every pixel pair from its first pixel on the first row: exactly what converting the
// rows to RGB24, then to YUY2 (Rgb24ToYuy2) and on to I420 keeping the first row's chroma gives,
// without the RGB and YUY2 rows. Writes width luma bytes to each output row and width / 2 to
// each output chroma row (an odd last pixel is left out, as YUY2 leaves it out). y1 and outY1
// may be null for a last row without partner; y1 may be y0 (a row shown twice, as deinterlacing
// shows it), converted once and written to both outputs.
using I420RgbRoundTripPairFn = void (*)(const std::uint8_t* y0, const std::uint8_t* y1,
                                        const std::uint8_t* u, const std::uint8_t* v,
                                        std::uint8_t* outY0, std::uint8_t* outY1,
                                        std::uint8_t* outU, std::uint8_t* outV, int width);

// One I420 row to 32-bit pixels, 0xFFRRGGBB words in memory order (bytes B, G, R, 0xFF): the
// bytes i420ToRgb gives, each pixel followed by an opaque fourth byte, in one pass.
using I420ToRgb32RowFn = void (*)(const std::uint8_t* y, const std::uint8_t* u,
                                  const std::uint8_t* v, std::uint8_t* rgb32, int width);
// Nearest sampling of one I420 row into `count` 32-bit pixels (as I420ToRgb32RowFn): pixel i is
// the colour of luma y[columns[i]] with chroma u[columns[i] / 2] and v[columns[i] / 2]. Columns
// are >= 0 and inside the row; they need not rise.
using I420ToRgb32GatherFn = void (*)(const std::uint8_t* y, const std::uint8_t* u,
                                     const std::uint8_t* v, const int* columns, std::uint8_t* rgb32,
                                     int count);
// The same sampling by a prepared plan (all of plan.columns): kernels with byte shuffles use the
// plan's reads and masks when it has them, the others (and they, without) the columns.
using I420ToRgb32SampleFn = void (*)(const std::uint8_t* y, const std::uint8_t* u,
                                     const std::uint8_t* v, const SamplingPlan& plan,
                                     std::uint8_t* rgb32);

struct RowKernels {
    const char* name;
    I420ToRgbRowFn i420ToRgb;
    I420ToYuy2RowFn i420ToYuy2;
    I420ToYuy2PairFn i420ToYuy2Pair;
    Yuy2ToI420RowFn yuy2ToI420;
    I420RgbRoundTripPairFn i420RgbRoundTripPair;
    I420ToRgb32RowFn i420ToRgb32;
    I420ToRgb32GatherFn i420ToRgb32Gather;
    I420ToRgb32SampleFn i420ToRgb32Sample;
};

extern const RowKernels kScalarKernels;

// Null when this build or this processor cannot run them. The SSSE3 set is the SSE2 one with
// byte-shuffle sampling.
const RowKernels* Sse2Kernels();
const RowKernels* Ssse3Kernels();
const RowKernels* Avx2Kernels();
// The AVX2 set with the AVX-512 (F, BW) RGB round trip.
const RowKernels* Avx512Kernels();
// The fastest set this processor runs: AVX-512, else AVX2, else SSSE3, else SSE2, else the
// scalar set.
const RowKernels& BestKernels();

// The plain path: JFIF full-range tables, used when the processor reports no MMX.
void I420ToRgbRowPlain(const std::uint8_t* y, const std::uint8_t* u, const std::uint8_t* v,
                       std::uint8_t* bgr, int width);
// The plain path's arithmetic into 32-bit pixels (as I420ToRgb32RowFn, I420ToRgb32GatherFn).
void I420ToRgb32RowPlain(const std::uint8_t* y, const std::uint8_t* u, const std::uint8_t* v,
                         std::uint8_t* rgb32, int width);
void I420ToRgb32GatherPlain(const std::uint8_t* y, const std::uint8_t* u, const std::uint8_t* v,
                            const int* columns, std::uint8_t* rgb32, int count);
void I420ToRgb32SamplePlain(const std::uint8_t* y, const std::uint8_t* u, const std::uint8_t* v,
                            const SamplingPlan& plan, std::uint8_t* rgb32);

// The kernels of each instruction set, defined in their own translation units.
void I420ToRgbRowSse2(const std::uint8_t* y, const std::uint8_t* u, const std::uint8_t* v,
                      std::uint8_t* bgr, int width);
void I420ToYuy2RowSse2(const std::uint8_t* y, const std::uint8_t* u, const std::uint8_t* v,
                       std::uint8_t* yuy2, int width);
void I420ToYuy2PairSse2(const std::uint8_t* y0, const std::uint8_t* y1, const std::uint8_t* u,
                        const std::uint8_t* v, std::uint8_t* yuy2Row0, std::uint8_t* yuy2Row1,
                        int width);
void Yuy2ToI420RowSse2(const std::uint8_t* yuy2, std::uint8_t* y, std::uint8_t* u, std::uint8_t* v,
                       int width);
void I420ToRgbRowAvx2(const std::uint8_t* y, const std::uint8_t* u, const std::uint8_t* v,
                      std::uint8_t* bgr, int width);
void I420ToYuy2RowAvx2(const std::uint8_t* y, const std::uint8_t* u, const std::uint8_t* v,
                       std::uint8_t* yuy2, int width);
void I420ToYuy2PairAvx2(const std::uint8_t* y0, const std::uint8_t* y1, const std::uint8_t* u,
                        const std::uint8_t* v, std::uint8_t* yuy2Row0, std::uint8_t* yuy2Row1,
                        int width);
void Yuy2ToI420RowAvx2(const std::uint8_t* yuy2, std::uint8_t* y, std::uint8_t* u, std::uint8_t* v,
                       int width);
void I420RgbRoundTripPairSse2(const std::uint8_t* y0, const std::uint8_t* y1, const std::uint8_t* u,
                              const std::uint8_t* v, std::uint8_t* outY0, std::uint8_t* outY1,
                              std::uint8_t* outU, std::uint8_t* outV, int width);
void I420RgbRoundTripPairAvx2(const std::uint8_t* y0, const std::uint8_t* y1, const std::uint8_t* u,
                              const std::uint8_t* v, std::uint8_t* outY0, std::uint8_t* outY1,
                              std::uint8_t* outU, std::uint8_t* outV, int width);
void I420RgbRoundTripPairAvx512(const std::uint8_t* y0, const std::uint8_t* y1,
                                const std::uint8_t* u, const std::uint8_t* v, std::uint8_t* outY0,
                                std::uint8_t* outY1, std::uint8_t* outU, std::uint8_t* outV,
                                int width);
void I420ToRgb32RowSse2(const std::uint8_t* y, const std::uint8_t* u, const std::uint8_t* v,
                        std::uint8_t* rgb32, int width);
void I420ToRgb32GatherSse2(const std::uint8_t* y, const std::uint8_t* u, const std::uint8_t* v,
                           const int* columns, std::uint8_t* rgb32, int count);
void I420ToRgb32SampleSse2(const std::uint8_t* y, const std::uint8_t* u, const std::uint8_t* v,
                           const SamplingPlan& plan, std::uint8_t* rgb32);
void I420ToRgb32SampleSsse3(const std::uint8_t* y, const std::uint8_t* u, const std::uint8_t* v,
                            const SamplingPlan& plan, std::uint8_t* rgb32);
void I420ToRgb32RowAvx2(const std::uint8_t* y, const std::uint8_t* u, const std::uint8_t* v,
                        std::uint8_t* rgb32, int width);
void I420ToRgb32GatherAvx2(const std::uint8_t* y, const std::uint8_t* u, const std::uint8_t* v,
                           const int* columns, std::uint8_t* rgb32, int count);
void I420ToRgb32SampleAvx2(const std::uint8_t* y, const std::uint8_t* u, const std::uint8_t* v,
                           const SamplingPlan& plan, std::uint8_t* rgb32);

// Scalar reference rows, exposed for the SIMD tails.
void I420ToRgbRowScalar(const std::uint8_t* y, const std::uint8_t* u, const std::uint8_t* v,
                        std::uint8_t* bgr, int width);
void I420ToYuy2RowScalar(const std::uint8_t* y, const std::uint8_t* u, const std::uint8_t* v,
                         std::uint8_t* yuy2, int width);
void I420ToYuy2PairScalar(const std::uint8_t* y0, const std::uint8_t* y1, const std::uint8_t* u,
                          const std::uint8_t* v, std::uint8_t* yuy2Row0, std::uint8_t* yuy2Row1,
                          int width);
void Yuy2ToI420RowScalar(const std::uint8_t* yuy2, std::uint8_t* y, std::uint8_t* u,
                         std::uint8_t* v, int width);
void I420RgbRoundTripPairScalar(const std::uint8_t* y0, const std::uint8_t* y1,
                                const std::uint8_t* u, const std::uint8_t* v, std::uint8_t* outY0,
                                std::uint8_t* outY1, std::uint8_t* outU, std::uint8_t* outV,
                                int width);
void I420ToRgb32RowScalar(const std::uint8_t* y, const std::uint8_t* u, const std::uint8_t* v,
                          std::uint8_t* rgb32, int width);
void I420ToRgb32GatherScalar(const std::uint8_t* y, const std::uint8_t* u, const std::uint8_t* v,
                             const int* columns, std::uint8_t* rgb32, int count);
void I420ToRgb32SampleScalar(const std::uint8_t* y, const std::uint8_t* u, const std::uint8_t* v,
                             const SamplingPlan& plan, std::uint8_t* rgb32);

}  // namespace tarnwell::media::colour
