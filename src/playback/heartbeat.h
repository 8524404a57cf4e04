#pragma once
// Heartbeat: the 25 ms tick of the whole display. Each tick advances the global time by the play
// speed (forward or back), steps the channel clocks of the sites of the current mode and lets
// their audio players move sound to the output. Ticks missed while the machine stalled are
// caught up from the steady clock (capped), so the pictures keep up with real time as the sound
// does.
//
// Threads: the tick runs on the precision timer's service thread and touches no QObject: only
// atomics, the frame lists' counts (under their own locks) and the audio pumps. The setters may
// be called from any thread. Stop the heartbeat (Stop, or destroy it) before the sites go, and
// never while holding a lock of a site.
// Ownership: the sites and the clock are borrowed and must outlive the running heartbeat.

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <vector>

#include "platform/precision_timer.h"
#include "playback/global_clock.h"

namespace tarnwell::playback {

class ChannelSite;

enum class PlayState : int { kStopped = 0, kForward = 1, kBackward = 2 };

class Heartbeat : public platform::PrecisionTimer {
  public:
    static constexpr int kMaxCatchUpPeriods = 8;

    Heartbeat(GlobalClock& clock, std::vector<ChannelSite*> multiSites, ChannelSite* singleSite);
    ~Heartbeat() override;

    // Starts ticking every 25 ms.
    bool Start();

    void SetPlayState(PlayState state) { m_playState = static_cast<int>(state); }
    PlayState GetPlayState() const { return static_cast<PlayState>(m_playState.load()); }
    void SetSpeedPosition(int position) { m_speedPosition = position; }
    int SpeedPosition() const { return m_speedPosition; }
    void SetMultiChannelMode(bool multi) { m_multi = multi; }
    bool MultiChannelMode() const { return m_multi; }
    void SkipOnce() { m_skipOnce = true; }

    // One tick covering `periods` heartbeat periods (the timer calls it; tests may too).
    void Tick(int periods);
    void OnTimer() override;

    // Lateness of the ticks against their schedule, for measurements.
    std::uint64_t TickCount() const { return m_ticks; }
    // Odd while a tick is moving the clocks, even between ticks: a reader that wants the global
    // time and the channel clocks of one same tick reads it before and after and retries while it
    // was odd or changed.
    std::uint64_t TickSequence() const { return m_tickSequence.load(std::memory_order_acquire); }
    // Time the heartbeat itself has moved the global time forward, in 1/3200 s: its own drift
    // against real time, apart from the re-anchoring and the commands that set the time.
    std::uint64_t AdvancedFine() const { return m_advancedFine; }
    std::int64_t MaxLateness_us() const { return m_maxLateness_us; }
    // Histogram of lateness in 0.5 ms buckets (the last bucket holds everything later).
    static constexpr int kLatenessBuckets = 64;
    std::array<std::uint64_t, kLatenessBuckets> LatenessHistogram() const;

  private:
    bool AnyChannelPlays() const;

    GlobalClock& m_clock;
    std::vector<ChannelSite*> m_multiSites;
    ChannelSite* m_singleSite;
    std::atomic<int> m_playState{0};
    std::atomic<int> m_speedPosition{3};
    std::atomic<bool> m_multi{true};
    std::atomic<bool> m_skipOnce{false};
    // Service thread only.
    std::chrono::steady_clock::time_point m_last{};
    bool m_started = false;
    std::atomic<std::uint64_t> m_ticks{0};
    std::atomic<std::uint64_t> m_tickSequence{0};
    std::atomic<std::uint64_t> m_advancedFine{0};
    std::atomic<std::int64_t> m_maxLateness_us{0};
    std::array<std::atomic<std::uint64_t>, kLatenessBuckets> m_lateness{};
};

}  // namespace tarnwell::playback
