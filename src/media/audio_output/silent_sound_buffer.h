#pragma once
// A sound buffer without a device: nothing is heard, but the play position advances at the
// format's byte rate while playing, so the output keeps draining its queue and the audio clock
// keeps moving on a machine without sound.
//
// Threads: any; every call locks. Ownership: plain values only.

#include <chrono>
#include <mutex>

#include "media/audio_output/sound_device.h"

namespace tarnwell::media {

class SilentSoundBuffer final : public SoundBuffer {
  public:
    explicit SilentSoundBuffer(const SoundBufferDesc& desc);

    SoundResult GetCurrentPosition(std::uint32_t& play) override;
    SoundResult SetCurrentPosition(std::uint32_t play) override;
    SoundResult Write(std::uint32_t, const std::uint8_t*, std::uint32_t) override {
        return SoundResult::kOk;
    }
    SoundResult Fill(std::uint32_t, std::uint8_t, std::uint32_t) override {
        return SoundResult::kOk;
    }
    SoundResult Play() override;
    SoundResult Stop() override;
    SoundResult Restore() override { return SoundResult::kOk; }
    SoundResult SetVolume(std::int32_t) override { return SoundResult::kOk; }

  private:
    using Clock = std::chrono::steady_clock;
    std::uint32_t PositionLocked() const;

    std::mutex m_lock;
    std::uint32_t m_size;
    std::uint32_t m_bytesPerSecond;
    std::uint32_t m_blockAlign;
    std::uint32_t m_playAtStart = 0;
    Clock::time_point m_started;
    bool m_playing = false;
};

}  // namespace tarnwell::media
