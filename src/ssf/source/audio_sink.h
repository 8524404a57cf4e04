#pragma once
// What the demultiplexer needs of a channel's audio player. The player lives in the media library
// and implements this; tests use a recording fake.
//
// Threads: every call comes from the thread that runs the file source's tick (the user-interface
// thread). Ownership: Feed takes over `block` (allocated with new std::uint8_t[]) and frees it in
// every case; `frame` points inside it.

#include <cstdint>

#include "ssf/format/guid.h"

namespace tarnwell::ssf {

class AudioSink {
  public:
    virtual ~AudioSink() = default;

    // True while a sound device is open for a stream of `guid`.
    virtual bool IsOpenFor(const Guid& guid) const = 0;
    virtual bool IsOpen() const = 0;
    // 1 when opened; 0 leaves the player silent.
    virtual int Open(const Guid& guid, std::uint32_t samplesPerSecond, std::uint32_t channels) = 0;
    virtual void Close() = 0;
    // A new header in the data: stop the sound and drop everything queued.
    virtual void StopAndClear() = 0;
    // Decodes one coded frame and queues its sound.
    virtual void Feed(std::uint8_t* block, const std::uint8_t* frame, std::int32_t length,
                      std::uint32_t time_ms) = 0;
};

}  // namespace tarnwell::ssf
