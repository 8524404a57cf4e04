#pragma once
// What the window tests share: reading the frame-number band back from a grabbed cell, the due
// picture on a clock, and a fixture that generates backups and makes windows timed by a clock
// the test moves.
//
// Threads: the test thread.

#include <gtest/gtest.h>

#include <QImage>
#include <QThread>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "render/frame_feed.h"
#include "render/video_window.h"
#include "support/cli_runner.h"
#include "support/frame_band.h"
#include "support/temp_dir.h"
#include "support/wait_until.h"

namespace tarnwell::render {

using test::FrameFeed;
using test::ReadBand;
using test::RecordedVideo;

// The pictures' times in display order (frames with B-frames come in coding order).
inline std::vector<std::uint32_t> PictureTimes(const RecordedVideo& video) {
    std::vector<std::uint32_t> times;
    for (const auto& f : video.frames) times.push_back(f.time_ms);
    std::sort(times.begin(), times.end());
    return times;
}

// The index of the picture due at `clock_ms`: the last whose time is at most clock + 9.
inline int DueIndex(const std::vector<std::uint32_t>& times, std::uint32_t clock_ms) {
    int due = -1;
    for (std::size_t i = 0; i < times.size(); ++i) {
        if (times[i] <= clock_ms + 9) due = static_cast<int>(i);
    }
    return due;
}

class VideoWindowTest : public ::testing::Test {
  protected:
    RecordedVideo Generate(const std::string& name, const std::string& options) {
        const std::string path = test::SsfgenFile(SSFGEN_PATH, m_dir, name, options);
        m_path = path;
        return test::ReadRecordedVideo(path);
    }

    // A window of `size` with captions off, timed by m_timing.
    std::unique_ptr<VideoWindow> MakeWindow(QSize size) {
        auto window = std::make_unique<VideoWindow>(0, nullptr);
        window->resize(size);
        window->SetCaptionFlags(CaptionFlags{false, false, false, false, false});
        window->SetTiming(&m_timing);
        window->SetDeinterlaceMode(0);
        return window;
    }

    // Waits until the window shows picture `index`.
    static bool Shows(VideoWindow& window, int index) {
        return test::WaitUntil([&] { return ReadBand(window.GrabPicture()) == index; });
    }

    test::TempDir m_dir;
    std::string m_path;
    playback::ChannelTiming m_timing;
};

}  // namespace tarnwell::render
