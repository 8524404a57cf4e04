// The channel clock: the heartbeat's step at the site's speed and the resynchronisation with
// the global time. Heartbeat thread (WaitingForData: any thread).

#include <algorithm>

#include "playback/channel_site.h"
#include "playback/site_internal.h"
#include "playback/speed.h"

namespace tarnwell::playback {

using namespace site_detail;

void ChannelSite::StepClock(int periods) {
    if (!m_alive || m_paused || periods <= 0) return;
    const int command = m_timing.command;
    const bool forward = command == kPlayForward || command == kPlayFastForward;
    const bool backward = command == kPlayBackward;
    if (forward || backward) {
        // 25 ms at the site's rate, in eighths of a millisecond, fractions carried.
        const std::uint32_t eighths = m_clockFractionEighths + static_cast<std::uint32_t>(periods) *
                                                                   kHeartbeatPeriod_ms *
                                                                   RateEighths(m_speedCode);
        const std::uint32_t step = eighths / 8;
        m_clockFractionEighths = eighths % 8;
        if (forward) {
            m_timing.clock_ms.fetch_add(step);
        } else {
            // Backward play stops at the file's start; a clock the time line put before it stays.
            std::int64_t old = m_timing.clock_ms.load();
            while (!m_timing.clock_ms.compare_exchange_weak(
                old, old > step ? old - step : std::min<std::int64_t>(old, 0))) {
            }
        }
    }
    const GlobalClock::Time g = m_global != nullptr ? m_global->Now() : GlobalClock::Time{};
    // A time line never set (second 0) is no time line: the channel keeps its own clock.
    if (m_global != nullptr && !m_resyncSuspended && m_startSecond != 0 && g.second != 0) {
        // Before the file's start too: a channel whose data begins later (the next file after a
        // gap) waits for the time line there, instead of starting its file at once and running
        // ahead by the resynchronisation threshold for the rest of it.
        const std::int64_t target = g.MillisecondsSince(m_startSecond);
        std::int64_t old = m_timing.clock_ms.load();
        const std::int64_t drift = target - old;
        if (drift > kResyncThreshold_ms || drift < -kResyncThreshold_ms) {
            if (m_timing.clock_ms.compare_exchange_strong(old, target)) ++m_resyncs;
        }
    }
    m_timing.clockMoved.Announce(m_timing.clock_ms.load());
}

bool ChannelSite::DrewDuePicture() const {
    if (!m_alive || m_display == nullptr || !m_display->IsDecoding()) return true;
    // Nothing of the current position taken yet: nothing is on its way.
    if (m_lastFrameGeneration.load() != m_generation.load()) return true;
    const std::int64_t inHand = m_lastFrameTime;
    const std::int64_t clock = m_timing.clock_ms;
    const int command = m_timing.command;
    const bool forward = command != kPlayBackward && command != kStepBackward;
    const bool due = (forward ? clock - inHand : inHand - clock) >= -kDueEarly_ms;
    return !due || m_display->ShownPicture_ms() == inHand;
}

bool ChannelSite::WaitingForData() const {
    if (!m_alive || m_global == nullptr || m_startSecond == 0) return false;
    const GlobalClock::Time g = m_global->Now();
    if (g.second == 0) return false;  // no time line yet
    const std::int64_t target = g.MillisecondsSince(m_startSecond);
    const std::int64_t picture = m_lastFrameTime;
    const int command = m_timing.command;
    const bool forward = command != kPlayBackward && command != kStepBackward;
    const std::int64_t ahead = forward ? picture - target : target - picture;
    return ahead > kNoDataGap_ms;
}

}  // namespace tarnwell::playback
