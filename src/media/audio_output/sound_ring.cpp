/*
 * Holds looping audio bytes and plays them back through a volume gain. Write and Fill place data
 * at any offset without touching the play position, while Render copies from that position,
 * advances it and then scales the copy, so the stored bytes stay at full volume and a volume
 * change affects the next Render.
 */
#include "media/audio_output/sound_ring.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tarnwell::media {

double VolumeGain(std::int32_t volume) {
    // The formula alone would give 0.00001 here; returning 0 makes it true silence. In between,
    // -2000 gives 0.1.
    if (volume <= -10000) return 0.0;
    if (volume >= 0) return 1.0;
    return std::pow(10.0, volume / 2000.0);
}

SoundRing::SoundRing(std::uint32_t size_bytes, std::uint16_t bitsPerSample)
    : m_bytes(size_bytes, bitsPerSample == 8 ? 128 : 0), m_bits(bitsPerSample) {}

void SoundRing::Write(std::uint32_t offset, const std::uint8_t* bytes, std::uint32_t length) {
    const std::uint32_t size = Size();
    if (size == 0 || length == 0) return;
    length = std::min(length, size);
    offset %= size;
    // Split at the ring's end: with size 100, offset 90 and length 30, 10 bytes go to 90 and 20 to
    // the start. Capping length at the size keeps the second part from running past the ring.
    const std::uint32_t first = std::min(length, size - offset);
    std::memcpy(m_bytes.data() + offset, bytes, first);
    std::memcpy(m_bytes.data(), bytes + first, length - first);
}

void SoundRing::Fill(std::uint32_t offset, std::uint8_t value, std::uint32_t length) {
    const std::uint32_t size = Size();
    if (size == 0 || length == 0) return;
    length = std::min(length, size);
    offset %= size;
    const std::uint32_t first = std::min(length, size - offset);
    std::memset(m_bytes.data() + offset, value, first);
    std::memset(m_bytes.data(), value, length - first);
}

void SoundRing::SetVolume(std::int32_t volume) {
    // Positive volumes become 0, the value by which Render recognises that no scaling is needed.
    m_volume = std::clamp(volume, -10000, 0);
    m_gain = VolumeGain(m_volume);
}

void SoundRing::Render(std::uint8_t* out, std::uint32_t length) {
    const std::uint32_t size = Size();
    if (size == 0) return;
    std::uint32_t done = 0;
    while (done < length) {
        // Each pass stops at the ring's end, so a request longer than the ring repeats its
        // contents.
        const std::uint32_t n = std::min(length - done, size - m_play);
        std::memcpy(out + done, m_bytes.data() + m_play, n);
        done += n;
        m_play = (m_play + n) % size;
    }
    if (m_volume == 0) return;  // full volume plays the bytes unchanged
    if (m_bits == 8) {
        for (std::uint32_t i = 0; i < length; ++i) {
            // 8-bit samples are unsigned around 128, so the gain acts on the distance from it: 228
            // at gain 0.1 becomes 138.
            const double v = (out[i] - 128) * m_gain;
            out[i] = static_cast<std::uint8_t>(std::clamp<long>(std::lround(v) + 128, 0, 255));
        }
        return;
    }
    // 16-bit little-endian samples; an odd trailing byte cannot occur with whole blocks.
    for (std::uint32_t i = 0; i + 1 < length; i += 2) {
        // The cast restores the sign: bytes 0x00, 0x80 form 0x8000, which is -32768.
        const auto s = static_cast<std::int16_t>(out[i] | (out[i + 1] << 8));
        const long v = std::clamp<long>(std::lround(s * m_gain), -32768, 32767);
        const auto u = static_cast<std::uint16_t>(static_cast<std::int16_t>(v));
        out[i] = static_cast<std::uint8_t>(u & 0xFF);
        out[i + 1] = static_cast<std::uint8_t>(u >> 8);
    }
}

}  // namespace tarnwell::media
