#pragma once
// Large heap blocks (decoded pictures and frame buffers of D1 and above, half a megabyte each)
// are taken straight from the system and given back when freed. Left alone, glibc raises its
// mapping threshold at the first such free and from then on serves them from the threads'
// arenas, where hours of 16 channels opening, seeking and closing leave the resident size
// creeping up although nothing leaks.
//
// Threads: call once at the start of main, before any other thread runs. Ownership: none.

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace tarnwell::app {

inline void GiveLargeBlocksBackToTheSystem() {
#if defined(__GLIBC__)
    constexpr int kLargeBlock_bytes = 256 * 1024;
    mallopt(M_MMAP_THRESHOLD, kLargeBlock_bytes);
#endif
}

}  // namespace tarnwell::app
