#include "media/audio_output/channel_audio_player.h"

#include <algorithm>

#include "platform/debug_log.h"
#include "ssf/format/stream_types.h"

namespace tarnwell {

Cst_mm_aud_plr::Cst_mm_aud_plr(const ClockSyncRecord* clockSync, ISoundSystem* system)
    : m_output(clockSync, system) {}

Cst_mm_aud_plr::~Cst_mm_aud_plr() {
    std::lock_guard lock(m_openCloseLock);
    m_output.Close();
    m_pDecoder.reset();
    m_pPcm.reset();
}

int Cst_mm_aud_plr::Open(const Guid& guid, std::uint32_t samplesPerSecond, std::uint32_t channels) {
    if (IsOpen()) return 1;
    if ((samplesPerSecond & 0xFFFF) == 0) return 0;
    if (channels == 0 || channels > 0xFFFF) return 0;
    std::lock_guard lock(m_openCloseLock);

    Guid lookup = guid;
    if (guid == kGuidG723WithHeader) {
        lookup = kGuidG723;
        m_nMode = kModeFrameHeader;
    } else {
        m_nMode = kModeNormal;
    }
    m_nCodecId = AudioCodecFromGuid(lookup);
    m_pDecoder.reset();
    m_pDecoder.reset(CreateAudDecoder(m_nCodecId));
    if (m_pDecoder) {
        m_param = St_aud_dec_param{m_nCodecId, kAudDecode};
        if (m_pDecoder->Open(m_nCodecId, m_param) != 1) return 0;
    }
    // Without a decoder (an unknown format) the player opens and stays silent.

    m_guid = guid;
    m_nSamplesPerSecond = samplesPerSecond;
    m_nChannels = channels;
    m_nCapacity = samplesPerSecond * channels * 2;
    m_bStopped = 0;

    if (m_output.Create(samplesPerSecond, static_cast<std::uint16_t>(channels), 16,
                        kOutputBuffer_ms, true) != Cmf_mm_dxsnd::kCreateOk) {
        return 0;
    }
    // The decoders write up to the capacity they are given, which is a second of PCM; the work
    // buffer holds at least that much so a fast stream cannot overrun it.
    m_nPcmBytes = std::max(kWorkBufferBytes, m_nCapacity);
    m_pPcm = std::make_unique<std::uint8_t[]>(m_nPcmBytes);
    return 1;
}

void Cst_mm_aud_plr::Feed(std::uint8_t* block, const std::uint8_t* frame, std::int32_t length,
                          std::uint32_t time_ms) {
    // Owns the block from here on, whatever happens below.
    std::unique_ptr<std::uint8_t[]> owned(block);
    if (!m_pDecoder || !m_pPcm || frame == nullptr) return;
    const std::uint8_t* input = frame;
    std::int32_t inputLength = length;
    if (m_nMode == kModeFrameHeader) {
        input += 4;
        inputLength -= 4;
    }
    if (inputLength <= 0) return;
    try {
        St_aud_dec_frame decode;
        decode.input = input;
        decode.inputLength = static_cast<std::uint32_t>(inputLength);
        decode.output = m_pPcm.get();
        decode.outputLength = m_nCapacity;
        if (m_pDecoder->Decode(decode) == 1) {
            const std::uint32_t produced = std::min(decode.outputLength, m_nPcmBytes);
            DebugLog(" Audio Decode Size = %d, time = %d \n", static_cast<int>(produced),
                     static_cast<int>(time_ms));
            m_output.Enqueue(m_pPcm.get(), produced, time_ms);
        }
    } catch (...) {
        DebugLog(" Audio Decode exception >>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>> ");
    }
}

int Cst_mm_aud_plr::Start() {
    m_bStopped = 0;
    return m_output.Start();
}

void Cst_mm_aud_plr::Stop() {
    if (IsOpen() && !m_bStopped) {
        m_output.Stop();
        m_bStopped = 1;
    }
}

int Cst_mm_aud_plr::Resume() {
    if (!IsOpen() || !m_bStopped) return 0;
    const int started = m_output.Restart();
    m_bStopped = 0;
    return started;
}

void Cst_mm_aud_plr::SetVolume(std::int32_t volume) {
    std::lock_guard lock(m_volumeLock);
    if (volume == -1) {
        m_output.SetVolumeNow(Cmf_mm_dxsnd::kSilentVolume);
        return;
    }
    m_nVolume = volume;
    m_output.SetVolumeNow(volume);
}

void Cst_mm_aud_plr::Mute() {
    std::lock_guard lock(m_volumeLock);
    m_output.Mute();
    m_bAudible = 0;
}

void Cst_mm_aud_plr::Unmute() {
    if (m_nVolume != 0) return;
    std::lock_guard lock(m_volumeLock);
    m_output.Unmute();
    m_bAudible = 1;
}

void Cst_mm_aud_plr::Close() {
    std::lock_guard lock(m_openCloseLock);
    m_bStopped = 0;
    m_output.Close();
    m_pPcm.reset();
    m_nPcmBytes = 0;
}

bool Cst_mm_aud_plr::IsOpenFor(const Guid& guid) const {
    return IsOpen() && m_guid == guid;
}

bool Cst_mm_aud_plr::IsOpen() const {
    return m_output.State() != Cmf_mm_dxsnd::kNoDevice;
}

void Cst_mm_aud_plr::StopAndClear() {
    Stop();
    m_output.ClearQueue();
}

}  // namespace tarnwell
