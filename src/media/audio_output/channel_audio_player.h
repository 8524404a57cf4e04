#pragma once
// ChannelAudioPlayer: a channel's audio player. It decodes the coded audio frames the demultiplexer
// hands it into 16-bit PCM, queues them on its output (AudioOutput), and the heartbeat's pump
// moves them into the sound buffer.
//
// Threads: Open, Feed and Close come from the thread that runs the file source's tick (the
// user-interface thread), as do Start, Stop, Resume, SetVolume, Mute, Unmute and StopAndClear;
// Pump comes from the heartbeat thread. Open, Close and destruction are serialised by the
// open/close lock; Feed shares their thread and takes no lock. Mute, Unmute and SetVolume are
// serialised by the volume lock.
// Ownership: the player owns its decoder, output and PCM work buffer. Feed takes over the frame's
// block (new std::uint8_t[]) and frees it in every case. The clock-sync record stays the owner's
// and must outlive the player.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "media/audio/audio_decoder.h"
#include "media/audio_output/audio_output.h"
#include "ssf/format/guid.h"
#include "ssf/source/audio_sink.h"

namespace tarnwell::media {

class ChannelAudioPlayer final : public ssf::AudioSink {
  public:
    static constexpr std::uint32_t kWorkBufferBytes = 44100;
    static constexpr std::uint32_t kOutputBuffer_ms = 2000;
    static constexpr int kModeNormal = 1;
    static constexpr int kModeFrameHeader = 2;  // every frame starts with 4 bytes to skip

    // `system` null: the process-wide SDL sound system.
    explicit ChannelAudioPlayer(const ClockSyncRecord* clockSync = nullptr,
                                SoundSystem* system = nullptr);
    ~ChannelAudioPlayer() override;
    ChannelAudioPlayer(const ChannelAudioPlayer&) = delete;
    ChannelAudioPlayer& operator=(const ChannelAudioPlayer&) = delete;

    // 1 when a device is open (also when it already was); 0 for a sample rate whose low 16 bits
    // are 0, a decoder that does not open, or a device that cannot be set up. An unknown format
    // opens and plays silence.
    int Open(const ssf::Guid& guid, std::uint32_t samplesPerSecond,
             std::uint32_t channels) override;
    void Feed(std::uint8_t* block, const std::uint8_t* frame, std::int32_t length,
              std::uint32_t time_ms) override;
    int Start();
    void Stop();
    int Resume();
    // -1 silences at once without remembering; any other value (hundredths of a decibel,
    // 0 = full) is remembered and applied at once.
    void SetVolume(std::int32_t volume);
    void Mute();
    // Only when the remembered volume is 0; otherwise the owner's volume stays as it is.
    void Unmute();
    void Close() override;

    bool IsOpenFor(const ssf::Guid& guid) const override;
    bool IsOpen() const override;
    void StopAndClear() override;

    // The heartbeat's call.
    void Pump() { m_output.Pump(); }

    AudioOutput& Output() { return m_output; }
    int IsStopped() const { return m_stopped; }
    // Coded sound frames handed to Feed since the player was made (any thread).
    std::uint64_t FramesFed() const { return m_framesFed.load(); }
    int IsAudible() const { return m_audible; }
    std::int32_t Volume() const { return m_volume; }
    int StreamMode() const { return m_mode; }
    ssf::CodecId Codec() const { return m_codecId; }

  private:
    std::mutex m_openCloseLock;
    std::mutex m_volumeLock;
    std::atomic<int> m_audible{1};
    AudioOutput m_output;
    std::atomic<int> m_stopped{0};  // the heartbeat reads it
    std::atomic<std::uint64_t> m_framesFed{0};
    std::unique_ptr<std::uint8_t[]> m_pcm;
    std::uint32_t m_pcmBytes = 0;  // size of m_pcm
    std::uint32_t m_capacity = 0;  // PCM bytes per second of the stream
    int m_mode = kModeNormal;
    std::int32_t m_volume = 0;
    AudioDecoderPtr m_decoder;
    ssf::CodecId m_codecId = ssf::kCodecAdpcm;
    AudioDecoderParams m_param;
    ssf::Guid m_guid;
    std::uint32_t m_samplesPerSecond = 0;
    std::uint32_t m_channels = 0;
};

}  // namespace tarnwell::media
