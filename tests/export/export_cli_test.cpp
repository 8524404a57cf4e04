// Exports run as a user runs them, checked with FFmpeg's own tools.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QFont>
#include <QImage>
#include <QPainter>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "export/overlay.h"
#include "ssf/format/bytes.h"
#include "ssfgen/content.h"
#include "ssfgen/ssf_writer.h"
#include "support/cli_runner.h"

namespace {

using tarnwell::test::FfmpegDecodeAll;
using tarnwell::test::ReadText;
using tarnwell::test::RunShell;
using tarnwell::test::RunTool;
using tarnwell::test::SsfgenFile;
using tarnwell::test::TempDir;

std::string Probe(const TempDir& dir, const std::string& avi) {
    return RunShell(
               "ffprobe -v error -count_frames -show_entries "
               "stream=codec_type,codec_name,width,height,sample_rate,nb_read_frames -of compact " +
                   avi,
               dir)
        .out;
}

TEST(ExportCli, ExportsPlayInFfmpegWithTheExpectedStreams) {
    struct Case {
        const char* source;
        bool audio;
        const char* video;  // expected video stream line
        int frames;         // decodable pictures: one for every source frame
        int rate = 8000;    // the audio stream's rate
    };
    const Case cases[] = {
        {"--codec h264 --size 352x288 --audio ulaw", true,
         "codec_name=mpeg4|codec_type=video|width=352|height=288", 30},
        {"--codec h264 --size 352x288 --fragment 3000", false,
         "codec_name=mpeg4|codec_type=video|width=352|height=288", 30},
        // A field-sized picture is exported at twice its height.
        {"--codec mpeg4 --size 704x240 --audio alaw", true,
         "codec_name=mpeg4|codec_type=video|width=704|height=480", 30},
        {"--codec h264 --size 720x576 --version 15", false,
         "codec_name=mpeg4|codec_type=video|width=720|height=576", 30},
        // The 16-byte-header ADPCM form plays at 16 kHz; key frames enciphered by the recorder.
        {"--codec h264 --size 352x288 --audio adpcm-16 --encryption 0x13 --key 0A0B0C0D", true,
         "codec_name=mpeg4|codec_type=video|width=352|height=288", 30, 16000},
        {"--codec mpeg4 --size 352x288 --audio g723-header --encryption 0x10 --key 01020304", true,
         "codec_name=mpeg4|codec_type=video|width=352|height=288", 30},
    };
    TempDir dir;
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        // Names appended, not "s" + std::to_string(i): GCC 12 at -O3 reports a false -Wrestrict
        // for operator+ on a temporary string.
        const std::string name = std::to_string(i++);
        const std::string src =
            SsfgenFile(SSFGEN_PATH, dir, std::string("s").append(name).append(".ssf"),
                       std::string(c.source) + " --duration-ms 2000 --start '2026-03-01 08:00:00'");
        const std::string target = (dir / std::string("out").append(name).append(".avi")).string();
        const auto r = RunTool(CLI_PATH,
                               "export " + src + " --start 08:00:00 --end 08:00:01 " +
                                   (c.audio ? "--audio " : "") + "-o " + target,
                               dir);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.out.find("Convert Complete!"), std::string::npos);
        const auto check = FfmpegDecodeAll(target, dir);
        EXPECT_EQ(check.status, 0);
        EXPECT_EQ(check.err, "");
        const std::string probe = Probe(dir, target);
        EXPECT_NE(probe.find(std::string(c.video) + "|nb_read_frames=" + std::to_string(c.frames)),
                  std::string::npos)
            << probe;
        EXPECT_NE(probe.find("codec_name=pcm_s16le|codec_type=audio|sample_rate=" +
                             std::to_string(c.rate)),
                  std::string::npos)
            << probe;
        if (c.audio) {
            // Sound was written, not just declared.
            EXPECT_EQ(probe.find("sample_rate=" + std::to_string(c.rate) + "|nb_read_frames=0"),
                      std::string::npos)
                << probe;
        }
        const auto verify = RunTool(CLI_PATH, "verify " + target, dir);
        EXPECT_EQ(verify.status, 0);
        EXPECT_EQ(verify.out, "This file is original AVI File\n");
    }
}

// Pixels where the clock's white text falls, for a given text, at 704 x 480.
std::vector<bool> TextMask(const std::string& text) {
    QImage image(704, 480, QImage::Format_Grayscale8);
    image.fill(0);
    QPainter p(&image);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(tarnwell::avi::OverlayFontHeight(704));
    p.setFont(font);
    p.setPen(Qt::white);
    const int at = 5 + tarnwell::avi::ClockOffset(704);
    p.drawText(QRect(at, at, 320 - at, 240), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
               QString::fromStdString(text));
    p.end();
    std::vector<bool> mask(704 * 480);
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 704; ++x)
            mask[static_cast<std::size_t>(y) * 704 + x] = image.constScanLine(y)[x] > 200;
    }
    return mask;
}

// One grey picture of the exported file, the first at or after `seconds`.
std::vector<std::uint8_t> GreyFrameAt(const TempDir& dir, const std::string& avi, double seconds) {
    const std::string raw = (dir / "frame.gray").string();
    RunShell("ffmpeg -v error -y -ss " + std::to_string(seconds) + " -i " + avi +
                 " -frames:v 1 -f rawvideo -pix_fmt gray " + raw,
             dir);
    return tarnwell::test::ReadAll(raw);
}

TEST(ExportCli, TheClockShowsEachSecondAndStopsTheHourAt23) {
    TempDir dir;
    const std::string src = SsfgenFile(SSFGEN_PATH, dir, "clock.ssf",
                                       "--codec h264 --size 704x480 --fps 10 --duration-ms 10500 "
                                       "--start '2026-12-31 23:59:55'");
    const std::string target = (dir / "clock.avi").string();
    const auto r =
        RunTool(CLI_PATH, "export " + src + " --start 23:59:55 --end 00:00:04 -o " + target, dir);
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> texts;
    for (int s = 55; s <= 59; ++s) texts.push_back("2026/12/31 23:59:" + std::to_string(s));
    for (int s = 0; s <= 4; ++s) texts.push_back("2026/12/31 23:00:0" + std::to_string(s));
    std::vector<std::vector<bool>> masks;
    for (const auto& t : texts) masks.push_back(TextMask(t));
    for (int k = 0; k < 10; ++k) {
        const auto frame = GreyFrameAt(dir, target, k + 0.5);
        ASSERT_EQ(frame.size(), 704u * 480u) << k;
        // The candidate whose white strokes are brightest in the picture is the text drawn there.
        int best = -1;
        double bestMean = -1;
        for (std::size_t c = 0; c < masks.size(); ++c) {
            double sum = 0;
            int n = 0;
            for (std::size_t i = 0; i < frame.size(); ++i) {
                if (masks[c][i]) {
                    sum += frame[i];
                    ++n;
                }
            }
            const double mean = sum / n;
            if (mean > bestMean) {
                bestMean = mean;
                best = static_cast<int>(c);
            }
        }
        EXPECT_EQ(best, k) << "at " << k + 0.5 << " s the clock reads "
                           << texts[static_cast<std::size_t>(best)];
        EXPECT_GT(bestMean, 200);
    }
}

TEST(ExportCli, FailuresAndCancelsLeaveNoLitter) {
    TempDir dir;
    // A stream whose key frames do not decode: a clear failure, nothing written.
    const std::string undecodable = (dir / "u.ssf").string();
    {
        tarnwell::ssfgen::FileHeaderSpec header;
        header.start = {2026, 3, 1, 8, 0, 0};
        header.video = tarnwell::ssfgen::VideoInfo{
            tarnwell::ssfgen::VideoGuidFor(tarnwell::ssfgen::VideoCodec::kH264),
            0,
            0,
            352,
            288,
            false};
        header.index = tarnwell::ssfgen::IndexPlacement::kEmbedded;
        tarnwell::ssfgen::SsfWriter w(header);
        // A start code and a NAL header with the forbidden bit set.
        const std::vector<std::uint8_t> damaged = {0, 0, 0, 1, 0xFF, 0x12, 0x34, 0x56, 0x78};
        for (std::uint32_t i = 0; i < 15; ++i) w.AddUnit(0, i * 66, i % 5 == 0, damaged);
        tarnwell::ssfgen::WriteFileBytes(undecodable, w.Finish());
    }
    auto r = RunTool(
        CLI_PATH,
        "export " + undecodable + " --start 08:00:00 --end 08:00:01 -o " + (dir / "u.avi").string(),
        dir);
    EXPECT_EQ(r.status, 1);
    EXPECT_FALSE(r.err.empty());
    EXPECT_EQ(r.out.find("Convert Complete!"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(dir / "u.avi"));

    // A range without a key frame, and a range outside the recording.
    const std::string src =
        SsfgenFile(SSFGEN_PATH, dir, "s.ssf",
                   "--size 352x288 --duration-ms 3000 --gop 100 --start '2026-03-01 08:00:00'");
    r = RunTool(CLI_PATH,
                "export " + src + " --start 08:00:01 --end 08:00:02 -o " + (dir / "n.avi").string(),
                dir);
    EXPECT_EQ(r.status, 1);
    r = RunTool(CLI_PATH,
                "export " + src + " --start 7:00:00 --end 7:00:01 -o " + (dir / "n.avi").string(),
                dir);
    EXPECT_EQ(r.status, 1);

    // A disk that fills up: the export fails and takes its temporary files with it.
    const std::string big =
        SsfgenFile(SSFGEN_PATH, dir, "big.ssf",
                   "--size 704x480 --duration-ms 6000 --start '2026-03-01 08:00:00'");
    const std::string full = (dir / "full").string();
    std::filesystem::create_directory(full);
    r = RunShell("bash -c \"trap '' XFSZ; ulimit -f 200; exec " + std::string(CLI_PATH) +
                     " export " + big + " --start 08:00:00 --end 08:00:05 -o " + full + "/f.avi\"",
                 dir);
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_EQ(r.out.find("Convert Complete!"), std::string::npos);
    EXPECT_TRUE(std::filesystem::is_empty(full)) << "left behind in " << full;

    for (const std::string& bad : {(dir / "none.avi").string(), dir.Path().string()}) {
        r = RunTool(CLI_PATH, "verify " + bad, dir);
        EXPECT_EQ(r.status, 2) << bad;
    }
}

TEST(ExportCli, InterruptedExportLeavesAPlayableFile) {
    TempDir dir;
    const std::string src =
        SsfgenFile(SSFGEN_PATH, dir, "long.ssf",
                   "--size 704x480 --fps 30 --duration-ms 40000 --start '2026-03-01 08:00:00'");
    const std::string target = (dir / "cut.avi").string();
    const std::string done = (dir / "done").string();
    const std::string cmd = "(" + std::string(CLI_PATH) + " export " + src +
                            " --start 08:00:00 --end 08:00:39 -o " + target + " > " +
                            (dir / "out.txt").string() + "; echo $? > " + done + ") 2>/dev/null &";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    // Wait until the export has written something, then interrupt it.
    bool writing = false;
    for (int i = 0; i < 600 && !writing; ++i) {
        for (const auto& e : std::filesystem::directory_iterator(dir.Path())) {
            if (e.path().filename().string().find("_TMP_STREAM_") != std::string::npos &&
                e.file_size() > 200000)
                writing = true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_TRUE(writing);
    RunShell("pkill -INT -f 'tarnwell-cli export " + src + "'", dir);
    for (int i = 0; i < 600 && !std::filesystem::exists(done); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(ReadText(done), "130\n");
    EXPECT_NE(ReadText(dir / "out.txt").find("AVI conversion was canceled."), std::string::npos);
    const auto check = FfmpegDecodeAll(target, dir);
    EXPECT_EQ(check.status, 0);
    EXPECT_EQ(check.err, "");
    const std::string probe = Probe(dir, target);
    const auto at = probe.find("nb_read_frames=");
    ASSERT_NE(at, std::string::npos);
    const int frames = std::stoi(probe.substr(at + 15));
    EXPECT_GT(frames, 0);
    EXPECT_LT(frames, 1200);  // cut short
    EXPECT_EQ(RunTool(CLI_PATH, "verify " + target, dir).status, 0);
}

}  // namespace
