/*
 * Stands in for the sound system, its device and its buffer, all three working on one
 * FakeSoundState. The system owns that state and the other two hold references, so it must outlive
 * them. A test sets the answers there, lets the output create a device and then a buffer, and
 * reads back what was done. The ring belongs to the state rather than the buffer, so its bytes can
 * still be read after the buffer is gone.
 */
#pragma once
// A sound system whose buffer keeps its bytes in a SoundRing and whose play position moves only
// when a test moves it, so the output's pump can be driven step by step.

#include <cstdint>
#include <memory>
#include <vector>

#include "media/audio_output/sound_device.h"
#include "media/audio_output/sound_ring.h"

namespace tarnwell::test {

struct FakeSoundState {
    // What the next calls answer.
    media::SoundResult deviceResult = media::SoundResult::kOk;
    // Read at each CreateBuffer call, so a test may change it between two calls.
    media::SoundResult bufferResult = media::SoundResult::kOk;
    std::vector<media::SoundResult> playResults;  // consumed first to last; then kOk
    media::SoundResult restoreResult = media::SoundResult::kOk;
    bool positionFails = false;

    // What the output did.
    std::unique_ptr<media::SoundRing> ring;
    media::SoundBufferDesc desc;
    bool playing = false;
    int plays = 0;
    int restores = 0;
    std::int32_t volume = 1;  // 1: never set
    // Describes the latest buffer: creation clears it and the buffer's destructor sets it.
    bool released = false;
};

class FakeSoundBuffer final : public media::SoundBuffer {
  public:
    explicit FakeSoundBuffer(FakeSoundState& state) : m_state(state) {}
    ~FakeSoundBuffer() override { m_state.released = true; }

    media::SoundResult GetCurrentPosition(std::uint32_t& play) override {
        // On failure the caller's variable is left as it was.
        if (m_state.positionFails) return media::SoundResult::kFailed;
        play = m_state.ring->PlayPosition();
        return media::SoundResult::kOk;
    }
    media::SoundResult SetCurrentPosition(std::uint32_t play) override {
        m_state.ring->SetPlayPosition(play);
        return media::SoundResult::kOk;
    }
    media::SoundResult Write(std::uint32_t offset, const std::uint8_t* bytes,
                             std::uint32_t length) override {
        m_state.ring->Write(offset, bytes, length);
        return media::SoundResult::kOk;
    }
    media::SoundResult Fill(std::uint32_t offset, std::uint8_t value,
                            std::uint32_t length) override {
        m_state.ring->Fill(offset, value, length);
        return media::SoundResult::kOk;
    }
    media::SoundResult Play() override {
        // Counts failed attempts too. With playResults holding one failure, the first call returns
        // it and leaves playing alone; the second returns kOk and sets playing, and plays is then
        // 2.
        ++m_state.plays;
        media::SoundResult r = media::SoundResult::kOk;
        if (!m_state.playResults.empty()) {
            r = m_state.playResults.front();
            m_state.playResults.erase(m_state.playResults.begin());
        }
        if (r == media::SoundResult::kOk) m_state.playing = true;
        return r;
    }
    media::SoundResult Stop() override {
        m_state.playing = false;
        return media::SoundResult::kOk;
    }
    media::SoundResult Restore() override {
        // Counted whatever the answer is; neither the ring's bytes nor the playing flag change.
        ++m_state.restores;
        return m_state.restoreResult;
    }
    media::SoundResult SetVolume(std::int32_t volume) override {
        m_state.volume = volume;
        return media::SoundResult::kOk;
    }

  private:
    FakeSoundState& m_state;
};

class FakeSoundDevice final : public media::SoundDevice {
  public:
    explicit FakeSoundDevice(FakeSoundState& state) : m_state(state) {}
    media::SoundResult CreateBuffer(const media::SoundBufferDesc& desc,
                                    std::unique_ptr<media::SoundBuffer>& buffer) override {
        // A refusal returns before anything is recorded, so the ring and desc of an earlier buffer
        // stay in place.
        if (m_state.bufferResult != media::SoundResult::kOk) return m_state.bufferResult;
        m_state.desc = desc;
        // Replaces any earlier ring, which ends pointers a test took from it.
        m_state.ring =
            std::make_unique<media::SoundRing>(desc.bufferBytes, desc.format->bitsPerSample);
        // Not silence, so that the test sees what the output fills in.
        m_state.ring->Fill(0, 0x5A, desc.bufferBytes);
        m_state.released = false;
        buffer = std::make_unique<FakeSoundBuffer>(m_state);
        return media::SoundResult::kOk;
    }

  private:
    FakeSoundState& m_state;
};

class FakeSoundSystem final : public media::SoundSystem {
  public:
    media::SoundResult CreateDevice(std::unique_ptr<media::SoundDevice>& device) override {
        // A refusal leaves the caller's device pointer untouched.
        if (state.deviceResult != media::SoundResult::kOk) return state.deviceResult;
        device = std::make_unique<FakeSoundDevice>(state);
        return media::SoundResult::kOk;
    }
    FakeSoundState state;
};

}  // namespace tarnwell::test
