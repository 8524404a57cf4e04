// A site's sound: when its audio player may play, its volume and mute. GUI thread, except
// PumpAudio (heartbeat) and the readers AudioPlaying and AudioHeard_ms (any thread).

#include "playback/channel_site.h"
#include "playback/speed.h"

namespace tarnwell::playback {

void ChannelSite::SetVolume(int position) {
    if (!m_audio) return;
    if (position == -1) {
        m_muted = true;
        if (m_audioActive) {
            m_audio->SetVolume(-1);
            m_audio->Stop();
        }
        m_volume = -1;
        return;
    }
    // Sound only at normal speed: the other speeds keep the channel as it is.
    if (m_speedCode != kNormalSpeedCode) return;
    m_muted = false;
    if (!m_hooks.disableAudio) {
        if (m_audioActive) {
            m_audio->SetVolume(position - 10000);
            if (m_audio->IsStopped() && m_timing.command == kPlayForward && !m_paused &&
                !m_audioHeld) {
                m_audio->Resume();
            }
        }
        m_volume = position;
    }
}

int ChannelSite::GetVolume() const {
    return m_audio ? m_audio->Volume() + 10000 : 0;
}

void ChannelSite::HoldAudio() {
    if (m_audioActive) m_audio->Stop();
    m_audioHeld = true;
    FlushAudio();
}

void ChannelSite::FlushAudio() {
    if (m_audio) m_audio->Output().ClearQueue();
}

void ChannelSite::TryStartAudio() {
    if (m_hooks.disableAudio || !m_audio || !m_audio->IsOpen()) return;
    const bool allowed = m_speedCode == kNormalSpeedCode && m_timing.command == kPlayForward &&
                         !m_paused && !m_audioHeld;
    if (!m_audioActive) {
        if (!allowed) return;
        if (m_audio->Start() != 1) return;
        m_audioActive = true;
        m_audio->SetVolume(m_muted || m_volume < 0 ? -1 : m_volume - 10000);
        if (m_muted) m_audio->Stop();
        return;
    }
    if (allowed && !m_muted && m_audio->IsStopped()) m_audio->Resume();
    if ((!allowed || m_muted) && !m_audio->IsStopped()) m_audio->Stop();
}

bool ChannelSite::AudioPlaying() const {
    return m_alive && m_audioActive && m_audio && !m_audio->IsStopped();
}

std::uint32_t ChannelSite::AudioHeard_ms() const {
    return m_audio ? m_audio->Output().LastTimeStamp() : 0;
}

void ChannelSite::PumpAudio() {
    if (m_alive && m_audioActive && m_audio && !m_audio->IsStopped()) m_audio->Pump();
}

}  // namespace tarnwell::playback
