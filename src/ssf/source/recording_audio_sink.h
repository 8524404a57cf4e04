#pragma once
// An audio sink that plays nothing and records what the demultiplexer hands it: the stream it was
// opened for, how often it was opened, closed and stopped, and every frame with its time. Tests
// and the fuzz target read the record; CLI commands derive from it to act on each frame as it
// comes and keep the open-stream bookkeeping.
//
// Threads: like every AudioSink, called on the thread that drives the demultiplexer; read the
// record on that thread too (nothing is locked). Ownership: Feed frees the block it is handed
// before it returns; the recorded frames are the sink's own copies.

#include <cstdint>
#include <vector>

#include "ssf/format/guid.h"
#include "ssf/source/audio_sink.h"

namespace tarnwell::ssf {

class RecordingAudioSink : public AudioSink {
  public:
    // What Feed keeps of each frame: the bytes too, only the time and length, or nothing but the
    // count (for a whole recording's worth of frames used as they come).
    enum class Keep { kBytes, kTimeAndLength, kCount };

    struct Frame {
        std::uint32_t time_ms = 0;
        std::int32_t length = 0;          // as handed to Feed
        std::vector<std::uint8_t> bytes;  // empty unless Keep::kBytes

        friend bool operator==(const Frame&, const Frame&) = default;
    };

    explicit RecordingAudioSink(Keep keep = Keep::kBytes) : m_keep(keep) {}

    bool IsOpenFor(const Guid& guid) const override { return m_open && guid == m_guid; }
    bool IsOpen() const override { return m_open; }
    // Always opens (returns 1) and remembers the format.
    int Open(const Guid& guid, std::uint32_t samplesPerSecond, std::uint32_t channels) override;
    void Close() override;
    void StopAndClear() override;
    void Feed(std::uint8_t* block, const std::uint8_t* frame, std::int32_t length,
              std::uint32_t time_ms) override;

    // The format of the last Open.
    const Guid& StreamGuid() const { return m_guid; }
    std::uint32_t Rate_hz() const { return m_rate_hz; }
    std::uint32_t Channels() const { return m_channels; }

    int Opens() const { return m_opens; }
    int Closes() const { return m_closes; }
    int StopAndClears() const { return m_stopAndClears; }
    // Every frame fed, in order; empty with Keep::kCount.
    const std::vector<Frame>& Frames() const { return m_frames; }
    std::uint64_t FrameCount() const { return m_frameCount; }

  private:
    Keep m_keep;
    std::uint64_t m_frameCount = 0;
    bool m_open = false;
    Guid m_guid;
    std::uint32_t m_rate_hz = 0;
    std::uint32_t m_channels = 0;
    int m_opens = 0;
    int m_closes = 0;
    int m_stopAndClears = 0;
    std::vector<Frame> m_frames;
};

}  // namespace tarnwell::ssf
