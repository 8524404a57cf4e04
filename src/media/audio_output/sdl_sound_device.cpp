// The SDL sound system: each buffer is one SDL audio device whose callback plays the buffer's
// ring from its play position.

#include <SDL.h>

#include <algorithm>
#include <mutex>

#include "media/audio_output/silent_sound_buffer.h"
#include "media/audio_output/sound_device.h"
#include "media/audio_output/sound_ring.h"
#include "platform/debug_log.h"

namespace tarnwell::media {
namespace {

// SDL's audio subsystem is initialised and devices are opened and closed under this lock;
// SDL does not make those calls thread-safe itself.
std::mutex g_sdlLock;

class SdlSoundBuffer final : public SoundBuffer {
  public:
    SdlSoundBuffer(std::uint32_t size_bytes, std::uint16_t bitsPerSample)
        : m_ring(size_bytes, bitsPerSample), m_silence(bitsPerSample == 8 ? 128 : 0) {}

    ~SdlSoundBuffer() override {
        if (m_device != 0) {
            std::lock_guard sdl(g_sdlLock);
            SDL_CloseAudioDevice(m_device);
        }
    }

    // Opens the device for `format`; false when SDL cannot play it.
    bool OpenDevice(const WaveFormat& format) {
        SDL_AudioSpec want{};
        want.freq = static_cast<int>(format.sampleRate);
        want.format = format.bitsPerSample == 8 ? AUDIO_U8 : AUDIO_S16LSB;
        want.channels = static_cast<Uint8>(format.channels);
        // About 20 ms per callback, a power of two as some drivers want.
        Uint16 samples = 64;
        while (samples < format.sampleRate / 50 && samples < 8192) samples *= 2;
        want.samples = samples;
        want.callback = &SdlSoundBuffer::Callback;
        want.userdata = this;
        SDL_AudioSpec have{};
        std::lock_guard sdl(g_sdlLock);
        m_device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        return m_device != 0;
    }

    SoundResult GetCurrentPosition(std::uint32_t& play) override {
        std::lock_guard lock(m_lock);
        play = m_ring.PlayPosition();
        return SoundResult::kOk;
    }
    SoundResult SetCurrentPosition(std::uint32_t play) override {
        std::lock_guard lock(m_lock);
        m_ring.SetPlayPosition(play);
        return SoundResult::kOk;
    }
    SoundResult Write(std::uint32_t offset, const std::uint8_t* bytes,
                      std::uint32_t length) override {
        std::lock_guard lock(m_lock);
        m_ring.Write(offset, bytes, length);
        return SoundResult::kOk;
    }
    SoundResult Fill(std::uint32_t offset, std::uint8_t value, std::uint32_t length) override {
        std::lock_guard lock(m_lock);
        m_ring.Fill(offset, value, length);
        return SoundResult::kOk;
    }
    SoundResult Play() override {
        {
            std::lock_guard lock(m_lock);
            m_playing = true;
        }
        SDL_PauseAudioDevice(m_device, 0);
        return SoundResult::kOk;
    }
    SoundResult Stop() override {
        // Pausing waits for a running callback, so the play position stays put afterwards.
        SDL_PauseAudioDevice(m_device, 1);
        std::lock_guard lock(m_lock);
        m_playing = false;
        return SoundResult::kOk;
    }
    SoundResult Restore() override { return SoundResult::kOk; }
    SoundResult SetVolume(std::int32_t volume) override {
        std::lock_guard lock(m_lock);
        m_ring.SetVolume(volume);
        return SoundResult::kOk;
    }

  private:
    static void SDLCALL Callback(void* user, Uint8* stream, int length) {
        auto* self = static_cast<SdlSoundBuffer*>(user);
        std::lock_guard lock(self->m_lock);
        if (!self->m_playing || length <= 0) {
            std::fill_n(stream, std::max(length, 0), self->m_silence);
            return;
        }
        self->m_ring.Render(stream, static_cast<std::uint32_t>(length));
    }

    std::mutex m_lock;  // the ring, its play position and the playing flag
    SoundRing m_ring;
    bool m_playing = false;
    std::uint8_t m_silence;
    SDL_AudioDeviceID m_device = 0;
};

class SdlSoundDevice final : public SoundDevice {
  public:
    // `withSdl`: the audio subsystem was initialised for this device and is released with it.
    explicit SdlSoundDevice(bool withSdl) : m_withSdl(withSdl) {}
    ~SdlSoundDevice() override {
        if (m_withSdl) {
            std::lock_guard sdl(g_sdlLock);
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
        }
    }

    SoundResult CreateBuffer(const SoundBufferDesc& desc,
                             std::unique_ptr<SoundBuffer>& buffer) override {
        if (desc.format == nullptr || desc.bufferBytes == 0) return SoundResult::kInvalidParam;
        const WaveFormat& format = *desc.format;
        if (format.channels == 0 || format.sampleRate == 0 ||
            (format.bitsPerSample != 8 && format.bitsPerSample != 16)) {
            return SoundResult::kInvalidParam;
        }
        if (m_withSdl) {
            auto sdl = std::make_unique<SdlSoundBuffer>(desc.bufferBytes, format.bitsPerSample);
            if (sdl->OpenDevice(format)) {
                buffer = std::move(sdl);
                return SoundResult::kOk;
            }
            platform::DebugLog("audio: no SDL device (%s), playing silently\n", SDL_GetError());
        }
        buffer = std::make_unique<SilentSoundBuffer>(desc);
        return SoundResult::kOk;
    }

  private:
    bool m_withSdl;
};

class SdlSoundSystem final : public SoundSystem {
  public:
    SoundResult CreateDevice(std::unique_ptr<SoundDevice>& device) override {
        bool withSdl = false;
        {
            std::lock_guard sdl(g_sdlLock);
            // The program's own handlers end it on SIGTERM and SIGINT; SDL's would swallow them
            // into an event queue nobody reads.
            SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
            withSdl = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
        }
        if (!withSdl) platform::DebugLog("audio: SDL audio unavailable (%s)\n", SDL_GetError());
        device = std::make_unique<SdlSoundDevice>(withSdl);
        return SoundResult::kOk;
    }
};

}  // namespace

SoundSystem& DefaultSoundSystem() {
    static SdlSoundSystem system;
    return system;
}

}  // namespace tarnwell::media
