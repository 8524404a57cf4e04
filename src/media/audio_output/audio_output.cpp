#include "media/audio_output/audio_output.h"

#include <algorithm>

namespace tarnwell {
namespace {

int CreateCode(SoundResult result) {
    switch (result) {
        case SoundResult::kOk:
            return Cmf_mm_dxsnd::kCreateOk;
        case SoundResult::kInvalidParam:
        case SoundResult::kNoDriver:
            return Cmf_mm_dxsnd::kCreateInvalidOrNoDriver;
        case SoundResult::kAllocated:
            return Cmf_mm_dxsnd::kCreateAllocated;
        case SoundResult::kOutOfMemory:
            return Cmf_mm_dxsnd::kCreateOutOfMemory;
        default:
            return Cmf_mm_dxsnd::kCreateOther;
    }
}

}  // namespace

Cmf_mm_dxsnd::Cmf_mm_dxsnd(const ClockSyncRecord* clockSync, ISoundSystem* system)
    : m_pClockSync(clockSync), m_pSystem(system != nullptr ? system : &DefaultSoundSystem()) {}

Cmf_mm_dxsnd::~Cmf_mm_dxsnd() {
    Close();
}

int Cmf_mm_dxsnd::Create(std::uint32_t samplesPerSecond, std::uint16_t channels, std::uint16_t bits,
                         std::uint32_t buffer_ms, bool playInBackground) {
    std::lock_guard lock(m_outputLock);
    if (m_pDevice) CloseLocked();
    if (samplesPerSecond == 0 || channels == 0 || bits == 0) return kCreateInvalidOrNoDriver;

    std::unique_ptr<ISoundDevice> device;
    const SoundResult made = m_pSystem->CreateDevice(device);
    if (made != SoundResult::kOk || !device)
        return made == SoundResult::kOk ? kCreateOther : CreateCode(made);

    m_format = WaveFormat{};
    m_format.nChannels = channels;
    m_format.nSamplesPerSec = samplesPerSecond;
    m_format.wBitsPerSample = bits;
    m_format.nBlockAlign = static_cast<std::uint16_t>(channels * bits / 8);
    m_format.nAvgBytesPerSec = samplesPerSecond * m_format.nBlockAlign;

    const double seconds = buffer_ms > 500 ? buffer_ms / 1000.0 : 0.5;
    std::uint32_t size = static_cast<std::uint32_t>(m_format.nAvgBytesPerSec * seconds);
    // Whole sample frames, so that the device never plays half a sample at the wrap.
    size -= size % std::max<std::uint32_t>(m_format.nBlockAlign, 1);
    const std::uint64_t share = std::uint64_t{m_nPrefill_permille} * size / 1000;
    m_nLowWater = static_cast<std::uint32_t>(share * 1.5);
    m_nMaxAdvance =
        static_cast<std::uint32_t>(std::uint64_t{size} * m_nPrefill_permille / 1000 * 3);

    m_desc = SoundBufferDesc{};
    m_desc.dwFlags = kSoundBufferGetCurrentPosition2 | kSoundBufferCtrlVolume;
    if (playInBackground) m_desc.dwFlags |= kSoundBufferGlobalFocus;
    m_desc.dwBufferBytes = size;
    m_desc.lpwfxFormat = &m_format;
    m_bBackground = playInBackground ? 1 : 0;

    std::unique_ptr<ISoundBuffer> buffer;
    if (size == 0 || device->CreateBuffer(m_desc, buffer) != SoundResult::kOk || !buffer) {
        return kCreateOther;
    }
    m_pDevice = std::move(device);
    m_pBuffer = std::move(buffer);
    m_nBufferSize = size;

    m_pBuffer->SetCurrentPosition(0);
    m_nLastPlay = 0;
    m_nWriteOffset = 0;
    PrefillLocked();
    m_nState = kCreated;
    m_pBuffer->SetVolume(m_nVolume);
    return kCreateOk;
}

void Cmf_mm_dxsnd::PrefillLocked() {
    const auto prefill =
        static_cast<std::uint32_t>(std::uint64_t{m_nBufferSize} * m_nPrefill_permille / 1000);
    WriteSilenceLocked(prefill);
}

int Cmf_mm_dxsnd::Start() {
    std::lock_guard lock(m_outputLock);
    return StartLocked();
}

int Cmf_mm_dxsnd::StartLocked() {
    if (!m_pDevice || !m_pBuffer) return 0;
    PumpLocked();
    m_pBuffer->SetCurrentPosition(0);
    SoundResult played = m_pBuffer->Play();
    if (played == SoundResult::kBufferLost) {
        if (m_pBuffer->Restore() != SoundResult::kOk) return 0;
        played = m_pBuffer->Play();
    }
    if (played != SoundResult::kOk) return 0;
    m_nState = kPlaying;
    return 1;
}

void Cmf_mm_dxsnd::Stop() {
    std::lock_guard lock(m_outputLock);
    if (m_nState == kPlaying && m_pBuffer) {
        m_pBuffer->SetCurrentPosition(0);
        m_nLastPlay = 0;
        m_nWriteOffset = 0;
        m_pBuffer->Fill(0, m_format.wBitsPerSample == 8 ? 128 : 0, m_nBufferSize);
        if (m_pBuffer->Stop() == SoundResult::kOk) m_nState = kStopped;
    }
    m_nWriteOffset = 0;
    m_queue.DropChunkBeingRead();
}

int Cmf_mm_dxsnd::Restart() {
    std::lock_guard lock(m_outputLock);
    if (!m_pDevice || !m_pBuffer) return 0;
    m_pBuffer->SetCurrentPosition(0);
    m_nLastPlay = 0;
    m_nWriteOffset = 0;
    PrefillLocked();
    m_nState = kCreated;
    return StartLocked();
}

void Cmf_mm_dxsnd::Close() {
    std::lock_guard lock(m_outputLock);
    CloseLocked();
}

void Cmf_mm_dxsnd::CloseLocked() {
    if (m_pBuffer && m_nState == kPlaying) m_pBuffer->Stop();
    m_queue.Clear();
    m_pBuffer.reset();
    m_pDevice.reset();
    m_nState = kNoDevice;
    m_nWriteOffset = 0;
    m_nLastPlay = 0;
}

void Cmf_mm_dxsnd::Mute() {
    std::lock_guard lock(m_outputLock);
    if (m_pBuffer && m_nState != kNoDevice) m_pBuffer->SetVolume(kSilentVolume);
}

void Cmf_mm_dxsnd::Unmute() {
    std::lock_guard lock(m_outputLock);
    if (m_pBuffer && m_nState != kNoDevice) m_pBuffer->SetVolume(m_nVolume);
}

void Cmf_mm_dxsnd::SetVolumeNow(std::int32_t volume) {
    std::lock_guard lock(m_outputLock);
    if (m_pBuffer) m_pBuffer->SetVolume(volume);
}

void Cmf_mm_dxsnd::Enqueue(const std::uint8_t* pcm, std::uint32_t length, std::uint32_t timeStamp) {
    if (m_nState == kNoDevice || pcm == nullptr) return;
    m_queue.Push(std::make_unique<Cmf_mm_dxsnd_buf>(pcm, length, timeStamp));
}

void Cmf_mm_dxsnd::Pump() {
    std::lock_guard lock(m_outputLock);
    PumpLocked();
}

void Cmf_mm_dxsnd::ClearQueue() {
    // Under the output lock: a pump may be copying out of the head chunk.
    std::lock_guard lock(m_outputLock);
    m_queue.Clear();
}

void Cmf_mm_dxsnd::PumpLocked() {
    if (m_nState != kPlaying || !m_pBuffer || m_nBufferSize == 0) return;
    const std::uint32_t size = m_nBufferSize;

    std::uint32_t play = 0;
    if (m_pBuffer->GetCurrentPosition(play) != SoundResult::kOk) return;
    play %= size;
    const std::uint32_t advance = (play + size - m_nLastPlay) % size;
    // A jump larger than the device can have played since the last pump is not believed.
    if (advance > m_nMaxAdvance) return;
    m_nLastPlay = play;

    const std::uint32_t writable = (play + size - m_nWriteOffset) % size;
    const std::uint32_t queued = size - writable;
    if (writable == 0) return;

    const std::uint8_t* bytes = nullptr;
    bool finished = false;
    std::uint32_t timeStamp = 0;
    const std::uint32_t taken = m_queue.TakeFromHead(writable, bytes, finished, timeStamp);
    if (taken > 0 || finished) {
        if (taken > 0) WriteLocked(bytes, taken);
        if (finished) {
            WriteClockLocked(timeStamp);
            m_nLastTimeStamp = timeStamp;
            m_queue.PopHead();
        }
        m_bUnderrun = 0;
        return;
    }
    if (m_nLowWater >= queued) {
        WriteSilenceLocked(std::min(writable, m_nLowWater));
        m_bUnderrun = 1;
    }
}

void Cmf_mm_dxsnd::WriteLocked(const std::uint8_t* bytes, std::uint32_t length) {
    SoundResult written = m_pBuffer->Write(m_nWriteOffset, bytes, length);
    if (written == SoundResult::kBufferLost) {
        m_pBuffer->Restore();  // these bytes are lost
        return;
    }
    if (written == SoundResult::kOk) m_nWriteOffset = (m_nWriteOffset + length) % m_nBufferSize;
}

void Cmf_mm_dxsnd::WriteSilenceLocked(std::uint32_t length) {
    if (length == 0 || m_nBufferSize == 0) return;
    const std::uint8_t silence = m_format.wBitsPerSample == 8 ? 128 : 0;
    const SoundResult written = m_pBuffer->Fill(m_nWriteOffset, silence, length);
    if (written == SoundResult::kBufferLost) {
        m_pBuffer->Restore();
        return;
    }
    if (written == SoundResult::kOk) m_nWriteOffset = (m_nWriteOffset + length) % m_nBufferSize;
}

void Cmf_mm_dxsnd::WriteClockLocked(std::uint32_t timeStamp) {
    const ClockSyncRecord* sync = m_pClockSync;
    if (!m_bClockSync || sync == nullptr || sync->clock_ms == nullptr) return;
    if (sync->flags[0] == nullptr || sync->flags[1] == nullptr || sync->flags[2] == nullptr) return;
    if (sync->enable.load() == 0 || sync->hold.load() != 0) return;
    if (sync->flags[0]->load() != 0 || sync->flags[1]->load() != 0 || sync->flags[2]->load() == 0) {
        return;
    }
    if (m_format.nAvgBytesPerSec == 0) return;
    const std::uint32_t pending = (m_nWriteOffset + m_nBufferSize - m_nLastPlay) % m_nBufferSize;
    const auto queued_ms =
        static_cast<std::uint32_t>(std::uint64_t{pending} * 1000 / m_format.nAvgBytesPerSec);
    sync->clock_ms->store(timeStamp - queued_ms);
}

int Cmf_mm_dxsnd::State() const {
    return m_nState.load();
}

std::uint32_t Cmf_mm_dxsnd::BufferSize() const {
    std::lock_guard lock(m_outputLock);
    return m_nBufferSize;
}
std::uint32_t Cmf_mm_dxsnd::WriteOffset() const {
    std::lock_guard lock(m_outputLock);
    return m_nWriteOffset;
}
std::uint32_t Cmf_mm_dxsnd::LastPlayPosition() const {
    std::lock_guard lock(m_outputLock);
    return m_nLastPlay;
}
std::uint32_t Cmf_mm_dxsnd::LowWaterMark() const {
    std::lock_guard lock(m_outputLock);
    return m_nLowWater;
}
std::uint32_t Cmf_mm_dxsnd::LargestAdvance() const {
    std::lock_guard lock(m_outputLock);
    return m_nMaxAdvance;
}
std::uint32_t Cmf_mm_dxsnd::LastTimeStamp() const {
    std::lock_guard lock(m_outputLock);
    return m_nLastTimeStamp;
}
int Cmf_mm_dxsnd::Underrun() const {
    std::lock_guard lock(m_outputLock);
    return m_bUnderrun;
}

}  // namespace tarnwell
