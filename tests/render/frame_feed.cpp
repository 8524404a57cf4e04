/*
 * Loads a recording's video units into memory and serves them to a decoding thread piece by piece,
 * sleeping when the read position catches up with what has been released. The position is a frame
 * index plus a byte offset, and it shares one mutex with the release count, the stop flag and the
 * piece settings. Releasing, jumping and stopping each notify the condition variable that the
 * fetch sleeps on. A stop persists until Rearm, so a feed that is served again needs that call
 * before its next fetch.
 */
#include "render/frame_feed.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "ssf/source/recording_reader.h"

namespace tarnwell::test {

RecordedVideo ReadRecordedVideo(const std::string& path) {
    RecordedVideo video;
    ssf::RecordingReader reader;
    std::string error;
    EXPECT_TRUE(reader.Open(path, error)) << error;
    const auto& info = reader.Parser().VideoInfo();
    video.guid = info.guid;
    video.width = info.width;
    video.height = info.height;
    ssf::RecordUnit unit;
    bool atEnd = false;
    while (reader.Next(unit, atEnd) == 1) {
        if (unit.stream != reader.VideoStream()) continue;
        video.frames.push_back(
            FeedFrame{std::vector<std::uint8_t>(unit.payload, unit.payload + unit.size),
                      unit.time_ms, unit.keyFrame});
    }
    EXPECT_FALSE(video.frames.empty()) << path;
    return video;
}

void FrameFeed::ReleaseUpTo(std::size_t count) {
    {
        std::lock_guard lock(m_mutex);
        // Clamping keeps m_released within m_frames, so a fetch that gets past its wait always has
        // a valid index.
        m_released = std::min(count, m_frames.size());
    }
    m_changed.notify_all();
}

void FrameFeed::CutAfterFirstPiece(std::size_t index) {
    std::lock_guard lock(m_mutex);
    m_cut = index;
}

void FrameFeed::SetPieceLimit(int bytes) {
    std::lock_guard lock(m_mutex);
    m_pieceLimit = bytes;
}

void FrameFeed::JumpTo(std::size_t index) {
    {
        std::lock_guard lock(m_mutex);
        m_next = std::min(index, m_frames.size());
        m_offset = 0;
    }
    m_changed.notify_all();
}

void FrameFeed::SetOnFrameTaken(std::function<void(std::uint32_t)> taken) {
    std::lock_guard lock(m_mutex);
    m_taken = std::move(taken);
}

bool FrameFeed::WaitingForFrames() const {
    std::lock_guard lock(m_mutex);
    // m_waiting stays true after a release until the sleeper wakes, so the position is compared
    // too.
    return m_waiting && m_next >= m_released;
}

std::size_t FrameFeed::Fetched() const {
    std::lock_guard lock(m_mutex);
    return m_next;
}

int FrameFeed::LateFailures() const {
    std::lock_guard lock(m_mutex);
    return m_lateFailures;
}

void FrameFeed::Rearm() {
    std::lock_guard lock(m_mutex);
    m_stopped = false;
}

int FrameFeed::FetchVideoFrame(std::uint8_t* buffer, int size, int& flags, std::uint32_t& time_ms) {
    std::unique_lock lock(m_mutex);
    m_waiting = true;
    m_changed.wait(lock, [this] { return m_stopped || m_next < m_released; });
    m_waiting = false;
    // A stop wins over frames still released, and leaves flags and time_ms unwritten.
    if (m_stopped) return 0;
    const FeedFrame& frame = m_frames[m_next];
    int limit = size;
    if (m_pieceLimit > 0) limit = std::min(limit, m_pieceLimit);
    const std::size_t left = frame.data.size() - m_offset;
    const std::size_t n = std::min(left, static_cast<std::size_t>(limit));
    std::memcpy(buffer, frame.data.data() + m_offset, n);
    flags = (frame.key ? playback::kPieceKeyFrame : 0) |
            (m_offset == 0 ? playback::kPieceFrameStart : 0);
    time_ms = frame.time_ms;
    m_offset += n;
    // With a 1000-byte frame and a 400-byte limit, the cut returns 400 bytes without the end flag
    // and skips the callback. A frame that fits in one piece is completed normally instead.
    if (m_next == m_cut && m_offset < frame.data.size()) {
        m_offset = 0;  // the rest of it is flushed
        ++m_next;
    } else if (m_offset == frame.data.size()) {
        flags |= playback::kPieceFrameEnd;
        m_offset = 0;
        ++m_next;
        if (m_taken) {
            // The callback is copied and run unlocked, so it can call methods that take this mutex
            // without deadlocking.
            const auto taken = m_taken;
            lock.unlock();
            taken(time_ms);
        }
    }
    return static_cast<int>(n);
}

void FrameFeed::WakeFetch() {
    {
        std::lock_guard lock(m_mutex);
        m_stopped = true;
    }
    m_changed.notify_all();
}

void FrameFeed::DecodeFailedLate() {
    std::lock_guard lock(m_mutex);
    ++m_lateFailures;
}

playback::DecodeStart MakeDecodeStart(const RecordedVideo& video, playback::VideoFrameFeed* feed) {
    playback::DecodeStart start;
    start.streamId = video.guid.bytes;
    start.width = static_cast<std::uint16_t>(video.width);
    start.height = static_cast<std::uint16_t>(video.height);
    // Without frames, the first-frame fields keep their defaults.
    if (!video.frames.empty()) {
        start.firstFrame = video.frames.front().data;
        start.firstTime_ms = video.frames.front().time_ms;
    }
    start.feed = feed;
    return start;
}

}  // namespace tarnwell::test
