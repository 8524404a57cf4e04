#pragma once
// The sound device as the audio output sees it: a device that creates one looping buffer, and
// that buffer with a play position the device advances as it plays. The SDL system is the real
// one; tests put a fake behind the same interface to move the play position by hand.
//
// Threads: a buffer's operations may be called from any thread, but the audio output serialises
// its own calls; the device advances the play position on its own thread.
// Ownership: the caller owns the devices and buffers it is given; a buffer must be released
// before the device that created it.

#include <cstdint>
#include <memory>

namespace tarnwell::media {

enum class [[nodiscard]] SoundResult{
    kOk,          kInvalidParam, kNoDriver,
    kAllocated,  // the device is held by another program
    kOutOfMemory,
    kBufferLost,  // the buffer's memory was taken away; Restore brings it back
    kFailed,
};

// The PCM wave format the buffer plays.
struct WaveFormat {
    std::uint16_t encoding = 1;  // PCM
    std::uint16_t channels = 0;
    std::uint32_t sampleRate = 0;
    std::uint32_t bytesPerSecond = 0;
    std::uint16_t blockAlign = 0;
    std::uint16_t bitsPerSample = 0;
    std::uint16_t extraBytes = 0;
};

// Buffer flags.
constexpr std::uint32_t kSoundBufferCtrlVolume = 0x00000080;
constexpr std::uint32_t kSoundBufferGlobalFocus = 0x00008000;  // audible in the background
constexpr std::uint32_t kSoundBufferGetCurrentPosition2 = 0x00010000;

struct SoundBufferDesc {
    std::uint32_t structBytes = 36;
    std::uint32_t flags = 0;
    std::uint32_t bufferBytes = 0;
    std::uint32_t reserved = 0;
    const WaveFormat* format = nullptr;
};

// One looping ring of bufferBytes bytes. While playing, the device reads from the play
// position and advances it, wrapping at the end.
class SoundBuffer {
  public:
    virtual ~SoundBuffer() = default;
    virtual SoundResult GetCurrentPosition(std::uint32_t& play) = 0;
    virtual SoundResult SetCurrentPosition(std::uint32_t play) = 0;
    // Copies `length` bytes into the ring at `offset`, wrapping at the end (the lock, copy into
    // one or two regions and unlock of a looping buffer, in one call).
    virtual SoundResult Write(std::uint32_t offset, const std::uint8_t* bytes,
                              std::uint32_t length) = 0;
    virtual SoundResult Fill(std::uint32_t offset, std::uint8_t value, std::uint32_t length) = 0;
    // Plays looping from the play position.
    virtual SoundResult Play() = 0;
    virtual SoundResult Stop() = 0;
    virtual SoundResult Restore() = 0;
    // Hundredths of a decibel, -10000 (silent) .. 0 (full).
    virtual SoundResult SetVolume(std::int32_t volume) = 0;
};

class SoundDevice {
  public:
    virtual ~SoundDevice() = default;
    virtual SoundResult CreateBuffer(const SoundBufferDesc& desc,
                                     std::unique_ptr<SoundBuffer>& buffer) = 0;
};

class SoundSystem {
  public:
    virtual ~SoundSystem() = default;
    virtual SoundResult CreateDevice(std::unique_ptr<SoundDevice>& device) = 0;
};

// The process-wide SDL sound system. When SDL has no usable audio device it hands out silent
// buffers whose play position advances with the clock, so playback goes on without sound.
SoundSystem& DefaultSoundSystem();

// The gain a volume in hundredths of a decibel stands for: 10^(volume / 2000), 0 at -10000 and
// below, 1 at 0 and above.
double VolumeGain(std::int32_t volume);

}  // namespace tarnwell::media
