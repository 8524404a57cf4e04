/*
 * Turns coded audio frames into 16-bit PCM and drives the output that plays them. Open picks a
 * decoder from the stream's GUID, creates the output device and sizes the work buffer; Feed then
 * decodes each frame into that buffer and queues a copy under the frame's time stamp. Whether the
 * player is open is read from the output's state, while a separate stopped flag pairs Stop with
 * Resume.
 */
#include "media/audio_output/channel_audio_player.h"

#include <algorithm>

#include "platform/debug_log.h"
#include "ssf/format/stream_types.h"

namespace tarnwell::media {

ChannelAudioPlayer::ChannelAudioPlayer(const ClockSyncRecord* clockSync, SoundSystem* system)
    : m_output(clockSync, system) {}

ChannelAudioPlayer::~ChannelAudioPlayer() {
    std::lock_guard lock(m_openCloseLock);
    m_output.Close();
    m_decoder.reset();
    m_pcm.reset();
}

int ChannelAudioPlayer::Open(const ssf::Guid& guid, std::uint32_t samplesPerSecond,
                             std::uint32_t channels) {
    // An open player keeps its present format even if another GUID is passed; Close must come
    // first to change it.
    if (IsOpen()) return 1;
    if ((samplesPerSecond & 0xFFFF) == 0) return 0;
    if (channels == 0 || channels > 0xFFFF) return 0;
    std::lock_guard lock(m_openCloseLock);

    // Only the lookup GUID is replaced, so m_guid keeps the caller's value and IsOpenFor matches
    // the GUID given to Open.
    ssf::Guid lookup = guid;
    if (guid == ssf::kGuidG723WithHeader) {
        lookup = ssf::kGuidG723;
        m_mode = kModeFrameHeader;
    } else {
        m_mode = kModeNormal;
    }
    m_codecId = ssf::AudioCodecFromGuid(lookup);
    m_decoder.reset();
    m_decoder.reset(CreateAudioDecoder(m_codecId));
    if (m_decoder) {
        m_param = AudioDecoderParams{m_codecId, kAudioDecode};
        if (m_decoder->Open(m_codecId, m_param) != 1) return 0;
    }
    // Without a decoder (an unknown format) the player opens and stays silent.

    m_guid = guid;
    m_samplesPerSecond = samplesPerSecond;
    m_channels = channels;
    // Two bytes per sample: 8000 Hz mono gives 16000, below the 44100-byte minimum work buffer,
    // while 44100 Hz stereo gives 176400 and enlarges it.
    m_capacity = samplesPerSecond * channels * 2;
    m_stopped = 0;

    if (m_output.Create(samplesPerSecond, static_cast<std::uint16_t>(channels), 16,
                        kOutputBuffer_ms, true) != AudioOutput::CreateResult::kOk) {
        return 0;
    }
    // The decoders write up to the capacity they are given, which is a second of PCM; the work
    // buffer holds at least that much so a fast stream cannot overrun it.
    m_pcmBytes = std::max(kWorkBufferBytes, m_capacity);
    m_pcm = std::make_unique<std::uint8_t[]>(m_pcmBytes);
    return 1;
}

void ChannelAudioPlayer::Feed(std::uint8_t* block, const std::uint8_t* frame, std::int32_t length,
                              std::uint32_t time_ms) {
    // Owns the block from here on, whatever happens below.
    std::unique_ptr<std::uint8_t[]> owned(block);
    ++m_framesFed;
    if (!m_decoder || !m_pcm || frame == nullptr) return;
    const std::uint8_t* input = frame;
    std::int32_t inputLength = length;
    // A frame of 4 bytes or fewer has no payload left after the skip and is dropped by the length
    // test below.
    if (m_mode == kModeFrameHeader) {
        input += 4;
        inputLength -= 4;
    }
    if (inputLength <= 0) return;
    try {
        AudioDecodeCall decode;
        decode.input = input;
        decode.inputLength = static_cast<std::uint32_t>(inputLength);
        decode.output = m_pcm.get();
        // Carries the room available into the decoder and the number of bytes produced back out.
        decode.outputLength = m_capacity;
        if (m_decoder->Decode(decode) == 1) {
            const std::uint32_t produced = std::min(decode.outputLength, m_pcmBytes);
            platform::DebugLog(" Audio Decode Size = %d, time = %d \n", static_cast<int>(produced),
                               static_cast<int>(time_ms));
            m_output.Enqueue(m_pcm.get(), produced, time_ms);
        }
    } catch (...) {
        platform::DebugLog(" Audio Decode exception >>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>> ");
    }
}

int ChannelAudioPlayer::Start() {
    m_stopped = 0;
    return m_output.Start();
}

void ChannelAudioPlayer::Stop() {
    if (IsOpen() && !m_stopped) {
        m_output.Stop();
        m_stopped = 1;
    }
}

int ChannelAudioPlayer::Resume() {
    // Acts only after a Stop, so a repeated Resume returns 0 and does not rewind a playing buffer.
    if (!IsOpen() || !m_stopped) return 0;
    const int started = m_output.Restart();
    m_stopped = 0;
    return started;
}

void ChannelAudioPlayer::SetVolume(std::int32_t volume) {
    std::lock_guard lock(m_volumeLock);
    // Leaves m_volume untouched, so Unmute still tests the last remembered volume.
    if (volume == -1) {
        m_output.SetVolumeNow(AudioOutput::kSilentVolume);
        return;
    }
    m_volume = volume;
    m_output.SetVolumeNow(volume);
}

void ChannelAudioPlayer::Mute() {
    std::lock_guard lock(m_volumeLock);
    m_output.Mute();
    m_audible = 0;
}

void ChannelAudioPlayer::Unmute() {
    if (m_volume != 0) return;
    std::lock_guard lock(m_volumeLock);
    m_output.Unmute();
    m_audible = 1;
}

void ChannelAudioPlayer::Close() {
    std::lock_guard lock(m_openCloseLock);
    m_stopped = 0;
    m_output.Close();
    // Without the work buffer, a later Feed frees its block and returns before decoding; the
    // decoder itself stays until the next Open or destruction.
    m_pcm.reset();
    m_pcmBytes = 0;
}

bool ChannelAudioPlayer::IsOpenFor(const ssf::Guid& guid) const {
    return IsOpen() && m_guid == guid;
}

bool ChannelAudioPlayer::IsOpen() const {
    return m_output.State() != AudioOutput::PlayState::kNoDevice;
}

void ChannelAudioPlayer::StopAndClear() {
    Stop();
    // Runs even when Stop had nothing to do, so chunks queued while stopped are dropped too.
    m_output.ClearQueue();
}

}  // namespace tarnwell::media
