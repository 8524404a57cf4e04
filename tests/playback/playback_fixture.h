#pragma once
// A channel group with a fake display on every site, and ssfgen recordings in a temp directory.
// The test thread is the GUI thread: it runs the sites' messages and the sources' ticks while it
// waits (WaitUntil, Spin).

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>
#include <array>
#include <chrono>
#include <memory>
#include <string>

#include "fake_display.h"
#include "playback/channel_group.h"
#include "ssf/format/recording_time.h"
#include "support/cli_runner.h"
#include "support/temp_dir.h"
#include "support/wait_until.h"

namespace tarnwell::test {

class PlaybackFixture : public ::testing::Test {
  protected:
    PlaybackFixture() {
        for (int i = 0; i < playback::ChannelGroup::kChannels; ++i) {
            group.Site(i).SetDisplay(&displays[static_cast<std::size_t>(i)]);
        }
        group.Single().SetDisplay(&singleDisplay);
    }
    ~PlaybackFixture() override { group.Shutdown(); }

    // `options` for `ssfgen file`; 352x288 H.264 at 15 fps by default.
    std::string Recording(const std::string& name, const std::string& options) {
        return SsfgenFile(SSFGEN_PATH, dir, name, options);
    }

    playback::ChannelOpenRecord Record(const std::string& path) {
        playback::ChannelOpenRecord r;
        r.filePath = QString::fromStdString(path);
        r.title = QStringLiteral("CAM");
        return r;
    }

    // Processes events for `duration`.
    static void Spin(std::chrono::milliseconds duration) {
        const auto end = std::chrono::steady_clock::now() + duration;
        while (std::chrono::steady_clock::now() < end) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            QThread::msleep(1);
        }
    }

    static std::int64_t Seconds(int y, int mo, int d, int h, int mi, int s) {
        return ssf::RecordingSeconds({y, mo, d, h, mi, s});
    }

    TempDir dir;
    std::array<FakeDisplay, playback::ChannelGroup::kChannels> displays;
    FakeDisplay singleDisplay;
    playback::ChannelGroup group;
};

}  // namespace tarnwell::test
