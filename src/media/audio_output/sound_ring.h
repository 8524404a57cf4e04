#pragma once
// SoundRing: the memory of a looping sound buffer and its play position, without a device.
// The SDL buffer renders from it in the device callback; tests drive one by hand.
//
// Threads: none of its own; the owner locks around every call.
// Ownership: owns its bytes.

#include <cstdint>
#include <vector>

#include "media/audio_output/sound_device.h"

namespace tarnwell::media {

class SoundRing {
  public:
    SoundRing(std::uint32_t size_bytes, std::uint16_t bitsPerSample);

    std::uint32_t Size() const { return static_cast<std::uint32_t>(m_bytes.size()); }
    std::uint32_t PlayPosition() const { return m_play; }
    void SetPlayPosition(std::uint32_t play) { m_play = Size() == 0 ? 0 : play % Size(); }

    void Write(std::uint32_t offset, const std::uint8_t* bytes, std::uint32_t length);
    void Fill(std::uint32_t offset, std::uint8_t value, std::uint32_t length);
    void SetVolume(std::int32_t volume);

    // Copies `length` bytes from the play position into `out` with the volume's gain applied and
    // advances the play position.
    void Render(std::uint8_t* out, std::uint32_t length);

    const std::vector<std::uint8_t>& Bytes() const { return m_bytes; }

  private:
    std::vector<std::uint8_t> m_bytes;
    std::uint16_t m_bits;
    std::uint32_t m_play = 0;
    std::int32_t m_volume = 0;
    double m_gain = 1.0;
};

}  // namespace tarnwell::media
