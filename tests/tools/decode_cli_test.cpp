// tarnwell-cli decode on backups written by ssfgen, against the ffmpeg command's decoding of the
// same elementary streams.

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "media/colour/colour_converter.h"
#include "ssf/format/record_reader.h"
#include "ssf/source/fragment_assembler.h"
#include "support/cli_runner.h"

namespace {

using tarnwell::test::CommandResult;
using tarnwell::test::ReadAll;
using tarnwell::test::RunShell;
using tarnwell::test::RunTool;
using tarnwell::test::SsfgenFile;
using tarnwell::test::TempDir;

// Entry i of times belongs to the i-th frame in the elementary stream, in stored order, so the two
// must grow together.
struct Frames {
    std::vector<std::uint32_t> times;
    std::string elementaryStream;  // path of the video frames written back to back
};

// The video frames as the plain reader finds them, written out for the ffmpeg command.
Frames VideoFrames(const TempDir& dir, const std::string& path) {
    Frames out;
    tarnwell::ssf::RecordReader reader;
    EXPECT_TRUE(reader.Open(path)) << reader.ErrorText();
    tarnwell::ssf::FragmentAssembler assembler;
    tarnwell::ssf::Record r;
    out.elementaryStream = (dir / "video.es").string();
    std::FILE* f = std::fopen(out.elementaryStream.c_str(), "wb");
    // Any result other than a record ends the loop, so a file that fails to open or breaks off
    // gives fewer frames rather than an endless read.
    while (reader.Next(r) == tarnwell::ssf::ReadResult::kRecord) {
        // Stream 0 is the video. Skipping the other streams here also keeps their fragments out of
        // the assembler.
        if (r.header.stream != 0) continue;
        if (r.header.fragmented) {
            // Add gives a value only once a frame is complete. Until then neither bytes nor a time
            // are written, so a frame in several fragments still counts once.
            if (auto whole = assembler.Add(r.header, r.Payload())) {
                std::fwrite(whole->payload.data(), 1, whole->payload.size(), f);
                out.times.push_back(whole->time_ms);
            }
            continue;
        }
        std::fwrite(r.Payload(), 1, r.header.payloadSize, f);
        out.times.push_back(r.header.time_ms);
    }
    // Closing flushes the buffered bytes; the ffmpeg command opens this path afterwards and needs
    // the whole stream.
    std::fclose(f);
    return out;
}

// Drops the header lines, which start with '#' in framemd5 output, and empty lines, so that one
// remaining line stands for one picture.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line[0] != '#') lines.push_back(line);
    }
    return lines;
}

std::vector<std::string> FfmpegMd5s(const TempDir& dir, const std::string& es,
                                    const std::string& format) {
    // Passthrough stops ffmpeg from repeating or dropping pictures to fit a frame rate, which
    // would upset the count. The fixed pixel format makes the hashes cover planar 4:2:0 bytes.
    const CommandResult r = RunShell("ffmpeg -nostdin -v error -f " + format + " -i " + es +
                                         " -fps_mode passthrough -f framemd5 -pix_fmt yuv420p -",
                                     dir);
    EXPECT_EQ(r.status, 0) << r.err;
    std::vector<std::string> md5s;
    // The hash is the last column. find_last_of looks for either a comma or a space, so the
    // padding between columns is cut off as well.
    for (const std::string& line : Lines(r.out))
        md5s.push_back(line.substr(line.find_last_of(", ") + 1));
    return md5s;
}

struct StreamCase {
    const char* name;
    const char* options;
    const char* format;  // of the elementary stream, for the ffmpeg command
};

// Every picture's MD5 and time, and the number of pictures, agree with ffmpeg's decoding of the
// same frames, cropped sizes included; pictures come in display order, each with its own time
// (frames stored out of display order included).
TEST(DecodeCli, PicturesEqualFfmpeg) {
    // The cases differ in what they exercise: --fragment goes through the assembler, --bframes
    // stores pictures out of display order, and 1080 is not a multiple of 16, so H.264 codes 68
    // rows of macroblocks (1088 lines) and crops 8.
    const StreamCase cases[] = {
        {"H.264 CIF", "--codec h264 --size 352x288 --duration-ms 2000 --gop 10", "h264"},
        {"H.264 D1", "--codec h264 --size 704x480 --duration-ms 1400 --fragment 4000", "h264"},
        {"H.264 1080 coded as 1088", "--codec h264 --size 1920x1080 --duration-ms 700", "h264"},
        {"H.264 two B-frames", "--codec h264 --bframes 2 --size 352x288 --duration-ms 2000",
         "h264"},
        {"MPEG-4 D1", "--codec mpeg4 --size 704x480 --duration-ms 1400", "m4v"},
        {"MPEG-4 half height", "--codec mpeg4 --size 352x240 --duration-ms 2000 --gop 7", "m4v"},
    };
    for (const StreamCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string path = SsfgenFile(SSFGEN_PATH, dir, "a.ssf", c.options);
        const Frames frames = VideoFrames(dir, path);
        const auto want = FfmpegMd5s(dir, frames.elementaryStream, c.format);
        // This check and the one on lines.size() make all three lists equally long, which the
        // indexing in the loop below relies on.
        ASSERT_EQ(want.size(), frames.times.size());
        // Both decoders give pictures in display order, while the recorded times are in stored
        // order. With two B-frames at 15 a second, stored times 0, 200, 66, 133 become 0, 66, 133,
        // 200.
        std::vector<std::uint32_t> displayTimes = frames.times;
        std::sort(displayTimes.begin(), displayTimes.end());
        const CommandResult r = RunTool(CLI_PATH, "decode " + path + " --framemd5", dir);
        ASSERT_EQ(r.status, 0) << r.err;
        const auto lines = Lines(r.out);
        ASSERT_EQ(lines.size(), want.size());
        for (std::size_t i = 0; i < lines.size(); ++i) {
            EXPECT_EQ(lines[i], std::to_string(displayTimes[i]) + "," + want[i]) << "picture " << i;
        }
    }
}

// Peak signal-to-noise ratio over n bytes, all planes together. If every byte is off by one, sum
// equals n and the result is about 48.1 dB, which fails a limit of 50; that limit allows a mean
// squared error of about 0.65.
double Psnr(const std::uint8_t* a, const std::uint8_t* b, std::size_t n) {
    double sum = 0;
    for (std::size_t i = 0; i < n; ++i) sum += (double(a[i]) - b[i]) * (double(a[i]) - b[i]);
    // Identical pictures would divide by zero, so they get 99, above the limit the caller sets.
    return sum == 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 * double(n) / sum);
}

// Motion JPEG: two correct decoders may round the inverse DCT differently, so every picture must
// come within 50 dB of ffmpeg's (left in the JPEG's full range), with the same count.
TEST(DecodeCli, MotionJpegWithin50DbOfFfmpeg) {
    TempDir dir;
    const std::string path =
        SsfgenFile(SSFGEN_PATH, dir, "m.ssf", "--codec mjpeg --size 704x480 --duration-ms 1000");
    const Frames frames = VideoFrames(dir, path);
    const std::string ours = (dir / "ours.yuv").string(), theirs = (dir / "theirs.yuv").string();
    ASSERT_EQ(RunTool(CLI_PATH, "decode " + path + " --yuv " + ours, dir).status, 0);
    // yuvj420p keeps the values at 0 to 255. Plain yuv420p would squeeze them into the limited
    // range and lower the ratio for a reason unrelated to decoding.
    ASSERT_EQ(RunShell("ffmpeg -nostdin -v error -f mjpeg -i " + frames.elementaryStream +
                           " -fps_mode passthrough -f rawvideo -pix_fmt yuvj420p " + theirs,
                       dir)
                  .status,
              0);
    const auto a = ReadAll(ours), b = ReadAll(theirs);
    // A full luma plane and two chroma planes of a quarter its size: 337920 * 3 / 2 = 506880
    // bytes.
    const std::size_t picture = 704 * 480 * 3 / 2;
    // The loop reads at i * picture without a bounds check, so both files must have exactly this
    // size first.
    ASSERT_EQ(a.size(), frames.times.size() * picture);
    ASSERT_EQ(b.size(), a.size());
    for (std::size_t i = 0; i < frames.times.size(); ++i) {
        EXPECT_GE(Psnr(a.data() + i * picture, b.data() + i * picture, picture), 50.0)
            << "picture " << i;
    }
}

// --count stops after N pictures; -o writes them as PNG through the colour converter.
TEST(DecodeCli, CountAndPngOutput) {
    TempDir dir;
    const std::string path =
        SsfgenFile(SSFGEN_PATH, dir, "p.ssf", "--codec h264 --size 176x144 --duration-ms 2000");
    const CommandResult md5 = RunTool(CLI_PATH, "decode " + path + " --count 3 --framemd5", dir);
    ASSERT_EQ(md5.status, 0) << md5.err;
    EXPECT_EQ(Lines(md5.out).size(), 3u);

    const std::string yuv = (dir / "p.yuv").string();
    ASSERT_EQ(RunTool(CLI_PATH, "decode " + path + " --count 2 --yuv " + yuv, dir).status, 0);
    const auto pictures = ReadAll(yuv);
    // Two pictures of 38016 bytes each; the second one is used again below as the source for the
    // conversion.
    ASSERT_EQ(pictures.size(), 2u * 176 * 144 * 3 / 2);

    const std::string out = (dir / "png").string();
    ASSERT_EQ(RunTool(CLI_PATH, "decode " + path + " --count 2 -o " + out, dir).status, 0);
    // The name holds the picture's index from zero and its time in milliseconds: the second
    // picture at 15 a second is at 1000 / 15, cut to 66.
    const std::string second = out + "/frame000001_0000000066.png";
    png_image image{};
    // libpng's simplified reader needs a zeroed structure with the version set before the first
    // call.
    image.version = PNG_IMAGE_VERSION;
    ASSERT_NE(png_image_begin_read_from_file(&image, second.c_str()), 0) << second;
    // Reading the header fills in the file's own format, so the wanted one is set after it, and
    // before PNG_IMAGE_SIZE, which computes the buffer size from it.
    image.format = PNG_FORMAT_BGR;
    std::vector<std::uint8_t> bgr(PNG_IMAGE_SIZE(image));
    ASSERT_NE(png_image_finish_read(&image, nullptr, bgr.data(), 0, nullptr), 0);
    ASSERT_EQ(image.width, 176u);
    ASSERT_EQ(image.height, 144u);

    // The same picture converted here, rows turned top-down.
    tarnwell::media::ColourConverter cvt;
    ASSERT_EQ(cvt.Allocate(176, 144, 0), 1);
    // Skips the first picture, so that the conversion starts from the same picture as the PNG with
    // index 1.
    const std::uint8_t* p = pictures.data() + 176 * 144 * 3 / 2;
    // The planes lie back to back: U starts 25344 bytes after Y, and V another 6336 bytes on.
    const std::uint8_t* planes[3] = {p, p + 176 * 144, p + 176 * 144 + 88 * 72};
    const std::uint8_t* rgb = cvt.I420ToRgb24(176, 144, planes, 176, 88);
    for (int y = 0; y < 144; ++y) {
        // The converter's rows run bottom-up, so PNG row 0 is compared with its row 143. The bytes
        // are compared as they stand with a BGR image, so the converter's order is blue first,
        // despite the method's name.
        ASSERT_EQ(0, std::memcmp(bgr.data() + y * 176 * 3, rgb + (143 - y) * 176 * 3, 176 * 3))
            << "row " << y;
    }
}

TEST(DecodeCli, UsageAndFailures) {
    TempDir dir;
    // Status 2 means wrong usage and 1 a failed run. x.ssf does not exist here, so getting 2 also
    // shows that the arguments are checked before the file is opened.
    EXPECT_EQ(RunTool(CLI_PATH, "decode", dir).status, 2);
    EXPECT_EQ(RunTool(CLI_PATH, "decode x.ssf", dir).status, 2) << "an output is required";
    EXPECT_EQ(RunTool(CLI_PATH, "decode x.ssf --framemd5 --yuv a.yuv", dir).status, 2)
        << "one output only";
    EXPECT_EQ(RunTool(CLI_PATH, "decode x.ssf --count -1 --framemd5", dir).status, 2);
    const CommandResult missing =
        RunTool(CLI_PATH, "decode " + (dir / "none.ssf").string() + " --framemd5", dir);
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err, "tarnwell-cli: " + (dir / "none.ssf").string() + ": File not found !\n");
    // A recording with sound only, to show that having no video is not an error.
    const std::string silent =
        SsfgenFile(SSFGEN_PATH, dir, "n.ssf", "--codec none --audio ulaw --duration-ms 500");
    const CommandResult none = RunTool(CLI_PATH, "decode " + silent + " --framemd5", dir);
    EXPECT_EQ(none.status, 0) << "a file without video has no pictures";
    // The raw output is checked, not Lines(), so even header lines beginning with '#' would fail
    // this.
    EXPECT_TRUE(none.out.empty());
}

}  // namespace
