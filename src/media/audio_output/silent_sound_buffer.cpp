#include "media/audio_output/silent_sound_buffer.h"

#include <algorithm>

namespace tarnwell {

SilentSoundBuffer::SilentSoundBuffer(const SoundBufferDesc& desc)
    : m_nSize(desc.dwBufferBytes),
      m_nBytesPerSecond(desc.lpwfxFormat != nullptr ? desc.lpwfxFormat->nAvgBytesPerSec : 0),
      m_nBlockAlign(desc.lpwfxFormat != nullptr
                        ? std::max<std::uint32_t>(desc.lpwfxFormat->nBlockAlign, 1)
                        : 1) {}

std::uint32_t SilentSoundBuffer::PositionLocked() const {
    if (!m_bPlaying || m_nSize == 0) return m_nPlayAtStart;
    const auto elapsed_us =
        std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - m_started).count();
    std::uint64_t bytes = static_cast<std::uint64_t>(elapsed_us) * m_nBytesPerSecond / 1000000;
    bytes -= bytes % m_nBlockAlign;
    return static_cast<std::uint32_t>((m_nPlayAtStart + bytes) % m_nSize);
}

SoundResult SilentSoundBuffer::GetCurrentPosition(std::uint32_t& play) {
    std::lock_guard lock(m_lock);
    play = PositionLocked();
    return SoundResult::kOk;
}

SoundResult SilentSoundBuffer::SetCurrentPosition(std::uint32_t play) {
    std::lock_guard lock(m_lock);
    m_nPlayAtStart = m_nSize == 0 ? 0 : play % m_nSize;
    m_started = Clock::now();
    return SoundResult::kOk;
}

SoundResult SilentSoundBuffer::Play() {
    std::lock_guard lock(m_lock);
    if (!m_bPlaying) {
        m_bPlaying = true;
        m_started = Clock::now();
    }
    return SoundResult::kOk;
}

SoundResult SilentSoundBuffer::Stop() {
    std::lock_guard lock(m_lock);
    m_nPlayAtStart = PositionLocked();
    m_bPlaying = false;
    return SoundResult::kOk;
}

}  // namespace tarnwell
