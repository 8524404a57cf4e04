// Every picture of a recording reaches the exported AVI file once, at its own place on the 30 fps
// grid and in display order: streams whose frames are stored out of display order (B-frames) and
// motion JPEG included. Pictures are told apart by the frame-number band ssfgen draws into each.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ssfgen/video_encoder.h"
#include "support/cli_runner.h"

namespace {

using namespace tarnwell;
using test::RunShell;
using test::RunTool;
using test::SsfgenFile;
using test::TempDir;

struct VideoChunks {
    int gridSlots = 0;  // index entries of the video stream
    int pictures = 0;   // of them, the ones that hold a coded picture
};

std::uint32_t U32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

// The video entries of the file's index (idx1), found by walking the top-level chunks.
VideoChunks ReadVideoIndex(const std::string& avi) {
    const std::vector<std::uint8_t> b = test::ReadAll(avi);
    VideoChunks out;
    std::size_t at = 12;  // "RIFF", size, "AVI "
    while (at + 8 <= b.size()) {
        const std::uint32_t size = U32(b, at + 4);
        if (std::equal(b.begin() + static_cast<std::ptrdiff_t>(at),
                       b.begin() + static_cast<std::ptrdiff_t>(at) + 4, "idx1")) {
            for (std::size_t e = at + 8; e + 16 <= at + 8 + size && e + 16 <= b.size(); e += 16) {
                if (b[e] != '0' || b[e + 1] != '0' || b[e + 2] != 'd' || b[e + 3] != 'c') continue;
                ++out.gridSlots;
                if (U32(b, e + 12) != 0) ++out.pictures;
            }
            return out;
        }
        at += 8 + size + (size & 1);
    }
    ADD_FAILURE() << "no idx1 in " << avi;
    return out;
}

// The frame numbers spelled by the band of every picture ffmpeg decodes from the file, in the
// order it decodes them.
std::vector<int> FrameNumbers(const TempDir& dir, const std::string& avi, int width, int height) {
    const int band = ssfgen::FrameNumberBand::Height(height);
    const int cell = ssfgen::FrameNumberBand::CellWidth(width);
    // Only the band's rows are kept.
    const std::string raw = (dir / "bands.gray").string();
    const auto r = RunShell(
        "ffmpeg -v error -y -i " + avi + " -vf crop=iw:" + std::to_string(band) + ":0:ih-" +
            std::to_string(band) + " -fps_mode passthrough -f rawvideo -pix_fmt gray " + raw,
        dir);
    EXPECT_EQ(r.status, 0) << r.err;
    const std::vector<std::uint8_t> bytes = test::ReadAll(raw);
    const std::size_t pictureBytes = static_cast<std::size_t>(width) * band;
    std::vector<int> numbers;
    for (std::size_t p = 0; p + pictureBytes <= bytes.size(); p += pictureBytes) {
        int number = 0;
        for (int k = 0; k < ssfgen::FrameNumberBand::kCells; ++k) {
            // The middle of the cell, clear of the coding's ringing at its edges.
            int sum = 0, n = 0;
            for (int y = band / 4; y < band - band / 4; ++y) {
                for (int x = k * cell + cell / 4; x < (k + 1) * cell - cell / 4; ++x, ++n)
                    sum += bytes[p + static_cast<std::size_t>(y) * width + x];
            }
            number = number * 2 + (sum > 128 * n ? 1 : 0);
        }
        numbers.push_back(number);
    }
    return numbers;
}

// Ten seconds at 30 fps give 300 grid gridSlots, each holding its own picture, pictures 0 to 299 in
// order. (The recording runs a second longer, so the range does not end at the file's end.)
TEST(ExportPictures, EveryPictureOnceAtItsPlaceInDisplayOrder) {
    const struct {
        const char* name;
        const char* source;
    } cases[] = {
        {"H.264, one B-frame", "--codec h264 --bframes 1"},
        {"H.264, two B-frames", "--codec h264 --bframes 2"},
        {"motion JPEG", "--codec mjpeg"},
        // Each picture two records, its fields coded as two streams of 240 lines.
        {"H.264 field pairs", "--codec h264 --field-pair"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string src =
            SsfgenFile(SSFGEN_PATH, dir, "s.ssf",
                       std::string(c.source) +
                           " --size 704x480 --fps 30 --gop 30 --duration-ms 11000 "
                           "--start '2026-03-01 08:00:00'");
        const std::string target = (dir / "out.avi").string();
        const auto r = RunTool(
            CLI_PATH, "export " + src + " --start 08:00:00 --end 08:00:09 -o " + target, dir);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.out.find("Convert Complete!"), std::string::npos);
        const auto check = test::FfmpegDecodeAll(target, dir);
        EXPECT_EQ(check.status, 0);
        EXPECT_EQ(check.err, "");
        const auto probe = RunShell(
            "ffprobe -v error -select_streams v -show_entries stream=width,height -of compact " +
                target,
            dir);
        EXPECT_NE(probe.out.find("width=704|height=480"), std::string::npos) << probe.out;

        const VideoChunks chunks = ReadVideoIndex(target);
        EXPECT_EQ(chunks.gridSlots, 300);
        EXPECT_EQ(chunks.pictures, 300);
        std::vector<int> want(300);
        for (int i = 0; i < 300; ++i) want[static_cast<std::size_t>(i)] = i;
        EXPECT_EQ(FrameNumbers(dir, target, 704, 480), want);
    }
}

// The ends of a range: a range that runs to the file's last record keeps that record's picture,
// and B-frames at the end of a range that stops between two references decode against the
// reference that follows the range (read, decoded, not exported).
TEST(ExportPictures, TheLastPicturesOfARangeAreTheRightOnes) {
    const struct {
        const char* name;
        const char* source;
        int duration_ms;
    } cases[] = {
        // Without an index inside the file, its last record is the last video frame.
        {"the range ends with the file", "--codec h264 --index none", 5000},
        {"the range ends with the file, two B-frames", "--codec h264 --bframes 2 --index none",
         5000},
        {"motion JPEG, the range ends with the file", "--codec mjpeg --index none", 5000},
        // Key frames every 45 pictures: pictures 148 and 149 are B-frames that refer to 150.
        {"two B-frames, the range ends between references", "--codec h264 --bframes 2 --gop 45",
         6000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string src =
            SsfgenFile(SSFGEN_PATH, dir, "s.ssf",
                       std::string(c.source) + " --size 352x288 --fps 30 --duration-ms " +
                           std::to_string(c.duration_ms) + " --start '2026-03-01 08:00:00'");
        const std::string target = (dir / "out.avi").string();
        const auto r = RunTool(
            CLI_PATH, "export " + src + " --start 08:00:00 --end 08:00:04 -o " + target, dir);
        ASSERT_EQ(r.status, 0) << r.err;
        const VideoChunks chunks = ReadVideoIndex(target);
        EXPECT_EQ(chunks.gridSlots, 150);
        EXPECT_EQ(chunks.pictures, 150);
        std::vector<int> want(150);
        for (int i = 0; i < 150; ++i) want[static_cast<std::size_t>(i)] = i;
        EXPECT_EQ(FrameNumbers(dir, target, 352, 288), want);
    }
}

}  // namespace
