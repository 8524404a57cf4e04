// Every picture of a recording reaches the exported AVI file once, at its own place on the 30 fps
// grid and in display order: streams whose frames are stored out of display order (B-frames) and
// motion JPEG included. Pictures are told apart by the frame-number band ssfgen draws into each;
// at the ends of a range each is also held against FFmpeg's decode of the recording's own frames.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "ssf/source/recording_reader.h"
#include "ssfgen/video_encoder.h"
#include "support/cli_runner.h"

namespace {

using namespace tarnwell;
using test::RunShell;
using test::RunTool;
using test::SsfgenFile;
using test::TempDir;

// The rows the clock is drawn on (and its shadow), left out where pictures are compared.
constexpr int kClockRows = 40;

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
        int width = 704, height = 480;
    } cases[] = {
        {"H.264, one B-frame", "--codec h264 --bframes 1"},
        {"H.264, two B-frames", "--codec h264 --bframes 2"},
        {"motion JPEG", "--codec mjpeg"},
        // Each picture two records, its fields coded as two streams of 240 lines.
        {"H.264 field pairs", "--codec h264 --field-pair"},
        // Coded on two encoders, the runs between key frames in turn, written back in order.
        {"H.264 at 1280x720", "--codec h264 --bframes 2", 1280, 720},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string size = std::to_string(c.width) + "x" + std::to_string(c.height);
        const std::string src = SsfgenFile(SSFGEN_PATH, dir, "s.ssf",
                                           std::string(c.source) + " --size " + size +
                                               " --fps 30 --gop 30 --duration-ms 11000 "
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
        EXPECT_NE(probe.out.find("width=" + std::to_string(c.width) +
                                 "|height=" + std::to_string(c.height)),
                  std::string::npos)
            << probe.out;

        const VideoChunks chunks = ReadVideoIndex(target);
        EXPECT_EQ(chunks.gridSlots, 300);
        EXPECT_EQ(chunks.pictures, 300);
        std::vector<int> want(300);
        for (int i = 0; i < 300; ++i) want[static_cast<std::size_t>(i)] = i;
        EXPECT_EQ(FrameNumbers(dir, target, c.width, c.height), want);
    }
}

// The luma of every picture ffmpeg decodes from `path` (`format` its input format, or "" to let
// it tell), in the order it hands them out, below the rows the export's clock is drawn on.
std::vector<std::vector<std::uint8_t>> LumaBelowClock(const TempDir& dir, const std::string& path,
                                                      const std::string& format, int width,
                                                      int height) {
    const std::string raw = (dir / "luma.gray").string();
    const auto r = RunShell("ffmpeg -v error -y " + (format.empty() ? "" : "-f " + format + " ") +
                                "-i " + path + " -vf crop=iw:ih-" + std::to_string(kClockRows) +
                                ":0:" + std::to_string(kClockRows) +
                                " -fps_mode passthrough -f rawvideo -pix_fmt gray " + raw,
                            dir);
    EXPECT_EQ(r.status, 0) << r.err;
    const std::vector<std::uint8_t> bytes = test::ReadAll(raw);
    const std::size_t n = static_cast<std::size_t>(width) * (height - kClockRows);
    std::vector<std::vector<std::uint8_t>> pictures;
    for (std::size_t at = 0; at + n <= bytes.size(); at += n)
        pictures.emplace_back(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                              bytes.begin() + static_cast<std::ptrdiff_t>(at + n));
    return pictures;
}

// The recording's own video frames in file order (deciphered, parts joined): the stream ffmpeg
// decodes as the source.
std::string SourceStream(const TempDir& dir, const std::string& ssf) {
    ssf::RecordingReader reader;
    std::string error;
    EXPECT_TRUE(reader.Open(ssf, error)) << error;
    std::vector<std::uint8_t> stream;
    ssf::RecordUnit unit;
    bool atEnd = false;
    while (reader.Next(unit, atEnd) > 0) {
        if (unit.stream == reader.VideoStream())
            stream.insert(stream.end(), unit.payload, unit.payload + unit.size);
    }
    const std::string path = (dir / "source.es").string();
    std::FILE* f = std::fopen(path.c_str(), "wb");
    EXPECT_NE(f, nullptr);
    if (f != nullptr) {
        std::fwrite(stream.data(), 1, stream.size(), f);
        std::fclose(f);
    }
    return path;
}

double Psnr(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
    double sum = 0;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
        const double d = double(a[i]) - double(b[i]);
        sum += d * d;
    }
    const double mse = sum / double(std::max<std::size_t>(a.size(), 1));
    return mse == 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mse);
}

struct RangeEndCase {
    const char* name;
    const char* source;  // ssfgen options beside size, rate and start
    int duration_ms;
    const char* end;     // the range's last second; it starts with the recording
    int lastPicture;     // the number of the last picture it shows
    const char* format;  // the source stream, for ffmpeg
};

// Exports the case's range and checks every picture: the grid holds pictures 0..lastPicture in
// order, each decoded right. The AVI file's pictures are re-encoded, so each is compared with
// FFmpeg's decode of the recording's own frames by PSNR: a B-frame decoded without the reference
// that follows it comes out 7 to 14 dB below the others, a re-encoded picture within a dB or so
// of them.
void CheckRangeEnd(const RangeEndCase& c) {
    SCOPED_TRACE(c.name);
    constexpr int kWidth = 352, kHeight = 288;
    TempDir dir;
    const std::string src =
        SsfgenFile(SSFGEN_PATH, dir, "s.ssf",
                   std::string(c.source) + " --size 352x288 --fps 30 --duration-ms " +
                       std::to_string(c.duration_ms) + " --start '2026-03-01 08:00:00'");
    const std::string target = (dir / "out.avi").string();
    const auto r = RunTool(
        CLI_PATH, "export " + src + " --start 08:00:00 --end " + c.end + " -o " + target, dir);
    ASSERT_EQ(r.status, 0) << r.err;
    const int count = c.lastPicture + 1;
    const VideoChunks chunks = ReadVideoIndex(target);
    EXPECT_EQ(chunks.gridSlots, count);
    EXPECT_EQ(chunks.pictures, count);
    std::vector<int> want(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) want[static_cast<std::size_t>(i)] = i;
    const std::vector<int> numbers = FrameNumbers(dir, target, kWidth, kHeight);
    EXPECT_EQ(numbers, want);

    const auto source = LumaBelowClock(dir, SourceStream(dir, src), c.format, kWidth, kHeight);
    const auto exported = LumaBelowClock(dir, target, "", kWidth, kHeight);
    ASSERT_EQ(exported.size(), static_cast<std::size_t>(count));
    ASSERT_GT(source.size(), static_cast<std::size_t>(c.lastPicture));
    std::vector<double> psnr;
    for (int i = 0; i < count; ++i)
        psnr.push_back(
            Psnr(exported[static_cast<std::size_t>(i)], source[static_cast<std::size_t>(i)]));
    std::vector<double> sorted = psnr;
    std::sort(sorted.begin(), sorted.end());
    const double median = sorted[sorted.size() / 2];
    EXPECT_GT(median, 20.0);
    for (int i = 0; i < count; ++i)
        EXPECT_GT(psnr[static_cast<std::size_t>(i)], median - 3.0) << "picture " << i;
}

// B-frames at the end of a range that stops between two references decode against the
// reference that follows the range (read, decoded, not exported): H.264 with one to four
// B-frames, key frames every 16 to 61 pictures, ranges of four to six seconds. Each case's last
// pictures are B-frames that refer past the range.
TEST(ExportPictures, RangesEndingBetweenReferencesShowTheirLastPicturesDecodedRight) {
    const RangeEndCase cases[] = {
        {"one B-frame, key frames every 16", "--codec h264 --bframes 1 --gop 16", 8000, "08:00:03",
         119, "h264"},
        {"two B-frames, key frames every 45", "--codec h264 --bframes 2 --gop 45", 6000, "08:00:04",
         149, "h264"},
        {"two B-frames, key frames every 29", "--codec h264 --bframes 2 --gop 29", 8000, "08:00:05",
         179, "h264"},
        {"three B-frames, key frames every 29", "--codec h264 --bframes 3 --gop 29", 8000,
         "08:00:03", 119, "h264"},
        {"three B-frames, key frames every 16", "--codec h264 --bframes 3 --gop 16", 8000,
         "08:00:05", 179, "h264"},
        {"four B-frames, key frames every 45", "--codec h264 --bframes 4 --gop 45", 8000,
         "08:00:03", 119, "h264"},
        {"four B-frames, key frames every 61", "--codec h264 --bframes 4 --gop 61", 8000,
         "08:00:05", 179, "h264"},
    };
    for (const auto& c : cases) CheckRangeEnd(c);
}

// A range that runs to the file's last record keeps that record's picture. Without an index
// inside the file (none, or one in a file beside it) the last record is the file's last bytes;
// with two B-frames it is a B-frame.
TEST(ExportPictures, RangesAtTheEndOfTheFileKeepItsLastRecord) {
    const RangeEndCase cases[] = {
        {"the range ends with the file", "--codec h264 --index none", 5000, "08:00:04", 149,
         "h264"},
        {"the range ends with the file, two B-frames", "--codec h264 --bframes 2 --index none",
         5000, "08:00:04", 149, "h264"},
        {"the index in a file beside it", "--codec h264 --bframes 2 --index idx", 5000, "08:00:04",
         149, "h264"},
        {"the last frame in parts", "--codec h264 --bframes 2 --index none --fragment 300", 5000,
         "08:00:04", 149, "h264"},
        {"sound and POS records between the frames",
         "--codec h264 --bframes 2 --index none --audio ulaw --pos-ms 333", 5000, "08:00:04", 149,
         "h264"},
        {"motion JPEG, the range ends with the file", "--codec mjpeg --index none", 5000,
         "08:00:04", 149, "mjpeg"},
        // The file's last record is picture 150, past the range.
        {"the range ends a picture before the file's last record",
         "--codec h264 --bframes 2 --gop 45 --index none", 5067, "08:00:04", 149, "h264"},
        {"the range ends past the file", "--codec h264 --bframes 2 --index none", 5000, "08:00:06",
         149, "h264"},
    };
    for (const auto& c : cases) CheckRangeEnd(c);
}

}  // namespace
