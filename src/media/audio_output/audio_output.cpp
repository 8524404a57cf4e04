/*
 * Feeds PCM from a queue into a looping device buffer, keeping the write offset ahead of the play
 * position. Create sizes the buffer and lays down some silence, Start sets it playing, and
 * repeated Pump calls then copy queued data or, if there is none, more silence. The distance
 * between m_lastPlay and m_writeOffset, modulo the buffer size, says how much is still to be
 * heard; both the refill and the clock depend on it. Methods ending in Locked expect m_outputLock
 * to be held already, and the mutex is not recursive.
 */
#include "media/audio_output/audio_output.h"

#include <algorithm>

namespace tarnwell::media {
namespace {

// Position, fill, volume, stop and restore calls on the buffer are best effort: a failure leaves
// the buffer as it was and the next pump or write tries again, so nothing is reported.
void BestEffort(SoundResult) {}

AudioOutput::CreateResult CreateCode(SoundResult result) {
    switch (result) {
        case SoundResult::kOk:
            return AudioOutput::CreateResult::kOk;
        case SoundResult::kInvalidParam:
        case SoundResult::kNoDriver:
            return AudioOutput::CreateResult::kInvalidOrNoDriver;
        case SoundResult::kAllocated:
            return AudioOutput::CreateResult::kAllocated;
        case SoundResult::kOutOfMemory:
            return AudioOutput::CreateResult::kOutOfMemory;
        default:
            return AudioOutput::CreateResult::kOther;
    }
}

}  // namespace

AudioOutput::AudioOutput(const ClockSyncRecord* clockSync, SoundSystem* system)
    : m_clockSync(clockSync), m_system(system != nullptr ? system : &DefaultSoundSystem()) {}

AudioOutput::~AudioOutput() {
    Close();
}

AudioOutput::CreateResult AudioOutput::Create(std::uint32_t samplesPerSecond,
                                              std::uint16_t channels, std::uint16_t bits,
                                              std::uint32_t buffer_ms, bool playInBackground) {
    std::lock_guard lock(m_outputLock);
    if (m_device) CloseLocked();
    if (samplesPerSecond == 0 || channels == 0 || bits == 0)
        return CreateResult::kInvalidOrNoDriver;

    std::unique_ptr<SoundDevice> device;
    const SoundResult made = m_system->CreateDevice(device);
    // A kOk result without a device becomes kOther, because CreateCode would turn it into success.
    if (made != SoundResult::kOk || !device)
        return made == SoundResult::kOk ? CreateResult::kOther : CreateCode(made);

    m_format = WaveFormat{};
    m_format.channels = channels;
    m_format.sampleRate = samplesPerSecond;
    m_format.bitsPerSample = bits;
    // Fewer than 8 bits in a whole frame give 0 here, for example one channel of 4 bits. The
    // buffer size then also comes out as 0 and Create fails with kOther.
    m_format.blockAlign = static_cast<std::uint16_t>(channels * bits / 8);
    m_format.bytesPerSecond = samplesPerSecond * m_format.blockAlign;

    // Half a second is the floor: a request for 200 ms gives 0.5 and one for 2000 ms gives 2.0.
    const double seconds = buffer_ms > 500 ? buffer_ms / 1000.0 : 0.5;
    std::uint32_t size = static_cast<std::uint32_t>(m_format.bytesPerSecond * seconds);
    // Whole sample frames, so that the device never plays half a sample at the wrap.
    size -= size % std::max<std::uint32_t>(m_format.blockAlign, 1);
    // At 8000 Hz, mono, 16 bits and 2000 ms, the buffer is 32000 bytes. With 50 permille the share
    // is 1600 bytes (100 ms), the low-water mark 2400 (150 ms) and the largest believed advance
    // 4800 (300 ms). The 64-bit product keeps large buffers from overflowing.
    const std::uint64_t share = std::uint64_t{m_prefill_permille} * size / 1000;
    m_lowWater = static_cast<std::uint32_t>(share * 1.5);
    m_maxAdvance = static_cast<std::uint32_t>(std::uint64_t{size} * m_prefill_permille / 1000 * 3);

    m_desc = SoundBufferDesc{};
    m_desc.flags = kSoundBufferGetCurrentPosition2 | kSoundBufferCtrlVolume;
    if (playInBackground) m_desc.flags |= kSoundBufferGlobalFocus;
    m_desc.bufferBytes = size;
    m_desc.format = &m_format;
    m_background = playInBackground ? 1 : 0;

    std::unique_ptr<SoundBuffer> buffer;
    if (size == 0 || device->CreateBuffer(m_desc, buffer) != SoundResult::kOk || !buffer) {
        return CreateResult::kOther;
    }
    // The members are set only once both objects exist, so the earlier returns leave the state at
    // kNoDevice.
    m_device = std::move(device);
    m_buffer = std::move(buffer);
    m_bufferSize = size;

    BestEffort(m_buffer->SetCurrentPosition(0));
    m_lastPlay = 0;
    m_writeOffset = 0;
    // The silence moves m_writeOffset forward, so the first real PCM lands ahead of the play
    // position at 0.
    PrefillLocked();
    m_state = PlayState::kCreated;
    BestEffort(m_buffer->SetVolume(m_volume));
    return CreateResult::kOk;
}

void AudioOutput::PrefillLocked() {
    const auto prefill =
        static_cast<std::uint32_t>(std::uint64_t{m_bufferSize} * m_prefill_permille / 1000);
    WriteSilenceLocked(prefill);
}

int AudioOutput::Start() {
    std::lock_guard lock(m_outputLock);
    return StartLocked();
}

int AudioOutput::StartLocked() {
    if (!m_device || !m_buffer) return 0;
    // PumpLocked returns at once unless the state is kPlaying, so this does nothing for an output
    // that was just created or stopped.
    PumpLocked();
    BestEffort(m_buffer->SetCurrentPosition(0));
    SoundResult played = m_buffer->Play();
    // A lost buffer has to be restored before it can play; that is tried once, and a second
    // failure is returned as 0 with the state unchanged.
    if (played == SoundResult::kBufferLost) {
        if (m_buffer->Restore() != SoundResult::kOk) return 0;
        played = m_buffer->Play();
    }
    if (played != SoundResult::kOk) return 0;
    m_state = PlayState::kPlaying;
    return 1;
}

void AudioOutput::Stop() {
    std::lock_guard lock(m_outputLock);
    if (m_state == PlayState::kPlaying && m_buffer) {
        BestEffort(m_buffer->SetCurrentPosition(0));
        m_lastPlay = 0;
        m_writeOffset = 0;
        // Overwrites the whole loop so that old sound is not heard on a later start. Unsigned
        // 8-bit PCM has its midpoint at 128, wider samples at 0.
        BestEffort(m_buffer->Fill(0, m_format.bitsPerSample == 8 ? 128 : 0, m_bufferSize));
        // If the device refuses to stop, the state stays kPlaying and the pump goes on serving it.
        if (m_buffer->Stop() == SoundResult::kOk) m_state = PlayState::kStopped;
    }
    m_writeOffset = 0;
    // Only the partly played chunk goes; the chunks behind it stay queued for a restart.
    m_queue.DropChunkBeingRead();
}

int AudioOutput::Restart() {
    std::lock_guard lock(m_outputLock);
    if (!m_device || !m_buffer) return 0;
    BestEffort(m_buffer->SetCurrentPosition(0));
    m_lastPlay = 0;
    m_writeOffset = 0;
    PrefillLocked();
    // Leaving kPlaying makes the pump inside StartLocked a no-op, so the fresh pre-fill is not
    // followed by queued data before Play.
    m_state = PlayState::kCreated;
    return StartLocked();
}

void AudioOutput::Close() {
    std::lock_guard lock(m_outputLock);
    CloseLocked();
}

void AudioOutput::CloseLocked() {
    if (m_buffer && m_state == PlayState::kPlaying) BestEffort(m_buffer->Stop());
    m_queue.Clear();
    // The buffer came from the device, so it is released first.
    m_buffer.reset();
    m_device.reset();
    m_state = PlayState::kNoDevice;
    m_writeOffset = 0;
    m_lastPlay = 0;
}

void AudioOutput::Mute() {
    std::lock_guard lock(m_outputLock);
    if (m_buffer && m_state != PlayState::kNoDevice) BestEffort(m_buffer->SetVolume(kSilentVolume));
}

void AudioOutput::Unmute() {
    std::lock_guard lock(m_outputLock);
    if (m_buffer && m_state != PlayState::kNoDevice) BestEffort(m_buffer->SetVolume(m_volume));
}

// Leaves m_volume alone, so a later Unmute goes back to the stored volume and not to this one.
void AudioOutput::SetVolumeNow(std::int32_t volume) {
    std::lock_guard lock(m_outputLock);
    if (m_buffer) BestEffort(m_buffer->SetVolume(volume));
}

void AudioOutput::Enqueue(const std::uint8_t* pcm, std::uint32_t length, std::uint32_t timeStamp) {
    // The state is atomic, so the decoding thread can test it without waiting for a pump that
    // holds the output lock.
    if (m_state == PlayState::kNoDevice || pcm == nullptr) return;
    m_queue.Push(std::make_unique<PcmChunk>(pcm, length, timeStamp));
}

void AudioOutput::Pump() {
    std::lock_guard lock(m_outputLock);
    PumpLocked();
}

void AudioOutput::ClearQueue() {
    // Under the output lock: a pump may be copying out of the head chunk.
    std::lock_guard lock(m_outputLock);
    m_queue.Clear();
}

void AudioOutput::PumpLocked() {
    if (m_state != PlayState::kPlaying || !m_buffer || m_bufferSize == 0) return;
    const std::uint32_t size = m_bufferSize;

    std::uint32_t play = 0;
    if (m_buffer->GetCurrentPosition(play) != SoundResult::kOk) return;
    play %= size;
    // Adding the size first keeps the unsigned subtraction from going below zero across the wrap:
    // with 32000 bytes, from 31000 to 500 is an advance of 1500.
    const std::uint32_t advance = (play + size - m_lastPlay) % size;
    // A jump larger than the device can have played since the last pump is not believed.
    if (advance > m_maxAdvance) return;
    m_lastPlay = play;

    // The space from the write offset round to the play position. With play at 500 and the write
    // offset at 3000 in 32000 bytes, 29500 are writable and 2500 still queued. Equal offsets count
    // as a full buffer, so nothing is written.
    const std::uint32_t writable = (play + size - m_writeOffset) % size;
    const std::uint32_t queued = size - writable;
    if (writable == 0) return;

    const std::uint8_t* bytes = nullptr;
    bool finished = false;
    std::uint32_t timeStamp = 0;
    // At most one chunk is served per pump, and no more of it than fits.
    const std::uint32_t taken = m_queue.TakeFromHead(writable, bytes, finished, timeStamp);
    if (taken > 0 || finished) {
        // The order matters: the bytes are copied before PopHead drops their chunk, and the clock
        // is computed after m_writeOffset has moved past them.
        if (taken > 0) WriteLocked(bytes, taken);
        if (finished) {
            WriteClockLocked(timeStamp);
            m_lastTimeStamp = timeStamp;
            m_queue.PopHead();
        }
        m_underrun = 0;
        return;
    }
    // Silence is added only when the reserve is low. With a mark of 2400, a reserve of 2000 grows
    // to 4400, while one of 3000 is left to drain.
    if (m_lowWater >= queued) {
        WriteSilenceLocked(std::min(writable, m_lowWater));
        m_underrun = 1;
    }
}

void AudioOutput::WriteLocked(const std::uint8_t* bytes, std::uint32_t length) {
    SoundResult written = m_buffer->Write(m_writeOffset, bytes, length);
    if (written == SoundResult::kBufferLost) {
        BestEffort(m_buffer->Restore());  // these bytes are lost
        return;
    }
    // The offset moves only after a successful write. The range may run past the buffer's end in a
    // single call; from 31000, 2000 bytes in a 32000-byte buffer leave the offset at 1000.
    if (written == SoundResult::kOk) m_writeOffset = (m_writeOffset + length) % m_bufferSize;
}

void AudioOutput::WriteSilenceLocked(std::uint32_t length) {
    if (length == 0 || m_bufferSize == 0) return;
    const std::uint8_t silence = m_format.bitsPerSample == 8 ? 128 : 0;
    const SoundResult written = m_buffer->Fill(m_writeOffset, silence, length);
    if (written == SoundResult::kBufferLost) {
        BestEffort(m_buffer->Restore());
        return;
    }
    if (written == SoundResult::kOk) m_writeOffset = (m_writeOffset + length) % m_bufferSize;
}

void AudioOutput::WriteClockLocked(std::uint32_t timeStamp) {
    const ClockSyncRecord* sync = m_clockSync;
    if (!m_clockSyncEnabled || sync == nullptr || sync->clock_ms == nullptr) return;
    if (sync->flags[0] == nullptr || sync->flags[1] == nullptr || sync->flags[2] == nullptr) return;
    if (sync->enable.load() == 0 || sync->hold.load() != 0) return;
    if (sync->flags[0]->load() != 0 || sync->flags[1]->load() != 0 || sync->flags[2]->load() == 0) {
        return;
    }
    if (m_format.bytesPerSecond == 0) return;
    // The time stamp is matched to the write offset, which the listener reaches only after the
    // pending bytes. At 16000 bytes per second, 4000 pending bytes are 250 ms, so stamp 10000 sets
    // the clock to 9750. PumpLocked has already ruled out a zero buffer size.
    const std::uint32_t pending = (m_writeOffset + m_bufferSize - m_lastPlay) % m_bufferSize;
    const auto queued_ms =
        static_cast<std::uint32_t>(std::uint64_t{pending} * 1000 / m_format.bytesPerSecond);
    sync->clock_ms->store(timeStamp - queued_ms);
}

// Reads the atomic without the output lock, so asking for the state never waits for a pump; the
// getters below do take the lock.
AudioOutput::PlayState AudioOutput::State() const {
    return m_state.load();
}

std::uint32_t AudioOutput::BufferSize() const {
    std::lock_guard lock(m_outputLock);
    return m_bufferSize;
}
std::uint32_t AudioOutput::WriteOffset() const {
    std::lock_guard lock(m_outputLock);
    return m_writeOffset;
}
std::uint32_t AudioOutput::LastPlayPosition() const {
    std::lock_guard lock(m_outputLock);
    return m_lastPlay;
}
std::uint32_t AudioOutput::LowWaterMark() const {
    std::lock_guard lock(m_outputLock);
    return m_lowWater;
}
std::uint32_t AudioOutput::LargestAdvance() const {
    std::lock_guard lock(m_outputLock);
    return m_maxAdvance;
}
std::uint32_t AudioOutput::LastTimeStamp() const {
    std::lock_guard lock(m_outputLock);
    return m_lastTimeStamp;
}
int AudioOutput::Underrun() const {
    std::lock_guard lock(m_outputLock);
    return m_underrun;
}

}  // namespace tarnwell::media
