// tarnwell-cli export --lossless and verify, run as a user runs them on recordings from ssfgen,
// checked with FFmpeg's own tools, with libavformat reading the files back, and with the player's
// own path through the recording (`tarnwell-cli frames`, `decode`, `audio`).

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/opt.h>
}

#include "export/manifest/sha256.h"
#include "export/matroska/nal_units.h"
#include "ssf/source/recording_reader.h"
#include "ssfgen/content.h"
#include "ssfgen/ssf_writer.h"
#include "ssfgen/video_encoder.h"
#include "support/cli_runner.h"
#include "support/matroska_read.h"
#include "support/partial_manifest.h"

namespace {

using tarnwell::test::CommandResult;
using tarnwell::test::CommentLines;
using tarnwell::test::FfmpegDecodeAll;
using tarnwell::test::MkvFile;
using tarnwell::test::MkvPacket;
using tarnwell::test::RangesOf;
using tarnwell::test::ReadAll;
using tarnwell::test::ReadMkv;
using tarnwell::test::ReadText;
using tarnwell::test::RunShell;
using tarnwell::test::RunTool;
using tarnwell::test::ShellQuoted;
using tarnwell::test::SsfgenFile;
using tarnwell::test::TempDir;
using Bytes = std::vector<std::uint8_t>;

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line[0] != '#') lines.push_back(line);
    }
    return lines;
}

// One unit as the player routes it (`tarnwell-cli frames --json --sha256`).
struct Routed {
    std::string stream;
    std::uint32_t time = 0;
    bool key = false;
    std::string sha256;
};

std::string JsonValue(const std::string& line, const std::string& key) {
    const std::size_t at = line.find("\"" + key + "\": ");
    if (at == std::string::npos) return {};
    std::size_t from = at + key.size() + 4;
    if (line[from] == '"') {
        ++from;
        return line.substr(from, line.find('"', from) - from);
    }
    return line.substr(from, line.find_first_of(",}", from) - from);
}

std::vector<Routed> RoutedUnits(const std::string& path, const TempDir& dir) {
    const CommandResult r = RunTool(CLI_PATH, "frames " + path + " --json --sha256", dir);
    EXPECT_EQ(r.status, 0) << r.err;
    std::vector<Routed> units;
    for (const std::string& line : Lines(r.out)) {
        units.push_back({JsonValue(line, "stream"),
                         static_cast<std::uint32_t>(std::stoul(JsonValue(line, "time"))),
                         JsonValue(line, "key") == "true", JsonValue(line, "sha256")});
    }
    return units;
}

// The video frames an export of [start, end] must hold: from the last key frame at or before
// the start, in stored order, up to the end.
std::vector<Routed> ExpectedVideo(const std::vector<Routed>& units, std::uint32_t start,
                                  std::uint32_t end) {
    std::vector<Routed> video;
    for (const Routed& u : units) {
        if (u.stream == "video") video.push_back(u);
    }
    std::size_t first = 0;
    for (std::size_t i = 0; i < video.size(); ++i) {
        if (video[i].key && video[i].time <= start) first = i;
    }
    std::vector<Routed> out;
    for (std::size_t i = first; i < video.size(); ++i) {
        if (video[i].time <= end && video[i].time >= video[first].time) out.push_back(video[i]);
    }
    return out;
}

// The deciphered video frames of a file, in stored order.
std::vector<Bytes> StoredFrames(const std::string& path) {
    tarnwell::ssf::RecordingReader reader;
    std::string error;
    EXPECT_TRUE(reader.Open(path, error)) << error;
    std::vector<Bytes> frames;
    tarnwell::ssf::RecordUnit unit;
    bool atEnd = false;
    while (reader.Next(unit, atEnd) > 0) {
        if (unit.stream == reader.VideoStream())
            frames.emplace_back(unit.payload, unit.payload + unit.size);
    }
    return frames;
}

// An H.264 frame's NAL units, however they are framed.
std::vector<Bytes> NalUnitsOfAnnexB(const Bytes& frame) {
    std::vector<Bytes> units;
    tarnwell::matroska::ForEachNalUnit(
        frame.data(), frame.size(),
        [&](const std::uint8_t* p, std::size_t n) { units.emplace_back(p, p + n); });
    return units;
}

std::vector<Bytes> NalUnitsOfLengthPrefixed(const Bytes& packet) {
    std::vector<Bytes> units;
    for (std::size_t at = 0; at + 4 <= packet.size();) {
        const std::size_t n = (std::size_t{packet[at]} << 24) | (packet[at + 1] << 16) |
                              (packet[at + 2] << 8) | packet[at + 3];
        if (at + 4 + n > packet.size()) {
            ADD_FAILURE() << "a NAL length runs past the packet";
            break;
        }
        units.emplace_back(packet.begin() + static_cast<long>(at) + 4,
                           packet.begin() + static_cast<long>(at + 4 + n));
        at += 4 + n;
    }
    return units;
}

std::vector<std::string> FfmpegPictureMd5s(const std::string& input, const TempDir& dir,
                                           const std::string& pixelFormat = "yuv420p") {
    const CommandResult r =
        RunShell("ffmpeg -nostdin -v error " + input +
                     " -map 0:v -fps_mode passthrough -f framemd5 -pix_fmt " + pixelFormat + " -",
                 dir);
    EXPECT_EQ(r.status, 0) << r.err;
    std::vector<std::string> md5s;
    for (const std::string& line : Lines(r.out))
        md5s.push_back(line.substr(line.find_last_of(", ") + 1));
    return md5s;
}

std::vector<std::int16_t> WavSamples(const std::string& path) {
    const Bytes b = ReadAll(path);
    std::vector<std::int16_t> s;
    for (std::size_t i = 44; i + 1 < b.size(); i += 2)
        s.push_back(static_cast<std::int16_t>(b[i] | b[i + 1] << 8));
    return s;
}

std::vector<std::int16_t> Samples(const tarnwell::test::MkvTrack& track) {
    std::vector<std::int16_t> s;
    for (const MkvPacket& p : track.packets) {
        for (std::size_t i = 0; i + 1 < p.bytes.size(); i += 2)
            s.push_back(static_cast<std::int16_t>(p.bytes[i] | p.bytes[i + 1] << 8));
    }
    return s;
}

std::string Export(const TempDir& dir, const std::string& source, const std::string& from,
                   const std::string& to, const std::string& target, int status = 0,
                   const std::string& extra = "") {
    const CommandResult r = RunTool(CLI_PATH,
                                    "export " + source + " --start " + from + " --end " + to +
                                        " --lossless " + extra + " -o " + ShellQuoted(target),
                                    dir);
    EXPECT_EQ(r.status, status) << r.out << r.err;
    return r.out + r.err;
}

// Every codec, enciphered or not, fragmented or not: the source's frames, no others, each at
// its recorded time, bytes as stored (H.264's NAL units behind lengths); pictures equal to the
// player's decoding, sound equal to the player's, and a manifest that sha256sum and verify pass.
TEST(LosslessCli, CopiesEveryCodecFrameForFrameAtItsRecordedTime) {
    struct Case {
        const char* name;
        const char* options;
        const char* codec;  // as ffprobe names it
        int width, height;
        const char* audio;
    };
    const Case cases[] = {
        {"H.264", "--codec h264 --size 352x288 --audio ulaw", "h264", 352, 288, "ulaw"},
        {"H.264 enciphered, fragmented",
         "--codec h264 --size 176x144 --encryption 0x13 --key 0A0B0C0D --fragment 1500 "
         "--audio adpcm",
         "h264", 176, 144, "adpcm"},
        {"MPEG-4 under the light cipher",
         "--codec mpeg4 --size 352x240 --encryption 0x10 --key 01020304 --audio g723", "mpeg4", 352,
         240, "g723"},
        {"motion JPEG enciphered", "--codec mjpeg --size 176x144 --encryption 0x12 --key 11223344",
         "mjpeg", 176, 144, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string src =
            SsfgenFile(SSFGEN_PATH, dir, "10000000.ssf",
                       std::string(c.options) +
                           " --fps 15 --gop 10 --duration-ms 4000 --start '2026-12-16 10:00:00'");
        const std::string target = (dir / "out.mkv").string();
        const std::string said = Export(dir, src, "10:00:01", "10:00:02", target);
        EXPECT_NE(said.find("Convert Complete!"), std::string::npos) << said;

        // What ffprobe shows.
        const std::string probe = RunShell(
                                      "ffprobe -v error -select_streams v -show_entries "
                                      "stream=codec_name,width,height -of compact=p=0 " +
                                          target,
                                      dir)
                                      .out;
        EXPECT_EQ(probe, std::string("codec_name=") + c.codec +
                             "|width=" + std::to_string(c.width) +
                             "|height=" + std::to_string(c.height) + "\n");
        const auto check = FfmpegDecodeAll(target, dir);
        EXPECT_EQ(check.status, 0);
        EXPECT_EQ(check.err, "");

        const std::vector<Routed> units = RoutedUnits(src, dir);
        const std::vector<Routed> want = ExpectedVideo(units, 1000, 2999);
        ASSERT_GT(want.size(), 15u);
        // From the key frame at or before the start: every frame is one in motion JPEG.
        EXPECT_EQ(want.front().time, std::string(c.codec) == "mjpeg" ? 1000u : 666u);
        const MkvFile mkv = ReadMkv(target);
        ASSERT_TRUE(mkv.ok);
        const auto* video = mkv.Track("video");
        ASSERT_NE(video, nullptr);
        ASSERT_EQ(video->packets.size(), want.size());
        const std::vector<Bytes> stored = StoredFrames(src);
        for (std::size_t i = 0; i < want.size(); ++i) {
            SCOPED_TRACE(i);
            const MkvPacket& p = video->packets[i];
            EXPECT_EQ(p.pts_ms, want[i].time);
            EXPECT_EQ(p.key, want[i].key);
            if (std::string(c.codec) == "h264") {
                // The same NAL units as the frame the player routes.
                const auto it = std::find_if(stored.begin(), stored.end(), [&](const Bytes& f) {
                    return tarnwell::manifest::Sha256::Of(f.data(), f.size()) == want[i].sha256;
                });
                ASSERT_NE(it, stored.end());
                EXPECT_EQ(NalUnitsOfLengthPrefixed(p.bytes), NalUnitsOfAnnexB(*it));
            } else {
                EXPECT_EQ(tarnwell::manifest::Sha256::Of(p.bytes.data(), p.bytes.size()),
                          want[i].sha256);
            }
        }

        // Picture for picture what the player decodes, from the key frame on.
        const std::string ours = RunTool(CLI_PATH, "decode " + src + " --framemd5", dir).out;
        std::vector<std::string> decoded;
        for (const std::string& line : Lines(ours)) {
            const auto t = std::stoul(line.substr(0, line.find(',')));
            if (t >= want.front().time && t <= 2999)
                decoded.push_back(line.substr(line.find(',') + 1));
        }
        if (std::string(c.codec) == "mjpeg") {
            // Another JPEG decoder rounds differently: FFmpeg's pictures of the file equal its
            // pictures of the frames as stored.
            const std::string es = (dir / "frames.mjpeg").string();
            std::FILE* f = std::fopen(es.c_str(), "wb");
            for (const Routed& w : want) {
                for (const Bytes& frame : stored) {
                    if (tarnwell::manifest::Sha256::Of(frame.data(), frame.size()) == w.sha256) {
                        std::fwrite(frame.data(), 1, frame.size(), f);
                        break;
                    }
                }
            }
            std::fclose(f);
            EXPECT_EQ(FfmpegPictureMd5s("-i " + target, dir, "yuvj420p"),
                      FfmpegPictureMd5s("-f mjpeg -i " + es, dir, "yuvj420p"));
            EXPECT_EQ(decoded.size(), want.size());
        } else {
            EXPECT_EQ(FfmpegPictureMd5s("-i " + target, dir), decoded);
        }

        // The sound: the player's decoding from the start key frame's time to the end.
        const auto* audio = mkv.Track("audio");
        if (c.audio != nullptr) {
            ASSERT_NE(audio, nullptr);
            EXPECT_EQ(audio->codec, "pcm_s16le");
            EXPECT_EQ(audio->sampleRate, 8000);
            ASSERT_EQ(
                RunTool(CLI_PATH, "audio " + src + " -o " + (dir / "a.wav").string(), dir).status,
                0);
            const auto wav = WavSamples((dir / "a.wav").string());
            const auto pcm = Samples(*audio);
            std::vector<std::uint32_t> audioTimes;
            for (const Routed& u : units) {
                if (u.stream == "audio" && u.time >= want.front().time && u.time <= 2999)
                    audioTimes.push_back(u.time);
            }
            ASSERT_EQ(audio->packets.size(), audioTimes.size());
            for (std::size_t i = 0; i < audioTimes.size(); ++i)
                EXPECT_EQ(audio->packets[i].pts_ms, audioTimes[i]) << i;
            // The blocks are 40 ms each from time 0 on.
            const std::size_t from = audioTimes.front() * 8;
            ASSERT_LE(from + pcm.size(), wav.size());
            EXPECT_EQ(pcm.size(), audioTimes.size() * 320);
            EXPECT_TRUE(std::equal(pcm.begin(), pcm.end(), wav.begin() + static_cast<long>(from)));
        } else {
            EXPECT_EQ(audio, nullptr);
        }

        // The manifest: sha256sum passes it, and its frames are the player's.
        const auto sums =
            RunShell("cd " + dir.Path().string() + " && sha256sum -c out.sha256", dir);
        EXPECT_EQ(sums.status, 0) << sums.out << sums.err;
        EXPECT_EQ(sums.out, "out.mkv: OK\n10000000.ssf: OK\n");
        const auto rows = Lines(ReadText(dir / "out.frames.csv"));
        ASSERT_EQ(rows.size(), want.size() + 1);
        for (std::size_t i = 0; i < want.size(); ++i) {
            const std::string& line = rows[i + 1];
            EXPECT_NE(line.find("," + std::to_string(want[i].time) + "," +
                                (want[i].key ? "1" : "0") + ","),
                      std::string::npos)
                << line;
            EXPECT_NE(line.find("," + want[i].sha256 + ",out.mkv,"), std::string::npos) << line;
        }
        const auto verify = RunTool(CLI_PATH, "verify " + target, dir);
        EXPECT_EQ(verify.status, 0) << verify.out << verify.err;
        EXPECT_NE(verify.out.find(std::to_string(want.size()) + " of " +
                                  std::to_string(want.size()) + " frames match the recording"),
                  std::string::npos)
            << verify.out;
    }
}

// B-frames from the recorder's side (ssfgen), enciphered and fragmented, and a range that ends
// among them: pictures inside the range that refer to a later picture keep it, so every picture
// of the range decodes; nothing else past the range is kept.
TEST(LosslessCli, ARangeEndingAmongBFramesKeepsThePicturesTheyNeed) {
    TempDir dir;
    const std::string src =
        SsfgenFile(SSFGEN_PATH, dir, "10000000.ssf",
                   "--codec h264 --bframes 2 --size 176x144 --fps 15 --gop 10 --duration-ms 4000 "
                   "--encryption 0x13 --key 0A0B0C0D --fragment 1500 "
                   "--start '2026-12-16 10:00:00'");
    const std::string target = (dir / "out.mkv").string();
    Export(dir, src, "10:00:01", "10:00:02", target);
    const auto check = FfmpegDecodeAll(target, dir);
    EXPECT_EQ(check.status, 0);
    EXPECT_EQ(check.err, "");
    const MkvFile mkv = ReadMkv(target);
    ASSERT_TRUE(mkv.ok);
    std::multiset<std::int64_t> held;
    for (const MkvPacket& p : mkv.Track("video")->packets) held.insert(p.pts_ms);
    // Every picture from the key frame at 666 ms to the end of the range, once.
    std::multiset<std::int64_t> inRange;
    for (const Routed& u : RoutedUnits(src, dir)) {
        if (u.stream == "video" && u.time >= 666 && u.time <= 2999) inRange.insert(u.time);
    }
    ASSERT_EQ(inRange.size(), 35u);
    std::vector<std::int64_t> missing, extra;
    std::set_difference(inRange.begin(), inRange.end(), held.begin(), held.end(),
                        std::back_inserter(missing));
    std::set_difference(held.begin(), held.end(), inRange.begin(), inRange.end(),
                        std::back_inserter(extra));
    EXPECT_TRUE(missing.empty());
    // The reference the last B-frames of the range need: the picture after them.
    EXPECT_EQ(extra, (std::vector<std::int64_t>{3066}));
    // Decoded as the player decodes them.
    std::vector<std::string> decoded;
    for (const std::string& line :
         Lines(RunTool(CLI_PATH, "decode " + src + " --framemd5", dir).out)) {
        const auto t = std::stoll(line.substr(0, line.find(',')));
        if (held.count(t)) decoded.push_back(line.substr(line.find(',') + 1));
    }
    EXPECT_EQ(FfmpegPictureMd5s("-i " + target, dir), decoded);

    // The manifest marks the pictures held only for decoding: those from the key frame to the
    // start and the reference after the end; `sha256sum -c` passes over the line, and verify
    // counts them again from the frames table.
    std::size_t before = 0;
    for (const Routed& u : RoutedUnits(src, dir))
        before += u.stream == "video" && u.time >= 666 && u.time < 1000;
    ASSERT_GT(before, 0u);
    const std::string note =
        "# decoding only: requested 2026-12-16 10:00:01.000 ~ "
        "2026-12-16 10:00:02.999; " +
        std::to_string(before) + " before it and 1 after it; file out.mkv";
    EXPECT_EQ(CommentLines(dir / "out.sha256"), std::vector<std::string>{note});
    const auto sums =
        RunShell("cd " + dir.Path().string() + " && sha256sum -c --strict out.sha256", dir);
    EXPECT_EQ(sums.status, 0) << sums.out << sums.err;
    const auto verify = RunTool(CLI_PATH, "verify " + target, dir);
    EXPECT_EQ(verify.status, 0) << verify.out;
    EXPECT_NE(verify.out.find("requested 2026-12-16 10:00:01.000 ~ 2026-12-16 10:00:02.999; held "
                              "for decoding only: " +
                              std::to_string(before) + " frames before it and 1 after it\n"),
              std::string::npos)
        << verify.out;
    // A note that no longer agrees with the table fails the check.
    std::string manifest = ReadText(dir / "out.sha256");
    const std::string counted = std::to_string(before) + " before it and 1 after it";
    manifest.replace(manifest.find(counted), counted.size(),
                     std::to_string(before) + " before it and 0 after it");
    {
        std::ofstream out(dir / "out.sha256", std::ios::binary | std::ios::trunc);
        out << manifest;
    }
    const auto changed = RunTool(CLI_PATH, "verify " + target, dir);
    EXPECT_NE(changed.status, 0) << changed.out;
    EXPECT_NE(
        changed.out.find("the manifest says " + std::to_string(before) + " before and 0 after"),
        std::string::npos)
        << changed.out;
}

// A recording's frames written with an encoder of the test's own: H.264 with B-frames stored
// in coding order, each record carrying the time of the picture it codes; `skip` leaves out the
// pictures of a stretch of time, a gap in the recording.
std::string WriteRecording(const TempDir& dir, const std::string& name, int bFrames,
                           std::pair<int, int> skip = {-1, -1}) {
    const AVCodec* codec = avcodec_find_encoder_by_name("libx264");
    AVCodecContext* c = avcodec_alloc_context3(codec);
    c->width = 176;
    c->height = 144;
    c->time_base = {1, 15};
    c->framerate = {15, 1};
    c->gop_size = 15;
    c->max_b_frames = bFrames;
    c->pix_fmt = AV_PIX_FMT_YUV420P;
    c->thread_count = 1;
    AVDictionary* opts = nullptr;
    av_dict_set(&opts, "preset", "ultrafast", 0);
    std::string params =
        "repeat-headers=1:scenecut=0:keyint-min=1:bframes=" + std::to_string(bFrames) +
        ":b-adapt=0:rc-lookahead=0";
    av_dict_set(&opts, "x264-params", params.c_str(), 0);
    EXPECT_EQ(avcodec_open2(c, codec, &opts), 0);
    av_dict_free(&opts);

    tarnwell::ssfgen::FileHeaderSpec spec;
    spec.start = {2026, 12, 16, 10, 0, 0};
    spec.video = tarnwell::ssfgen::VideoInfo{
        tarnwell::ssfgen::VideoGuidFor(tarnwell::ssfgen::VideoCodec::kH264), 0, 0, 176, 144, false};
    spec.index = tarnwell::ssfgen::IndexPlacement::kEmbedded;
    tarnwell::ssfgen::SsfWriter writer(spec);
    AVFrame* frame = av_frame_alloc();
    frame->format = c->pix_fmt;
    frame->width = c->width;
    frame->height = c->height;
    av_frame_get_buffer(frame, 0);
    AVPacket* packet = av_packet_alloc();
    tarnwell::ssfgen::VideoEncoderSpec look{
        tarnwell::ssfgen::VideoCodec::kH264, 176, 144, 15, 15, 1};
    std::vector<std::uint8_t> picture;
    auto drain = [&] {
        while (avcodec_receive_packet(c, packet) == 0) {
            const auto t = static_cast<std::uint32_t>(packet->pts * 1000 / 15);
            writer.AddUnit(0, t, (packet->flags & AV_PKT_FLAG_KEY) != 0,
                           Bytes(packet->data, packet->data + packet->size));
            av_packet_unref(packet);
        }
    };
    for (int i = 0; i < 75; ++i) {
        if (i >= skip.first && i < skip.second) continue;
        tarnwell::ssfgen::VideoEncoder::DrawPicture(look, i, picture);
        av_frame_make_writable(frame);
        for (int y = 0; y < 144; ++y)
            std::copy_n(&picture[y * 176], 176, frame->data[0] + y * frame->linesize[0]);
        for (int y = 0; y < 72; ++y) {
            std::copy_n(&picture[176 * 144 + y * 88], 88, frame->data[1] + y * frame->linesize[1]);
            std::copy_n(&picture[176 * 144 + 88 * 72 + y * 88], 88,
                        frame->data[2] + y * frame->linesize[2]);
        }
        frame->pts = i;
        // After a gap the recording goes on with a key frame.
        frame->pict_type =
            i % 15 == 0 || i == skip.second ? AV_PICTURE_TYPE_I : AV_PICTURE_TYPE_NONE;
        EXPECT_EQ(avcodec_send_frame(c, frame), 0);
        drain();
    }
    avcodec_send_frame(c, nullptr);
    drain();
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&c);
    const std::string path = (dir / name).string();
    tarnwell::ssfgen::WriteFileBytes(path, writer.Finish());
    return path;
}

// Frames keep their recorded times: pictures stored out of order (B-frames) keep theirs and
// decode as the player decodes them; a stretch without pictures stays empty in the file.
TEST(LosslessCli, BFramesAndGapsKeepTheRecordedTimes) {
    struct Case {
        const char* name;
        int bFrames;
        std::pair<int, int> skip;
    };
    const Case cases[] = {
        {"two B-frames between references", 2, {-1, -1}},
        {"a gap of two seconds", 0, {20, 50}},
        {"B-frames and a gap", 1, {20, 50}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string src = WriteRecording(dir, "10000000.ssf", c.bFrames, c.skip);
        const std::string target = (dir / "out.mkv").string();
        Export(dir, src, "10:00:00", "10:00:04", target);
        const std::vector<Routed> units = RoutedUnits(src, dir);
        const std::vector<Routed> want = ExpectedVideo(units, 0, 4999);
        const MkvFile mkv = ReadMkv(target);
        ASSERT_TRUE(mkv.ok);
        const auto* video = mkv.Track("video");
        ASSERT_NE(video, nullptr);
        std::vector<std::int64_t> stored, times;
        for (const Routed& u : want) stored.push_back(u.time);
        for (const MkvPacket& p : video->packets) times.push_back(p.pts_ms);
        EXPECT_EQ(times, stored);  // in stored order, each at its own time
        if (c.bFrames > 0) {
            EXPECT_FALSE(std::is_sorted(times.begin(), times.end()));
        }
        // Presentation times as FFmpeg reads them back: every recorded time once, the gap kept.
        std::vector<std::int64_t> shown;
        for (const std::string& line :
             Lines(RunShell("ffprobe -v error -select_streams v -show_entries frame=pts "
                            "-of csv=p=0 " +
                                target,
                            dir)
                       .out)) {
            shown.push_back(std::stoll(line));
        }
        std::sort(stored.begin(), stored.end());
        EXPECT_EQ(shown, stored);
        if (c.skip.first >= 0) {
            const auto gap = std::adjacent_find(shown.begin(), shown.end(),
                                                [](auto a, auto b) { return b - a > 100; });
            ASSERT_NE(gap, shown.end());
            // The pictures on either side of the stretch left out, at their own times.
            EXPECT_EQ(*gap, (c.skip.first - 1) * 1000 / 15);
            EXPECT_EQ(*(gap + 1), c.skip.second * 1000 / 15);
        }
        std::vector<std::string> decoded;
        for (const std::string& line :
             Lines(RunTool(CLI_PATH, "decode " + src + " --framemd5", dir).out))
            decoded.push_back(line.substr(line.find(',') + 1));
        EXPECT_EQ(FfmpegPictureMd5s("-i " + target, dir), decoded);
    }
}

// Cue texts with their times, pieces of one cue joined.
std::vector<std::string> Cues(const tarnwell::test::MkvTrack& track) {
    std::vector<std::pair<std::string, std::pair<std::int64_t, std::int64_t>>> cues;
    for (const MkvPacket& p : track.packets) {
        const std::int64_t end = p.pts_ms + p.duration_ms;
        bool joined = false;
        for (auto& c : cues) {
            if (c.first == p.Text() && c.second.second == p.pts_ms) {
                c.second.second = end;
                joined = true;
                break;
            }
        }
        if (!joined) cues.push_back({p.Text(), {p.pts_ms, end}});
    }
    std::vector<std::string> out;
    for (const auto& c : cues) {
        out.push_back(c.first + " @" + std::to_string(c.second.first) + "-" +
                      std::to_string(c.second.second));
    }
    std::sort(out.begin(), out.end(), [](const std::string& a, const std::string& b) {
        return std::stoll(a.substr(a.find('@') + 1)) < std::stoll(b.substr(b.find('@') + 1));
    });
    return out;
}

// The clock track reads what the AVI export draws into each second's pictures, across midnight
// (the hour stays at 23, the date does not move on); each POS record's text shows from its time
// until the player would scroll it away or the export ends; the tags carry the recording.
TEST(LosslessCli, SubtitlesReadTheClockAndThePosLinesAtTheirTimes) {
    TempDir dir;
    const std::string src =
        SsfgenFile(SSFGEN_PATH, dir, "23595700.ssf",
                   "--size 176x144 --fps 10 --gop 10 --duration-ms 6000 --pos-ms 400 --title "
                   ".Till --channel 2 --start '2026-12-31 23:59:57'");
    const std::string target = (dir / "night.mkv").string();
    Export(dir, src, "23:59:58", "00:00:01", target);
    const MkvFile mkv = ReadMkv(target);
    ASSERT_TRUE(mkv.ok);
    const auto* clock = mkv.Track("subtitle", 0);
    const auto* pos = mkv.Track("subtitle", 1);
    ASSERT_NE(clock, nullptr);
    ASSERT_NE(pos, nullptr);
    EXPECT_EQ(clock->title, "Date and time");
    EXPECT_EQ(pos->title, "POS");
    EXPECT_EQ(Cues(*clock),
              (std::vector<std::string>{
                  "2026/12/31 23:59:58 @1000-2000", "2026/12/31 23:59:59 @2000-3000",
                  "2026/12/31 23:00:00 @3000-4000", "2026/12/31 23:00:01 @4000-5000"}));
    // Records every 400 ms from 200 ms on; from the start key frame (1000 ms) to the end of the
    // range (4999 ms) each shows until the eleventh after it arrives, or to the end at 5000.
    std::vector<std::uint32_t> times;
    for (std::uint32_t t = 200; t < 6000; t += 400) {
        if (t >= 1000 && t <= 4999) times.push_back(t);
    }
    std::vector<std::string> want;
    for (std::size_t i = 0; i < times.size(); ++i) {
        const std::uint32_t end = i + 11 < times.size() ? times[i + 11] : 5000;
        want.push_back(tarnwell::ssfgen::PosText(1, times[i]) + " @" + std::to_string(times[i]) +
                       "-" + std::to_string(end));
    }
    EXPECT_EQ(Cues(*pos), want);
    EXPECT_EQ(mkv.tags.at("title"), "Till");
    EXPECT_EQ(mkv.tags.at("CHANNEL"), "3");
    EXPECT_EQ(mkv.tags.at("RECORDING_START"), "2026-12-31 23:59:57");
    EXPECT_EQ(mkv.tags.at("creation_time"), "2026-12-31T23:59:57.000000Z");
    EXPECT_EQ(mkv.tags.at("SOURCE_FILE"), "23595700.ssf");
    // The same range again gives the same bytes: anyone can export it again and compare.
    const std::string again = (dir / "again.mkv").string();
    Export(dir, src, "23:59:58", "00:00:01", again);
    EXPECT_EQ(ReadAll(again), ReadAll(target));
    // The frames table gives every frame its date and time, the next day's after midnight.
    const std::string rows = ReadText(dir / "night.frames.csv");
    EXPECT_NE(rows.find("\n2026-12-31 23:59:58.000,23595700.ssf,1000,1,"), std::string::npos);
    EXPECT_NE(rows.find("\n2027-01-01 00:00:01.900,23595700.ssf,4900,0,"), std::string::npos);
}

// A range past the end of its file goes on in the channel's next file, on one time line, both
// files in the tags and the manifest; a next file coded differently ends the export there.
TEST(LosslessCli, ARangePastTheFileGoesOnInTheChannelsNextFile) {
    TempDir dir;
    const std::string options = " --size 176x144 --fps 10 --gop 10 --duration-ms 3000 ";
    const std::string first = SsfgenFile(SSFGEN_PATH, dir, "10000000.ssf",
                                         options + "--seed 1 --start '2026-12-16 10:00:00'");
    const std::string next = SsfgenFile(SSFGEN_PATH, dir, "10000300.ssf",
                                        options + "--seed 2 --start '2026-12-16 10:00:03'");
    // Another channel's file in between is not the next file.
    SsfgenFile(SSFGEN_PATH, dir, "10000201.ssf", options + "--start '2026-12-16 10:00:02'");
    const std::string target = (dir / "span.mkv").string();
    Export(dir, first, "10:00:01", "10:00:04", target);
    std::vector<std::int64_t> want;
    for (const Routed& u : RoutedUnits(first, dir)) {
        if (u.stream == "video" && u.time >= 1000) want.push_back(u.time);
    }
    for (const Routed& u : RoutedUnits(next, dir)) {
        if (u.stream == "video" && u.time <= 1999) want.push_back(3000 + u.time);
    }
    const MkvFile mkv = ReadMkv(target);
    ASSERT_TRUE(mkv.ok);
    std::vector<std::int64_t> times;
    for (const MkvPacket& p : mkv.Track("video")->packets) times.push_back(p.pts_ms);
    EXPECT_EQ(times, want);
    EXPECT_EQ(mkv.tags.at("SOURCE_FILE"), "10000000.ssf, 10000300.ssf");
    EXPECT_EQ(Cues(*mkv.Track("subtitle", 0)).back(), "2026/12/16 10:00:04 @4000-5000");
    const auto sums = RunShell("cd " + dir.Path().string() + " && sha256sum -c span.sha256", dir);
    EXPECT_EQ(sums.out, "span.mkv: OK\n10000000.ssf: OK\n10000300.ssf: OK\n") << sums.err;
    const auto verify = RunTool(CLI_PATH, "verify " + target, dir);
    EXPECT_EQ(verify.status, 0) << verify.out;
    EXPECT_NE(verify.out.find("10000300.ssf: 20 of 20 frames match the recording"),
              std::string::npos)
        << verify.out;

    // The next file holds MPEG-4: the export keeps what the first file gave and says why it
    // stops.
    TempDir mixed;
    const std::string a =
        SsfgenFile(SSFGEN_PATH, mixed, "10000000.ssf", options + "--start '2026-12-16 10:00:00'");
    SsfgenFile(SSFGEN_PATH, mixed, "10000300.ssf",
               options + "--codec mpeg4 --start '2026-12-16 10:00:03'");
    const std::string cut = (mixed / "cut.mkv").string();
    const std::string said = Export(mixed, a, "10:00:01", "10:00:04", cut, 3);
    EXPECT_NE(said.find("10000300.ssf: the video is coded differently"), std::string::npos) << said;
    const MkvFile kept = ReadMkv(cut);
    ASSERT_TRUE(kept.ok);
    EXPECT_EQ(kept.Track("video")->packets.back().pts_ms, 2900);
    EXPECT_EQ(RunTool(CLI_PATH, "verify " + cut, mixed).status, 0);
}

// Where the bytes of a frame lie in a file: the one place they occur.
std::size_t Where(const Bytes& file, const Bytes& frame) {
    const auto at = std::search(file.begin(), file.end(), frame.begin(), frame.end());
    EXPECT_NE(at, file.end());
    EXPECT_EQ(std::search(at + 1, file.end(), frame.begin(), frame.end()), file.end());
    return static_cast<std::size_t>(at - file.begin());
}

// One changed byte in one frame of a copied export: sha256sum fails the file and verify names
// the frame's recorded time; a changed source names the frame that no longer matches it.
TEST(LosslessCli, VerifyNamesTheFirstFrameThatDiffers) {
    TempDir dir;
    std::filesystem::create_directories(dir / "backup");
    std::filesystem::create_directories(dir / "export");
    const std::string src = SsfgenFile(SSFGEN_PATH, dir, "backup/10000000.ssf",
                                       "--codec mpeg4 --size 176x144 --fps 10 --gop 10 "
                                       "--duration-ms 3000 --start '2026-12-16 10:00:00'");
    const std::string target = (dir / "export/out.mkv").string();
    Export(dir, src, "10:00:00", "10:00:02", target);
    // The copy handed on, with the source left behind where it was.
    std::filesystem::copy(dir / "export", dir / "copy");
    const std::string copy = (dir / "copy/out.mkv").string();
    ASSERT_EQ(RunTool(CLI_PATH, "verify " + copy, dir).status, 0);

    const MkvFile mkv = ReadMkv(copy);
    ASSERT_TRUE(mkv.ok);
    Bytes bytes = ReadAll(copy);
    const MkvPacket& victim = mkv.Track("video")->packets[13];  // recorded at 1300 ms
    bytes[Where(bytes, victim.bytes) + victim.bytes.size() / 2] ^= 0x20;
    dir.Write("copy/out.mkv", bytes);
    const auto sums =
        RunShell("cd " + (dir / "copy").string() + " && sha256sum -c out.sha256", dir);
    EXPECT_NE(sums.status, 0);
    EXPECT_NE(sums.out.find("out.mkv: FAILED"), std::string::npos) << sums.out;
    auto verify = RunTool(CLI_PATH, "verify " + copy, dir);
    EXPECT_EQ(verify.status, 1);
    EXPECT_NE(verify.out.find("out.mkv: FAILED"), std::string::npos) << verify.out;
    EXPECT_NE(verify.out.find("the frame recorded at 2026-12-16 10:00:01.300 (10000000.ssf, "
                              "1300 ms) differs in out.mkv"),
              std::string::npos)
        << verify.out;

    // The manifest rewritten to match the changed file: with the source at hand, the frame is
    // still found not to be the recording's.
    {
        const MkvFile forged = ReadMkv(copy);
        ASSERT_TRUE(forged.ok);
        const Bytes& packet = forged.Track("video")->packets[13].bytes;
        std::string csv = ReadText(dir / "copy/out.frames.csv");
        const std::size_t row = csv.find("\n2026-12-16 10:00:01.300,");
        ASSERT_NE(row, std::string::npos);
        const std::size_t end = csv.find('\n', row + 1);
        csv.replace(end - 64, 64, tarnwell::manifest::Sha256::Of(packet.data(), packet.size()));
        dir.Write("copy/out.frames.csv", Bytes(csv.begin(), csv.end()));
        ASSERT_EQ(RunShell("cd " + (dir / "copy").string() + " && sha256sum out.mkv " +
                               ShellQuoted(src) + " > out.sha256",
                           dir)
                      .status,
                  0);
        verify = RunTool(CLI_PATH, "verify " + copy, dir);
        EXPECT_EQ(verify.status, 1);
        EXPECT_NE(verify.out.find("out.mkv: OK"), std::string::npos) << verify.out;
        EXPECT_NE(verify.out.find("the frame recorded at 2026-12-16 10:00:01.300 (10000000.ssf, "
                                  "1300 ms) in out.mkv is not the one in"),
                  std::string::npos)
            << verify.out;
    }

    // The source changed in one frame: the export no longer matches it there.
    Bytes source = ReadAll(src);
    const Bytes frame = StoredFrames(src)[7];  // recorded at 700 ms
    source[Where(source, frame) + frame.size() - 2] ^= 0x01;
    dir.Write("backup/10000000.ssf", source);
    verify = RunTool(CLI_PATH, "verify " + target, dir);
    EXPECT_EQ(verify.status, 1);
    EXPECT_NE(verify.out.find("the frame recorded at 2026-12-16 10:00:00.700 (10000000.ssf, 700 "
                              "ms) is not in"),
              std::string::npos)
        << verify.out;
    // The source out of reach: the rest is still checked, and passes.
    std::filesystem::remove(src);
    for (const char* name : {"out.mkv", "out.sha256", "out.frames.csv"}) {
        std::filesystem::copy(dir / "export" / name, dir / "copy" / name,
                              std::filesystem::copy_options::overwrite_existing);
    }
    verify = RunTool(CLI_PATH, "verify " + copy, dir);
    EXPECT_EQ(verify.status, 0) << verify.out;
    EXPECT_NE(verify.out.find("not reachable"), std::string::npos) << verify.out;

    // Without a manifest there is nothing to check it against.
    std::filesystem::remove(dir / "copy/out.sha256");
    EXPECT_EQ(RunTool(CLI_PATH, "verify " + copy, dir).status, 2);
}

// A recording that asks for its password is exported only with it; a range without a key frame
// writes nothing; a recording cut short inside the range keeps a finished file up to there,
// with its manifest.
TEST(LosslessCli, PasswordsMissingKeyFramesAndRecordingsCutShort) {
    TempDir dir;
    const std::string locked = SsfgenFile(SSFGEN_PATH, dir, "locked.ssf",
                                          "--size 176x144 --encryption 0x92 --key 0A0B0C0D "
                                          "--password s3cret --start '2026-12-16 10:00:00'");
    struct Case {
        const char* extra;
        int status;
        const char* says;
    };
    const Case cases[] = {
        {"", 1, "This file requires a password."},
        {"--password wrong", 1,
         "Password is incorrect. Please try again after checking the password."},
        {"--password s3cret", 0, "Convert Complete!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.extra);
        const std::string target = (dir / "locked.mkv").string();
        const std::string said =
            Export(dir, locked, "10:00:00", "10:00:01", target, c.status, c.extra);
        EXPECT_NE(said.find(c.says), std::string::npos) << said;
        EXPECT_EQ(std::filesystem::exists(target), c.status == 0);
    }

    // The key frame before the start counts however far back it lies; past the recording's
    // end there is none.
    const std::string sparse = SsfgenFile(SSFGEN_PATH, dir, "sparse.ssf",
                                          "--size 176x144 --duration-ms 3000 --gop 100 "
                                          "--start '2026-12-16 10:00:00'");
    const std::string from0 = (dir / "from0.mkv").string();
    Export(dir, sparse, "10:00:02", "10:00:02", from0);
    const MkvFile sparseMkv = ReadMkv(from0);
    ASSERT_TRUE(sparseMkv.ok);
    EXPECT_EQ(sparseMkv.Track("video")->packets.front().pts_ms, 0);
    EXPECT_EQ(sparseMkv.Track("video")->packets.size(), 45u);
    const std::string none = (dir / "none.mkv").string();
    EXPECT_NE(
        Export(dir, sparse, "10:00:05", "10:00:06", none, 1).find("no key frame inside the range"),
        std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(none));

    // The recording itself as the target: refused, and left as it was.
    const Bytes before = ReadAll(sparse);
    EXPECT_NE(Export(dir, sparse, "10:00:00", "10:00:01", sparse, 1).find("would write over"),
              std::string::npos);
    EXPECT_EQ(ReadAll(sparse), before);

    // Cut inside the record of the frame at 1400 ms.
    const std::string whole = SsfgenFile(SSFGEN_PATH, dir, "whole.ssf",
                                         "--size 176x144 --fps 10 --gop 5 --duration-ms 3000 "
                                         "--audio ulaw --start '2026-12-16 10:00:00'");
    Bytes bytes = ReadAll(whole);
    const Bytes frame = StoredFrames(whole)[14];
    bytes.resize(Where(bytes, frame) + frame.size() / 2);
    const auto cut = dir.Write("cut.ssf", bytes);
    const std::string target = (dir / "cut.mkv").string();
    const std::string said = Export(dir, cut.string(), "10:00:00", "10:00:02", target, 3);
    EXPECT_NE(said.find("cannot be read past 2026/12/16 10:00:01"), std::string::npos) << said;
    const auto check = FfmpegDecodeAll(target, dir);
    EXPECT_EQ(check.status, 0);
    EXPECT_EQ(check.err, "");
    const MkvFile mkv = ReadMkv(target);
    ASSERT_TRUE(mkv.ok);
    EXPECT_EQ(mkv.Track("video")->packets.size(), 14u);
    EXPECT_EQ(mkv.Track("video")->packets.back().pts_ms, 1300);
    // The manifest says what was asked for and what the file holds; `verify` calls it partial.
    const std::string ranges =
        RangesOf("2026-12-16 10:00:00.000", "2026-12-16 10:00:02.999", dir / "cut.frames.csv");
    EXPECT_EQ(ranges,
              "requested 2026-12-16 10:00:00.000 ~ 2026-12-16 10:00:02.999; written "
              "2026-12-16 10:00:00.000 ~ 2026-12-16 10:00:01.300");
    EXPECT_EQ(
        CommentLines(dir / "cut.sha256"),
        std::vector<std::string>{"# partial export: read error; " + ranges + "; file cut.mkv"});
    const auto verify = RunTool(CLI_PATH, "verify " + target, dir);
    EXPECT_EQ(verify.status, 0) << verify.out;
    EXPECT_NE(verify.out.find("partial export: read error; " + ranges + "\n"), std::string::npos)
        << verify.out;
    // A complete export's manifest has no such line; the pictures from the key frame to the
    // start are marked as held for decoding only.
    EXPECT_EQ(CommentLines(dir / "from0.sha256"),
              std::vector<std::string>{"# decoding only: requested 2026-12-16 10:00:02.000 ~ "
                                       "2026-12-16 10:00:02.999; 30 before it and 0 after it; "
                                       "file from0.mkv"});
}

// Ctrl-C keeps what was written as a finished, playable file with its manifest.
TEST(LosslessCli, ACancelKeepsAFinishedFileAndItsManifest) {
    TempDir dir;
    // Long enough that the export is still running when it is interrupted.
    const std::string src = SsfgenFile(SSFGEN_PATH, dir, "long.ssf",
                                       "--size 704x480 --fps 25 --gop 25 --duration-ms 120000 "
                                       "--start '2026-12-16 10:00:00'");
    const std::string target = (dir / "long.mkv").string();
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const int devnull = ::open("/dev/null", O_WRONLY);
        dup2(devnull, 1);
        dup2(devnull, 2);
        execl(CLI_PATH, CLI_PATH, "export", src.c_str(), "--start", "10:00:00", "--end", "10:01:59",
              "--lossless", "-o", target.c_str(), nullptr);
        _exit(127);
    }
    // Interrupted once it has written a few clusters.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
        std::error_code ec;
        if (std::filesystem::file_size(target, ec) > 2000000 && !ec) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    kill(child, SIGINT);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 130);
    const MkvFile mkv = ReadMkv(target);
    ASSERT_TRUE(mkv.ok);
    const std::size_t written = mkv.Track("video")->packets.size();
    EXPECT_GT(written, 0u);
    EXPECT_LT(written, 3000u);
    const auto check = FfmpegDecodeAll(target, dir);
    EXPECT_EQ(check.status, 0);
    EXPECT_EQ(check.err, "");
    const auto verify = RunTool(CLI_PATH, "verify " + target, dir);
    EXPECT_EQ(verify.status, 0) << verify.out;
    EXPECT_NE(verify.out.find(std::to_string(written) + " of " + std::to_string(written) +
                              " frames match the frames table"),
              std::string::npos)
        << verify.out;
    const std::string ranges =
        RangesOf("2026-12-16 10:00:00.000", "2026-12-16 10:01:59.999", dir / "long.frames.csv");
    EXPECT_EQ(
        CommentLines(dir / "long.sha256"),
        std::vector<std::string>{"# partial export: cancelled; " + ranges + "; file long.mkv"});
    EXPECT_NE(verify.out.find("partial export: cancelled; " + ranges + "\n"), std::string::npos)
        << verify.out;
    const auto sums =
        RunShell("cd " + dir.Path().string() + " && sha256sum -c --strict long.sha256", dir);
    EXPECT_EQ(sums.status, 0) << sums.out << sums.err;
}

// A date folder and an hour: every channel into one folder, one file each, one manifest for all,
// a line per channel; without the hour, everything in the folder, each channel across its files.
TEST(LosslessCli, ABatchExportsEveryChannelOfADateFolder) {
    TempDir dir;
    ASSERT_EQ(RunTool(SSFGEN_PATH,
                      "set " + (dir / "set").string() +
                          " --layout plain --channels 3 --hours 10,11 --size 176x144 --fps 5",
                      dir)
                  .status,
              0);
    const std::string folder = (dir / "set/Backup/20261216").string();
    const std::string out = (dir / "out").string();
    CommandResult r =
        RunTool(CLI_PATH, "export " + folder + " --lossless --hour 11 -o " + out, dir);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    const auto lines = Lines(r.out);
    ASSERT_EQ(lines.size(), 6u) << r.out;
    for (int ch = 1; ch <= 3; ++ch) {
        SCOPED_TRACE(ch);
        const std::string name = "20261216_11_CH0" + std::to_string(ch) + ".mkv";
        EXPECT_EQ(
            lines[ch - 1].rfind("CH0" + std::to_string(ch) + " " + out + "/" + name + ": ", 0), 0u)
            << lines[ch - 1];
        EXPECT_NE(lines[ch - 1].find("300 video frames from 2026-12-16 11:00:00.000"),
                  std::string::npos)
            << lines[ch - 1];
        const MkvFile mkv = ReadMkv(out + "/" + name);
        ASSERT_TRUE(mkv.ok);
        EXPECT_EQ(mkv.tags.at("CHANNEL"), std::to_string(ch));
        EXPECT_EQ(mkv.tags.at("SOURCE_FILE"),
                  "110000" + std::string("0") + std::to_string(ch - 1) + ".ssf");
        const auto verify = RunTool(CLI_PATH, "verify " + out + "/" + name, dir);
        EXPECT_EQ(verify.status, 0) << verify.out;
        EXPECT_NE(verify.out.find("manifest " + out + "/20261216_11.sha256"), std::string::npos)
            << verify.out;
    }
    EXPECT_EQ(lines[3], out + "/20261216_11.sha256");
    const auto sums = RunShell("cd " + out + " && sha256sum -c 20261216_11.sha256", dir);
    EXPECT_EQ(sums.status, 0) << sums.out;
    EXPECT_EQ(Lines(sums.out).size(), 6u) << sums.out;  // three outputs, three sources

    r = RunTool(CLI_PATH, "export " + folder + " --lossless -o " + out, dir);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    const MkvFile all = ReadMkv(out + "/20261216_CH02.mkv");
    ASSERT_TRUE(all.ok);
    EXPECT_EQ(all.tags.at("SOURCE_FILE"), "10000001.ssf, 11000001.ssf");
    const auto& packets = all.Track("video")->packets;
    ASSERT_EQ(packets.size(), 600u);
    EXPECT_EQ(packets.front().pts_ms, 0);
    EXPECT_EQ(packets.back().pts_ms, 3600000 + 59800);

    // Usage: an hour is for folders, times are for files.
    EXPECT_EQ(RunTool(CLI_PATH, "export " + folder + " --lossless --start 10:00:00 -o " + out, dir)
                  .status,
              2);
    EXPECT_EQ(RunTool(CLI_PATH, "export " + folder + " --lossless --hour 24 -o " + out, dir).status,
              2);
}

struct SrtCue {
    std::int64_t start = 0, end = 0;
    std::string text;
};

std::int64_t SrtMs(const std::string& t) {
    return std::stoll(t.substr(0, 2)) * 3600000 + std::stoll(t.substr(3, 2)) * 60000 +
           std::stoll(t.substr(6, 2)) * 1000 + std::stoll(t.substr(9, 3));
}

std::vector<SrtCue> ReadSrt(const std::filesystem::path& path) {
    std::vector<SrtCue> cues;
    std::istringstream in(ReadText(path));
    std::string number, times;
    while (std::getline(in, number) && std::getline(in, times)) {
        SrtCue c;
        c.start = SrtMs(times.substr(0, 12));
        c.end = SrtMs(times.substr(17, 12));
        for (std::string line; std::getline(in, line) && !line.empty();)
            c.text += (c.text.empty() ? "" : "\n") + line;
        cues.push_back(c);
    }
    return cues;
}

// The AVI export: the manifest matches each frame to the picture that shows it (as FFmpeg
// finds the pictures), and the subtitles beside it show the clock of its pictures and the POS
// lines on the AVI file's own time line; verify names a changed picture's frame.
TEST(AviEvidenceCli, ManifestAndSubtitlesFollowTheAviPictures) {
    TempDir dir;
    const std::string src =
        SsfgenFile(SSFGEN_PATH, dir, "night.ssf",
                   "--size 176x144 --fps 10 --gop 10 --duration-ms 6000 --pos-ms 400 "
                   "--start '2026-12-31 23:59:57'");
    const std::string target = (dir / "night.avi").string();
    const CommandResult r =
        RunTool(CLI_PATH,
                "export " + src + " --start 23:59:58 --end 00:00:01 --subtitles -o " + target, dir);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, target + "\nConvert Complete!\n");

    // The pictures as FFmpeg finds them, on the AVI's grid of 30 a second.
    std::vector<std::int64_t> pictures;
    for (const std::string& line :
         Lines(RunShell("ffprobe -v error -select_streams v -show_entries packet=pts,size "
                        "-of csv=p=0 " +
                            target,
                        dir)
                   .out)) {
        if (std::stoll(line.substr(line.find(',') + 1)) > 0)
            pictures.push_back(std::stoll(line.substr(0, line.find(','))) * 1000 / 30);
    }
    ASSERT_EQ(pictures.size(), 40u);
    std::map<std::uint32_t, std::int64_t> shownAt;  // recorded time -> AVI time
    const auto rows = Lines(ReadText(dir / "night.frames.csv"));
    ASSERT_EQ(rows.size(), 41u);
    for (std::size_t i = 1; i < rows.size(); ++i) {
        std::vector<std::string> f;
        std::istringstream cells(rows[i]);
        for (std::string cell; std::getline(cells, cell, ',');) f.push_back(cell);
        ASSERT_EQ(f.size(), 9u) << rows[i];
        EXPECT_EQ(f[6], "night.avi");
        shownAt[static_cast<std::uint32_t>(std::stoul(f[2]))] = std::stoll(f[7]);
        EXPECT_EQ(std::stoll(f[7]), pictures[i - 1]) << rows[i];
    }

    const std::vector<SrtCue> cues = ReadSrt(dir / "night.srt");
    std::vector<SrtCue> clock, pos;
    for (const SrtCue& c : cues) (c.text.rfind("2026/", 0) == 0 ? clock : pos).push_back(c);
    const std::vector<std::string> texts = {"2026/12/31 23:59:58", "2026/12/31 23:59:59",
                                            "2026/12/31 23:00:00", "2026/12/31 23:00:01"};
    ASSERT_EQ(clock.size(), texts.size());
    for (std::size_t s = 0; s < texts.size(); ++s) {
        SCOPED_TRACE(s);
        EXPECT_EQ(clock[s].text, texts[s]);
        EXPECT_EQ(clock[s].start, shownAt.at(static_cast<std::uint32_t>(1000 * (s + 1))));
        if (s + 1 < texts.size()) {
            EXPECT_EQ(clock[s].end, shownAt.at(1000 * (s + 2)));
        }
    }
    // The record at 2600 ms shows from the picture of 2600 ms on.
    const std::string text = tarnwell::ssfgen::PosText(1, 2600);
    const auto line = std::find_if(pos.begin(), pos.end(), [&](const SrtCue& c) {
        return c.text == text && c.start == shownAt.at(2600);
    });
    EXPECT_NE(line, pos.end()) << ReadText(dir / "night.srt");

    const auto sums = RunShell("cd " + dir.Path().string() + " && sha256sum -c night.sha256", dir);
    EXPECT_EQ(sums.out, "night.avi: OK\nnight.ssf: OK\n") << sums.err;
    // A changed byte in the picture of 00:00:00.500.
    Bytes bytes = ReadAll(target);
    const std::string probe =
        RunShell(
            "ffprobe -v error -select_streams v -show_entries packet=pts,pos,size -of "
            "csv=p=0 " +
                target,
            dir)
            .out;
    for (const std::string& p : Lines(probe)) {
        std::vector<std::string> f;
        std::istringstream cells(p);
        for (std::string cell; std::getline(cells, cell, ',');) f.push_back(cell);
        if (std::stoll(f[0]) * 1000 / 30 == shownAt.at(3500) && std::stoll(f[1]) > 0) {
            bytes[static_cast<std::size_t>(std::stoll(f[2]) + std::stoll(f[1]) / 2)] ^= 0x10;
        }
    }
    dir.Write("night.avi", bytes);
    const auto verify = RunTool(CLI_PATH, "verify " + target, dir);
    EXPECT_EQ(verify.status, 1);
    EXPECT_NE(verify.out.find("the frame recorded at 2027-01-01 00:00:00.500 (night.ssf, 3500 "
                              "ms) differs in night.avi"),
              std::string::npos)
        << verify.out;
}

}  // namespace
