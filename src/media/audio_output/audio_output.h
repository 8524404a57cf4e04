#pragma once
// AudioOutput: the audio output. Decoded PCM chunks wait in a queue; the pump moves them into a
// looping sound buffer ahead of the play position that the device advances, pads with silence
// when the queue runs dry, and, as each chunk finishes, writes the owner's clock with the stream
// time the listener hears.
//
// Threads: Create, Start, Stop, Restart, Close, Mute, Unmute and SetVolumeNow come from the
// owner's thread (the user-interface thread), Enqueue from the decoding thread, Pump from the
// heartbeat thread. The buffer and the positions are guarded by one output lock, so a pump never
// runs into a buffer that is being stopped or released; the queue has its own lock.
// Ownership: the output owns its device, buffer and queued chunks; the clock-sync record and
// the cells it points to stay the owner's and must outlive the output.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "media/audio_output/pcm_chunk_queue.h"
#include "media/audio_output/sound_device.h"

namespace tarnwell::media {

// What the owner lends the output so that audio can drive the owner's clock. The clock is written
// only while `enable` is non-zero, `hold` is 0, flags[0] and flags[1] are 0 and flags[2] is
// non-zero (all three flag addresses present).
struct ClockSyncRecord {
    std::atomic<std::int32_t> enable{0};
    std::atomic<std::int32_t> hold{0};
    std::atomic<std::uint32_t>* clock_ms = nullptr;  // milliseconds of stream time
    const std::atomic<std::int32_t>* flags[3] = {nullptr, nullptr, nullptr};
};

class AudioOutput {
  public:
    // What Create gives; the numbers are the codes the player reports.
    enum class [[nodiscard]] CreateResult{
        kOk = 0, kInvalidOrNoDriver = 1, kAllocated = 2, kOther = 3, kOutOfMemory = 5,
    };

    enum class PlayState {
        kNoDevice = 0,
        kCreated = 1,  // stopped, pre-filled
        kPlaying = 2,
        kStopped = 3,
    };

    static constexpr std::int32_t kSilentVolume = -10000;

    // `system` null: the process-wide SDL system.
    explicit AudioOutput(const ClockSyncRecord* clockSync = nullptr, SoundSystem* system = nullptr);
    ~AudioOutput();
    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;

    // Closes a previous device first.
    CreateResult Create(std::uint32_t samplesPerSecond, std::uint16_t channels, std::uint16_t bits,
                        std::uint32_t buffer_ms, bool playInBackground);
    int Start();  // 1 started, 0 not
    void Stop();
    int Restart();  // rewind, pre-fill and start again; as Start
    void Close();
    void Mute();
    void Unmute();
    void SetVolumeNow(std::int32_t volume);
    // Copies the PCM into a new chunk at the end of the queue; nothing while there is no device,
    // since nothing would ever drain it.
    void Enqueue(const std::uint8_t* pcm, std::uint32_t length, std::uint32_t timeStamp);
    void Pump();
    // Drops every queued chunk, the one being read included.
    void ClearQueue();

    PlayState State() const;
    std::uint32_t BufferSize() const;
    std::uint32_t WriteOffset() const;
    std::uint32_t LastPlayPosition() const;
    std::uint32_t LowWaterMark() const;
    std::uint32_t LargestAdvance() const;
    std::uint32_t LastTimeStamp() const;
    int Underrun() const;
    std::int32_t StoredVolume() const { return m_volume; }
    const WaveFormat& Format() const { return m_format; }
    const PcmChunkQueue& Queue() const { return m_queue; }

  private:
    void CloseLocked();
    int StartLocked();
    void PumpLocked();
    void PrefillLocked();
    void WriteClockLocked(std::uint32_t timeStamp);
    void WriteLocked(const std::uint8_t* bytes, std::uint32_t length);
    void WriteSilenceLocked(std::uint32_t length);

    mutable std::mutex m_outputLock;
    std::uint32_t m_lastTimeStamp = 0;
    std::unique_ptr<SoundDevice> m_device;
    std::unique_ptr<SoundBuffer> m_buffer;
    SoundBufferDesc m_desc;
    WaveFormat m_format;
    PcmChunkQueue m_queue;
    std::uint32_t m_bufferSize = 0;
    std::uint32_t m_writeOffset = 0;
    std::uint32_t m_prefill_permille = 50;
    int m_underrun = 0;
    std::atomic<PlayState> m_state{PlayState::kNoDevice};
    int m_background = 0;
    std::int32_t m_volume = 0;
    std::uint32_t m_lowWater = 0;
    std::uint32_t m_lastPlay = 0;
    std::uint32_t m_maxAdvance = 0;
    const ClockSyncRecord* m_clockSync;
    int m_clockSyncEnabled = 1;
    SoundSystem* m_system;
};

}  // namespace tarnwell::media
