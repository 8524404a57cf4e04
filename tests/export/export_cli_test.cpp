// Exports run as a user runs them, checked with FFmpeg's own tools.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QFont>
#include <QImage>
#include <QPainter>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "export/avi/export_worker.h"
#include "export/overlay/overlay.h"
#include "ssf/format/bytes.h"
#include "ssf/format/record_reader.h"
#include "ssfgen/content.h"
#include "ssfgen/ssf_writer.h"
#include "support/cli_runner.h"
#include "support/partial_manifest.h"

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
        // The watermark, then the manifest the export left beside the file.
        const auto verify = RunTool(CLI_PATH, "verify " + target, dir);
        EXPECT_EQ(verify.status, 0) << verify.out;
        EXPECT_EQ(verify.out.rfind("This file is original AVI File\n", 0), 0u) << verify.out;
        EXPECT_NE(verify.out.find(std::string("out").append(name).append(".avi: OK\n")),
                  std::string::npos)
            << verify.out;
    }
}

// Pixels where the clock's white text falls, for a given text, at 704 x 480.
std::vector<bool> TextMask(const std::string& text) {
    QImage image(704, 480, QImage::Format_Grayscale8);
    image.fill(0);
    QPainter p(&image);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(tarnwell::overlay::OverlayFontHeight(704));
    p.setFont(font);
    p.setPen(Qt::white);
    const int at = 5 + tarnwell::overlay::ClockOffset(704);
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

// A range from the recording's first frame, where video and sound start at time 0, is exported
// with the same audio placement as the next second of the same recording.
TEST(ExportCli, AudioFromTimeZeroIsPlacedLikeAudioLater) {
    TempDir dir;
    const std::string src = SsfgenFile(SSFGEN_PATH, dir, "zero.ssf",
                                       "--size 352x288 --fps 10 --gop 10 --audio ulaw "
                                       "--duration-ms 3000 --start '2026-03-01 08:00:00'");
    struct Placement {
        std::uint32_t initialFrames = 0;
        std::string packets;  // stream and time of every packet, in file order
    };
    auto place = [&](const std::string& second) {
        const std::string target = (dir / std::string("p").append(second).append(".avi")).string();
        const std::string at = std::string("08:00:").append(second);
        const auto r = RunTool(CLI_PATH,
                               "export " + src + " --start " + at + " --end " + at +
                                   " --audio --realtime -o " + target,
                               dir);
        EXPECT_EQ(r.status, 0) << r.err;
        Placement p;
        const auto bytes = tarnwell::test::ReadAll(target);
        // The audio stream header's initial frames.
        if (bytes.size() > 4380) p.initialFrames = tarnwell::ssf::LoadU32(bytes.data() + 4376);
        p.packets =
            RunShell("ffprobe -v error -show_entries packet=stream_index,pts -of csv " + target,
                     dir)
                .out;
        return p;
    };
    const Placement first = place("00");
    const Placement next = place("01");
    EXPECT_NE(first.packets.find("packet,1,"), std::string::npos) << "no sound written";
    EXPECT_EQ(first.initialFrames, next.initialFrames);
    EXPECT_EQ(first.packets, next.packets);
}

// Options that do not make an export, for the AVI and the lossless export alike: a usage error
// (status 2) before the file is read, and nothing written.
TEST(ExportCli, MalformedOptionsAreUsageErrors) {
    TempDir dir;
    const std::string src =
        SsfgenFile(SSFGEN_PATH, dir, "s.ssf", "--duration-ms 2000 --start '2026-03-01 08:00:00'");
    const std::string folder = dir.Path().string();
    const std::string range = " --start 08:00:00 --end 08:00:01";
    const struct {
        const char* why;
        std::string arguments;
    } cases[] = {
        {"no output", src + range},
        {"no end", src + " --start 08:00:00 -o a.avi"},
        {"an end without its value", src + " --start 08:00:00 -o a.avi --end"},
        {"not a time of day", src + " --start 08:00:00 --end 08:61:00 -o a.avi"},
        {"an unknown option", src + range + " --bogus -o a.avi"},
        {"a part limit of 0", src + range + " --part-mib 0 -o a.avi"},
        {"a part limit that is not a number", src + range + " --part-mib 2x -o a.avi"},
        {"a part limit past 4 GiB", src + range + " --part-mib 4097 -o a.avi"},
        {"a password for the AVI export", src + range + " --password x -o a.avi"},
        {"two sources", src + " " + src + range + " -o a.avi"},
        {"audio for the lossless export", src + range + " --lossless --audio -o a.mkv"},
        {"parts for the lossless export", src + range + " --lossless --part-mib 2 -o a.mkv"},
        {"the lossless export of a file without times", src + " --lossless -o a.mkv"},
        {"an hour for a file", src + range + " --lossless --hour 8 -o a.mkv"},
        {"an hour past 23", folder + " --lossless --hour 24 -o out"},
        {"times for a folder", folder + range + " --lossless -o out"},
    };
    for (const auto& c : cases) {
        const auto r = RunTool(CLI_PATH, "export " + c.arguments, dir);
        EXPECT_EQ(r.status, 2) << c.why << "\n" << r.err;
        EXPECT_NE(r.err.find("usage:"), std::string::npos) << c.why;
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "a.avi"));
    EXPECT_FALSE(std::filesystem::exists(dir / "a.mkv"));
    EXPECT_FALSE(std::filesystem::exists(dir / "out"));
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

// Frames decoded from the video stream of an AVI file; -1 when it cannot be probed.
int VideoFrames(const TempDir& dir, const std::string& avi) {
    const std::string out = RunShell(
                                "ffprobe -v error -count_frames -select_streams v "
                                "-show_entries stream=nb_read_frames -of csv=p=0 " +
                                    avi,
                                dir)
                                .out;
    return out.empty() ? -1 : std::stoi(out);
}

// A backup cut short: inside the range the export keeps what it wrote, says where reading stopped
// and exits 3; a cut after the range changes nothing; a file without a readable record is a
// failure.
TEST(ExportCli, AFileCutShortKeepsTheExportUpToTheCut) {
    TempDir dir;
    const std::string src = SsfgenFile(SSFGEN_PATH, dir, "whole.ssf",
                                       "--size 352x288 --fps 15 --audio ulaw --duration-ms 10000 "
                                       "--start '2026-03-01 08:00:00'");
    // Where the first record lies, and the video frame at 5.533 s, the 84th (an audio record at
    // 5.520 s is just before it).
    std::int64_t firstRecord = -1, frameAt5533 = -1;
    {
        tarnwell::ssf::RecordReader reader;
        ASSERT_TRUE(reader.Open(src));
        tarnwell::ssf::Record record;
        while (reader.Next(record) == tarnwell::ssf::ReadResult::kRecord) {
            if (firstRecord < 0) firstRecord = record.fileOffset;
            if (record.header.stream == 0 && record.header.time_ms == 5533) {
                frameAt5533 = record.fileOffset;
                break;
            }
        }
        ASSERT_GT(frameAt5533, 0);
    }
    const auto bytes = tarnwell::test::ReadAll(src);
    struct Case {
        const char* what;
        std::int64_t cutAt;  // bytes kept
        const char* end;     // of the range
        int status;
        int frames;  // in the file written; 0: no file
    };
    const Case cases[] = {
        {"inside a record", frameAt5533 + 5, "08:00:09", 3, 83},
        {"at a record's end", frameAt5533, "08:00:09", 3, 83},
        {"after the range", frameAt5533, "08:00:04", 0, 75},
        {"inside the first record", firstRecord + 5, "08:00:09", 1, 0},
        {"inside the header", 100, "08:00:09", 1, 0},
    };
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string name = std::to_string(i++);
        const auto cut = dir.Write(std::string("cut").append(name).append(".ssf"),
                                   {bytes.begin(), bytes.begin() + c.cutAt});
        const std::string target = (dir / std::string("cut").append(name).append(".avi")).string();
        const auto r = RunTool(
            CLI_PATH,
            "export " + cut.string() + " --start 08:00:00 --end " + c.end + " --audio -o " + target,
            dir);
        EXPECT_EQ(r.status, c.status) << r.out << r.err;
        EXPECT_EQ(r.out.find("Convert Complete!") != std::string::npos, c.status == 0) << r.out;
        if (c.status == 3) {
            EXPECT_EQ(r.out, target + "\n");
            EXPECT_NE(r.err.find("cannot be read past 2026/03/01 08:00:05"), std::string::npos)
                << r.err;
        }
        if (c.frames == 0) {
            EXPECT_FALSE(std::filesystem::exists(target));
            continue;
        }
        const auto check = FfmpegDecodeAll(target, dir);
        EXPECT_EQ(check.status, 0);
        EXPECT_EQ(check.err, "");
        EXPECT_EQ(VideoFrames(dir, target), c.frames);
        // A file cut short says so in its manifest, which `sha256sum -c` still reads; `verify`
        // reports it as partial and still original. A complete one carries no such line.
        const std::string stem = "cut" + name;
        const std::vector<std::string> notes =
            tarnwell::test::CommentLines(dir / (stem + ".sha256"));
        const std::string ranges = tarnwell::test::RangesOf(
            "2026-03-01 08:00:00.000", std::string("2026-03-01 ").append(c.end).append(".999"),
            dir / (stem + ".frames.csv"));
        if (c.status == 3) {
            EXPECT_EQ(notes, std::vector<std::string>{"# partial export: read error; " + ranges +
                                                      "; file " + stem + ".avi"});
        } else {
            EXPECT_TRUE(notes.empty()) << notes.front();
        }
        const auto sums = RunShell(
            "cd " + dir.Path().string() + " && sha256sum -c --strict " + stem + ".sha256", dir);
        EXPECT_EQ(sums.status, 0) << sums.out << sums.err;
        const auto verify = RunTool(CLI_PATH, "verify " + target, dir);
        EXPECT_EQ(verify.status, 0) << verify.out;
        EXPECT_NE(verify.out.find("This file is original AVI File"), std::string::npos);
        EXPECT_EQ(
            verify.out.find("partial export: read error; " + ranges + "\n") != std::string::npos,
            c.status == 3)
            << verify.out;
    }
    for (const auto& e : std::filesystem::directory_iterator(dir.Path()))
        EXPECT_EQ(e.path().string().find("_TMP_"), std::string::npos) << e.path();
}

// Lines of a command's output, in order.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::size_t from = 0;
    for (std::size_t at; (at = text.find('\n', from)) != std::string::npos; from = at + 1)
        out.push_back(text.substr(from, at - from));
    return out;
}

// Past the size limit (a few MiB here, 4 GiB by default) the export goes on in numbered files:
// each plays and verifies on its own, and together they hold every frame and all the sound of
// the range once, the clock going on from one file to the next.
TEST(ExportCli, PastTheSizeLimitTheExportGoesOnInNumberedFiles) {
    TempDir dir;
    // 1800 frames at 30 a second without a gap: one AVI frame each.
    const std::string src = SsfgenFile(SSFGEN_PATH, dir, "minute.ssf",
                                       "--size 352x288 --fps 30 --audio ulaw --duration-ms 60000 "
                                       "--start '2026-03-01 08:00:00'");
    const std::string target = (dir / "split.avi").string();
    const auto r = RunTool(
        CLI_PATH,
        "export " + src + " --start 08:00:00 --end 08:00:59 --audio --part-mib 1 -o " + target,
        dir);
    ASSERT_EQ(r.status, 0) << r.err;

    // The completion names every file, in order.
    const auto lines = Lines(r.out);
    ASSERT_GE(lines.size(), 5u) << r.out;  // at least three files
    const std::size_t count = lines.size() - 2;
    EXPECT_EQ(lines.front(), std::string("the export was split into ")
                                 .append(std::to_string(count))
                                 .append(" files, each within the AVI size limit:"));
    EXPECT_EQ(lines.back(), "Convert Complete!");
    const std::vector<std::string> parts(lines.begin() + 1, lines.end() - 1);
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const std::string name =
            i == 0 ? "split.avi"
                   : std::string("split_").append(std::to_string(i + 1)).append(".avi");
        EXPECT_EQ(parts[i], (dir / name).string());
    }

    int frames = 0;
    std::size_t soundBytes = 0;
    std::vector<long> times;  // of every video packet, in frames from the start of the range
    for (const auto& part : parts) {
        SCOPED_TRACE(part);
        EXPECT_LE(std::filesystem::file_size(part), 1024u * 1024u);
        const auto check = FfmpegDecodeAll(part, dir);
        EXPECT_EQ(check.status, 0);
        EXPECT_EQ(check.err, "");
        const auto verify = RunTool(CLI_PATH, "verify " + part, dir);
        EXPECT_EQ(verify.status, 0) << verify.out;
        EXPECT_EQ(Lines(verify.out).front(), "This file is original AVI File");
        const int n = VideoFrames(dir, part);
        EXPECT_GT(n, 0);
        // Each file's clock starts at 0 and goes on where the one before stopped: time of its
        // last frame + 1/30 s is the next file's first.
        const long before = frames;
        for (const auto& line : Lines(RunShell("ffprobe -v error -select_streams v "
                                               "-show_entries packet=pts -of csv=p=0 " +
                                                   part,
                                               dir)
                                          .out)) {
            times.push_back(before + std::stol(line));
        }
        frames += n;
        soundBytes +=
            RunShell("ffmpeg -v error -i " + part + " -map 0:a -f s16le -", dir).out.size();
    }
    EXPECT_EQ(frames, 1800);
    std::vector<long> expected(1800);
    for (long i = 0; i < 1800; ++i) expected[static_cast<std::size_t>(i)] = i;
    EXPECT_EQ(times, expected);
    EXPECT_EQ(soundBytes, 60u * 8000u * 2u);  // 60 s of 16-bit samples at 8 kHz
}

// The progress tells which file is being written; the result names them all.
TEST(ExportCli, TheProgressTellsWhichFileIsBeingWritten) {
    TempDir dir;
    const std::string src = SsfgenFile(SSFGEN_PATH, dir, "ten.ssf",
                                       "--size 352x288 --fps 30 --duration-ms 10000 "
                                       "--start '2026-03-01 08:00:00'");
    tarnwell::avi::ExportRequest request;
    request.source = src;
    request.target = dir / "progress.avi";
    request.rangeEnd_ms = 9999;
    request.partLimit_bytes = 200 * 1024;
    std::atomic<bool> cancel{false};
    std::vector<std::uint32_t> seen;
    const auto result = tarnwell::avi::RunExport(request, cancel,
                                                 [&](const tarnwell::exporting::ExportProgress& p) {
                                                     if (seen.empty() || seen.back() != p.part)
                                                         seen.push_back(p.part);
                                                 });
    ASSERT_EQ(result.outcome, tarnwell::exporting::ExportOutcome::kComplete) << result.error;
    ASSERT_GE(result.files.size(), 2u);
    std::vector<std::uint32_t> expected;
    for (std::uint32_t n = 1; n <= result.files.size(); ++n) expected.push_back(n);
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(result.files.front(), dir / "progress.avi");
    EXPECT_EQ(
        result.files.back(),
        dir / std::string("progress_").append(std::to_string(result.files.size())).append(".avi"));
    for (const auto& f : result.files) EXPECT_TRUE(std::filesystem::exists(f)) << f;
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
    const std::string ranges = tarnwell::test::RangesOf(
        "2026-03-01 08:00:00.000", "2026-03-01 08:00:39.999", dir / "cut.frames.csv");
    EXPECT_EQ(
        tarnwell::test::CommentLines(dir / "cut.sha256"),
        std::vector<std::string>{"# partial export: cancelled; " + ranges + "; file cut.avi"});
    const auto verify = RunTool(CLI_PATH, "verify " + target, dir);
    EXPECT_EQ(verify.status, 0) << verify.out;
    EXPECT_NE(verify.out.find("partial export: cancelled; " + ranges + "\n"), std::string::npos)
        << verify.out;
}

}  // namespace
