/*
 * Moves the packed time with a lock-free retry loop, so each step builds on the latest stored
 * value.
 */
#include "playback/global_clock.h"

namespace tarnwell::playback {

void GlobalClock::Advance(std::uint32_t fine, bool forward) {
    std::uint64_t old = m_packed.load(std::memory_order_acquire);
    for (;;) {
        Time t = Unpack(old);
        std::int64_t total =
            static_cast<std::int64_t>(t.fine) + (forward ? fine : -static_cast<std::int64_t>(fine));
        // Rounds down, so the fraction stays within 0..3199 when going back: 10 - 80 = -70 gives
        // carry -1 and fraction 3130.
        std::int64_t carry =
            total >= 0 ? total / kFinePerSecond : -((-total + kFinePerSecond - 1) / kFinePerSecond);
        total -= carry * kFinePerSecond;
        t.second += carry;
        t.fine = static_cast<std::uint32_t>(total);
        if (m_packed.compare_exchange_weak(old, Pack(t), std::memory_order_acq_rel)) return;
    }
}

}  // namespace tarnwell::playback
