/*
 * Works out a play position from the steady clock: a base offset plus the bytes that would have
 * played since m_started, wrapped at the buffer size. SetCurrentPosition and Stop move the base,
 * Play starts the clock, and one mutex covers them all.
 */
#include "media/audio_output/silent_sound_buffer.h"

#include <algorithm>

namespace tarnwell::media {

// A block size of at least 1 keeps the modulo in PositionLocked from dividing by zero.
SilentSoundBuffer::SilentSoundBuffer(const SoundBufferDesc& desc)
    : m_size(desc.bufferBytes),
      m_bytesPerSecond(desc.format != nullptr ? desc.format->bytesPerSecond : 0),
      m_blockAlign(desc.format != nullptr ? std::max<std::uint32_t>(desc.format->blockAlign, 1)
                                          : 1) {}

std::uint32_t SilentSoundBuffer::PositionLocked() const {
    if (!m_playing || m_size == 0) return m_playAtStart;
    const auto elapsed_us =
        std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - m_started).count();
    std::uint64_t bytes = static_cast<std::uint64_t>(elapsed_us) * m_bytesPerSecond / 1000000;
    // Count whole blocks only: at 176400 bytes per second with 4-byte blocks, 10010 microseconds
    // give 1765 bytes, cut to 1764.
    bytes -= bytes % m_blockAlign;
    return static_cast<std::uint32_t>((m_playAtStart + bytes) % m_size);
}

SoundResult SilentSoundBuffer::GetCurrentPosition(std::uint32_t& play) {
    std::lock_guard lock(m_lock);
    play = PositionLocked();
    return SoundResult::kOk;
}

SoundResult SilentSoundBuffer::SetCurrentPosition(std::uint32_t play) {
    std::lock_guard lock(m_lock);
    m_playAtStart = m_size == 0 ? 0 : play % m_size;
    m_started = Clock::now();
    return SoundResult::kOk;
}

SoundResult SilentSoundBuffer::Play() {
    std::lock_guard lock(m_lock);
    // A repeated Play must not restart the clock, or the progress since m_started would be lost.
    if (!m_playing) {
        m_playing = true;
        m_started = Clock::now();
    }
    return SoundResult::kOk;
}

SoundResult SilentSoundBuffer::Stop() {
    std::lock_guard lock(m_lock);
    // Take the position while m_playing is still set; afterwards PositionLocked would return the
    // old base.
    m_playAtStart = PositionLocked();
    m_playing = false;
    return SoundResult::kOk;
}

}  // namespace tarnwell::media
