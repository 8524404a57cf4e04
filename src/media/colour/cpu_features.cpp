/*
 * Reads the processor's feature bits through CPUID into one process-wide record. The once-flag
 * makes concurrent first callers wait until Detect has finished, so none of them sees half-filled
 * flags. On other architectures every flag stays false.
 */
#include "media/colour/cpu_features.h"

#include <mutex>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace tarnwell::media {
namespace {

CpuFeatures g_flags;
std::once_flag g_detected;

void Detect() {
#if defined(__x86_64__) || defined(__i386__)
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    // __get_cpuid refuses leaves above the maximum the processor reports.
    if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) != 0) {
        g_flags.mmx = (edx >> 23) & 1;
        g_flags.sse = (edx >> 25) & 1;
        g_flags.sse2 = (edx >> 26) & 1;
    }
    if (__get_cpuid(0x80000001u, &eax, &ebx, &ecx, &edx) != 0) {
        g_flags.amd3dNow = (edx >> 31) & 1;
        g_flags.amd3dNowExt = (edx >> 30) & 1;
        // Needs the leaf 1 query to have run first, since it falls back on g_flags.sse.
        g_flags.mmxExt = ((edx >> 22) & 1) || g_flags.sse;
    }
#endif
}

}  // namespace

const CpuFeatures& CpuFeatures::Current() {
    std::call_once(g_detected, Detect);
    return g_flags;
}

}  // namespace tarnwell::media
