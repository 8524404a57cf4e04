// Picks the row kernels for this processor.

#include "media/colour/colour_kernels.h"

namespace tarnwell::media::colour {

#if defined(__x86_64__) || defined(__i386__)

namespace {
// The entries are matched to the RowKernels fields by position. Several fields share one function
// signature, so two swapped entries could still compile and convert to the wrong format.
const RowKernels kSse2 = {"sse2",
                          I420ToRgbRowSse2,
                          I420ToYuy2RowSse2,
                          I420ToYuy2PairSse2,
                          Yuy2ToI420RowSse2,
                          I420RgbRoundTripPairSse2,
                          I420ToRgb32RowSse2,
                          I420ToRgb32GatherSse2,
                          I420ToRgb32SampleSse2};
// Differs from the SSE2 set in its name and last entry only; the shared kernels are fine here
// because a processor with SSSE3 also has SSE2.
const RowKernels kSsse3 = {"ssse3",
                           I420ToRgbRowSse2,
                           I420ToYuy2RowSse2,
                           I420ToYuy2PairSse2,
                           Yuy2ToI420RowSse2,
                           I420RgbRoundTripPairSse2,
                           I420ToRgb32RowSse2,
                           I420ToRgb32GatherSse2,
                           I420ToRgb32SampleSsse3};
const RowKernels kAvx2 = {"avx2",
                          I420ToRgbRowAvx2,
                          I420ToYuy2RowAvx2,
                          I420ToYuy2PairAvx2,
                          Yuy2ToI420RowAvx2,
                          I420RgbRoundTripPairAvx2,
                          I420ToRgb32RowAvx2,
                          I420ToRgb32GatherAvx2,
                          I420ToRgb32SampleAvx2};
// Just the round trip uses AVX-512. The other kernels are the AVX2 ones, which is why
// Avx512Kernels tests for AVX2 as well.
const RowKernels kAvx512 = {"avx512",           I420ToRgbRowAvx2,      I420ToYuy2RowAvx2,
                            I420ToYuy2PairAvx2, Yuy2ToI420RowAvx2,     I420RgbRoundTripPairAvx512,
                            I420ToRgb32RowAvx2, I420ToRgb32GatherAvx2, I420ToRgb32SampleAvx2};
}  // namespace

// The result points to a constant with static lifetime, so callers may keep it and must not free
// it.
const RowKernels* Sse2Kernels() {
    return __builtin_cpu_supports("sse2") ? &kSse2 : nullptr;
}

const RowKernels* Ssse3Kernels() {
    return __builtin_cpu_supports("ssse3") ? &kSsse3 : nullptr;
}

// The compiler's check includes the operating system's consent to save the AVX registers.
const RowKernels* Avx2Kernels() {
    return __builtin_cpu_supports("avx2") ? &kAvx2 : nullptr;
}

// As for AVX2, the check covers the operating system's saving of the AVX-512 state.
const RowKernels* Avx512Kernels() {
    // All three features are required together: a processor with avx512f but without avx512bw gets
    // null here and falls back to the AVX2 set in BestKernels.
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("avx512f") &&
                   __builtin_cpu_supports("avx512bw")
               ? &kAvx512
               : nullptr;
}

#else

// On other processor families each query answers null, which leads BestKernels to the scalar set
// without any conditional code of its own.
const RowKernels* Sse2Kernels() {
    return nullptr;
}
const RowKernels* Ssse3Kernels() {
    return nullptr;
}
const RowKernels* Avx2Kernels() {
    return nullptr;
}
const RowKernels* Avx512Kernels() {
    return nullptr;
}

#endif

const RowKernels& BestKernels() {
    // The choice is made on the first call and kept for the life of the process; C++ makes this
    // initialisation safe when several threads arrive at once. The order of the tests matters,
    // since a processor that passes the first one also passes the AVX2 test and would otherwise
    // stop at the smaller set.
    static const RowKernels* const best = [] {
        if (const RowKernels* k = Avx512Kernels()) return k;
        if (const RowKernels* k = Avx2Kernels()) return k;
        if (const RowKernels* k = Ssse3Kernels()) return k;
        if (const RowKernels* k = Sse2Kernels()) return k;
        return &kScalarKernels;
    }();
    return *best;
}

}  // namespace tarnwell::media::colour
