/*
 * Turns timer callbacks into whole 25 ms periods and applies them to the global clock and the
 * sites of the current mode. OnTimer measures the elapsed time and passes a period count to Tick,
 * which moves the global time first, then the channel clocks, then the audio. Mode, speed and
 * direction arrive through atomics, so a setter takes effect without locking the tick.
 */
#include "playback/heartbeat.h"

#include "playback/channel_site.h"
#include "playback/speed.h"

namespace tarnwell::playback {

Heartbeat::Heartbeat(GlobalClock& clock, std::vector<ChannelSite*> multiSites,
                     ChannelSite* singleSite)
    : m_clock(clock), m_multiSites(std::move(multiSites)), m_singleSite(singleSite) {}

Heartbeat::~Heartbeat() {
    // The timer must be silent before the members that OnTimer uses are destroyed.
    Stop();
}

bool Heartbeat::Start() {
    // The first tick then begins a new schedule, so time spent stopped is not counted as lateness.
    m_started = false;
    return PrecisionTimer::Start(kHeartbeatPeriod_ms) == 1;
}

std::array<std::uint64_t, Heartbeat::kLatenessBuckets> Heartbeat::LatenessHistogram() const {
    std::array<std::uint64_t, kLatenessBuckets> out{};
    for (int i = 0; i < kLatenessBuckets; ++i) out[i] = m_lateness[i].load();
    return out;
}

void Heartbeat::OnTimer() {
    using namespace std::chrono;
    const auto now = steady_clock::now();
    const auto period = milliseconds(kHeartbeatPeriod_ms);
    int periods = 1;
    if (!m_started) {
        m_started = true;
        m_last = now;
    } else {
        const auto due = m_last + period;
        const auto late = duration_cast<microseconds>(now - due).count();
        const std::int64_t lateness = late > 0 ? late : 0;
        std::int64_t max = m_maxLateness_us;
        while (lateness > max && !m_maxLateness_us.compare_exchange_weak(max, lateness)) {
        }
        const auto bucket = std::min<std::int64_t>(lateness / 500, kLatenessBuckets - 1);
        ++m_lateness[static_cast<std::size_t>(bucket)];
        // A tick 60 ms after m_last gives 2 periods; m_last moves on by 50 ms, and the remaining
        // 10 ms count towards the next tick.
        periods = static_cast<int>((now - m_last) / period);
        // An early tick still counts as one period, and m_last then moves ahead of now to balance
        // it.
        if (periods < 1) periods = 1;
        if (periods > kMaxCatchUpPeriods) {
            // A long stall: catch up a bounded amount and start the schedule afresh.
            periods = kMaxCatchUpPeriods;
            m_last = now;
        } else {
            m_last += periods * period;
        }
    }
    ++m_ticks;
    Tick(periods);
}

bool Heartbeat::AnyChannelPlays() const {
    if (!m_multi) return m_singleSite != nullptr && m_singleSite->Alive();
    for (ChannelSite* site : m_multiSites) {
        if (!site->Alive()) continue;
        // Pictures still buffered keep the time moving even after the file has ended.
        if (site->BufferedFrames() > 0) return true;
        if (!site->EndOfFile() && !site->FirstOfFile()) return true;
    }
    return false;
}

void Heartbeat::Tick(int periods) {
    m_tickSequence.fetch_add(1, std::memory_order_acq_rel);
    const auto state = static_cast<PlayState>(m_playState.load());
    if (state != PlayState::kStopped && AnyChannelPlays()) {
        int advance = periods;
        // Only the global time loses a period; the channel clocks below still step the full count.
        if (m_skipOnce.exchange(false)) --advance;
        if (advance > 0) {
            const std::uint32_t rate = RateEighths(SpeedCodeOfPosition(m_speedPosition));
            // 25 ms is 80 fine units; at a rate of r eighths that is 10 r.
            const std::uint32_t fine = static_cast<std::uint32_t>(advance) * 10 * rate;
            m_clock.Advance(fine, state == PlayState::kForward);
            m_advancedFine += fine;
        }
    }
    if (state != PlayState::kStopped && periods > 0) {
        if (m_multi) {
            for (ChannelSite* site : m_multiSites) site->StepClock(periods);
        } else if (m_singleSite != nullptr) {
            m_singleSite->StepClock(periods);
        }
    }
    if (m_multi) {
        for (ChannelSite* site : m_multiSites) site->PumpAudio();
    } else if (m_singleSite != nullptr) {
        m_singleSite->PumpAudio();
    }
    m_tickSequence.fetch_add(1, std::memory_order_release);
}

}  // namespace tarnwell::playback
