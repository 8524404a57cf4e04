#pragma once
// GlobalClock: the one time line all channels follow. A recording second and a sub-second
// counter, packed in one 64-bit atomic so a reader never sees the second of one moment with the
// fraction of another. The fraction counts 1/3200 s ("fine units"): every speed's step per 25 ms
// tick is a whole number of them (10 at 1/8x, 640 at 8x), so no fraction is ever dropped. The
// view's 400-per-second counter is fine / 8.
//
// Threads: any thread reads; the heartbeat advances it, the GUI thread sets it (commands,
// re-anchoring). A Set racing an Advance wins or loses as a whole. Ownership: a plain value.

#include <atomic>
#include <cstdint>

namespace tarnwell::playback {

class GlobalClock {
  public:
    static constexpr std::uint32_t kFinePerSecond = 3200;
    static constexpr std::uint32_t kFinePerUnit = 8;  // one unit of the 400-per-second counter

    struct Time {
        std::int64_t second = 0;  // recording second (see ssf/format/recording_time.h)
        std::uint32_t fine = 0;   // 0 .. kFinePerSecond - 1
        std::uint32_t Units() const { return fine / kFinePerUnit; }
        // Milliseconds past `origin_s`; negative before it.
        std::int64_t MillisecondsSince(std::int64_t origin_s) const {
            return (second - origin_s) * 1000 + fine * 1000 / kFinePerSecond;
        }
    };

    Time Now() const { return Unpack(m_packed.load(std::memory_order_acquire)); }
    std::int64_t Second() const { return Now().second; }

    // A new second, with the fraction cleared.
    void SetSecond(std::int64_t second) { Set({second, 0}); }
    void Set(Time t) { m_packed.store(Pack(t), std::memory_order_release); }

    // Moves forward (or back) by `fine` units; a concurrent Set is never half overwritten.
    void Advance(std::uint32_t fine, bool forward);

  private:
    // Seconds are unsigned 32-bit recording seconds on the wire of the packing (up to 2106); the
    // fraction needs 12 bits.
    static std::uint64_t Pack(Time t) {
        return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(t.second)) << 32) | t.fine;
    }
    static Time Unpack(std::uint64_t v) {
        return {static_cast<std::int64_t>(v >> 32), static_cast<std::uint32_t>(v & 0xFFFFFFFFu)};
    }

    std::atomic<std::uint64_t> m_packed{0};
};

}  // namespace tarnwell::playback
