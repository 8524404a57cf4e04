#pragma once
// Ccm_mm_mmx_detector: the processor's feature flags, asked once per process.
//
// Threads: the first construction asks the processor (under a once-flag); every later
// construction and every read sees the same process-wide values.

namespace tarnwell {

struct CpuFeatureFlags {
    bool mmx = false;          // leaf 1 EDX bit 23: selects the fast colour conversion path
    bool sse = false;          // leaf 1 EDX bit 25
    bool sse2 = false;         // leaf 1 EDX bit 26
    bool amd3dNow = false;     // leaf 0x80000001 EDX bit 31
    bool amd3dNowExt = false;  // leaf 0x80000001 EDX bit 30
    bool mmxExt = false;       // leaf 0x80000001 EDX bit 22, or SSE
};

class Ccm_mm_mmx_detector {
  public:
    Ccm_mm_mmx_detector();
    virtual ~Ccm_mm_mmx_detector();

    // The process-wide flags; all false until the first detector is constructed.
    static const CpuFeatureFlags& Flags();
};

}  // namespace tarnwell
