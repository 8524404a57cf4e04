#pragma once
// A stand-in for a playback site in the window tests: the video frames of a generated backup,
// read with the engine's recording reader, served to a window's decode thread one by one (in
// pieces when the window's buffer is smaller), as far as the test has let them through.
//
// Threads: the test thread fills and releases; the window's decode thread fetches. Everything
// shared is under the feed's mutex.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "playback/channel_display.h"
#include "ssf/format/guid.h"

namespace tarnwell::test {

struct FeedFrame {
    std::vector<std::uint8_t> data;
    std::uint32_t time_ms = 0;
    bool key = false;
};

// The video frames and stream description of a backup file; fails the test when it cannot be
// read.
struct RecordedVideo {
    ssf::Guid guid;
    int width = 0;
    int height = 0;
    std::vector<FeedFrame> frames;
};
RecordedVideo ReadRecordedVideo(const std::string& path);

class FrameFeed : public playback::VideoFrameFeed {
  public:
    explicit FrameFeed(std::vector<FeedFrame> frames) : m_frames(std::move(frames)) {}

    // Lets frames up to (not including) `count` be fetched.
    void ReleaseUpTo(std::size_t count);
    void ReleaseAll() { ReleaseUpTo(m_frames.size()); }
    // Pieces no larger than this (0: as large as the window asks).
    void SetPieceLimit(int bytes);
    // Frame `index` is cut off after its first piece, as a site's flush in the middle of it does:
    // the next piece is the start of the frame after it.
    void CutAfterFirstPiece(std::size_t index);
    // The next frame served is `index` (a site's flush and seek); released frames stay released.
    void JumpTo(std::size_t index);
    // Called on the fetching thread with each frame's time once its last piece is taken (as a
    // site's fetch sets the time text). Set before decoding starts.
    void SetOnFrameTaken(std::function<void(std::uint32_t)> taken);
    std::size_t Fetched() const;
    // The fetching thread waits in FetchVideoFrame with every released frame taken: whatever it
    // took before has been shown or dropped.
    bool WaitingForFrames() const;
    int LateFailures() const;
    // Serving starts again (a new StartDecode).
    void Rearm();

    int FetchVideoFrame(std::uint8_t* buffer, int size, int& flags,
                        std::uint32_t& time_ms) override;
    void WakeFetch() override;
    void DecodeFailedLate() override;

  private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<FeedFrame> m_frames;
    std::size_t m_released = 0;
    std::size_t m_next = 0;
    std::size_t m_offset = 0;  // into frame m_next, for pieces
    int m_pieceLimit = 0;
    std::size_t m_cut = SIZE_MAX;
    bool m_stopped = false;
    bool m_waiting = false;
    int m_lateFailures = 0;
    std::function<void(std::uint32_t)> m_taken;
};

// The DecodeStart a site would give for `video` served by `feed`.
playback::DecodeStart MakeDecodeStart(const RecordedVideo& video, playback::VideoFrameFeed* feed);

}  // namespace tarnwell::test
