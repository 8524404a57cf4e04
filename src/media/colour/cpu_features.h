#pragma once
// The processor's feature flags, asked once per process.
//
// Threads: the first call of Current() asks the processor (under a once-flag); every later call
// from any thread sees the same process-wide values.

namespace tarnwell::media {

struct CpuFeatures {
    bool mmx = false;          // leaf 1 EDX bit 23: selects the fast colour conversion path
    bool sse = false;          // leaf 1 EDX bit 25
    bool sse2 = false;         // leaf 1 EDX bit 26
    bool amd3dNow = false;     // leaf 0x80000001 EDX bit 31
    bool amd3dNowExt = false;  // leaf 0x80000001 EDX bit 30
    bool mmxExt = false;       // leaf 0x80000001 EDX bit 22, or SSE

    // The process-wide flags, read from the processor on the first call.
    static const CpuFeatures& Current();
};

}  // namespace tarnwell::media
