// The command-line tool's batch pace, in one run, each side as a process:
// - `tarnwell-cli frames` over a one-hour 704x480 H.264 recording at 30 fps with G.711 sound,
//   against reading the same file once sequentially (`vs_sequential_read`, goal <= 1.2);
// - `tarnwell-cli decode --yuv /dev/null` over 60 s of the same video, against
//   `ffmpeg -threads 1` decoding the same elementary stream to raw pictures
//   (`vs_ffmpeg_threads1`, goal <= 1.1).
// Ratios are our wall time over the baseline's; medians of 3.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "ssf/format/record_reader.h"
#include "ssfgen/content.h"
#include "ssfgen/ssf_writer.h"
#include "ssfgen/video_encoder.h"

namespace {

using namespace tarnwell;

std::filesystem::path g_dir;
double g_sequential_s = 0;
double g_ffmpeg_s = 0;

double TimeCommand(const std::string& command) {
    const auto start = std::chrono::steady_clock::now();
    if (std::system(command.c_str()) != 0) std::fprintf(stderr, "failed: %s\n", command.c_str());
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Runs `command` once per iteration, reports the median as the iteration time.
double MedianOfRuns(benchmark::State& state, const std::string& command) {
    std::vector<double> runs;
    for (auto _ : state) {
        const double s = TimeCommand(command);
        state.SetIterationTime(s);
        runs.push_back(s);
    }
    std::sort(runs.begin(), runs.end());
    return runs.empty() ? 0 : runs[runs.size() / 2];
}

// Two seconds of real H.264 repeated for `seconds`, with 40 ms G.711 blocks between frames: real
// frame sizes, key-frame spacing and record counts without encoding an hour.
void WriteRecording(const std::filesystem::path& path, int seconds) {
    if (std::filesystem::exists(path)) return;
    ssfgen::VideoEncoderSpec v{ssfgen::VideoCodec::kH264, 704, 480, 30, 30, 5};
    ssfgen::VideoEncoder encoder(v);
    std::vector<ssfgen::EncodedFrame> frames;
    for (int i = 0; i < 60; ++i) frames.push_back(encoder.Encode(i));
    ssfgen::FileHeaderSpec spec;
    spec.video =
        ssfgen::VideoInfo{ssfgen::VideoGuidFor(ssfgen::VideoCodec::kH264), 0, 0, 704, 480, false};
    spec.audio = ssfgen::AudioInfo{ssfgen::AudioGuidFor(ssfgen::AudioCodec::kUlaw)};
    spec.duration_ms = static_cast<std::uint32_t>(seconds) * 1000 - 1000;
    spec.index = ssfgen::IndexPlacement::kEmbedded;
    ssfgen::SsfWriter w(spec);
    const std::vector<std::uint8_t> sound(320, 0x7F);
    std::uint32_t nextSound_ms = 0;
    for (int i = 0; i < 30 * seconds; ++i) {
        const auto t = static_cast<std::uint32_t>(i * 1000LL / 30);
        for (; nextSound_ms <= t; nextSound_ms += 40) w.AddUnit(1, nextSound_ms, true, sound);
        const auto& f = frames[static_cast<std::size_t>(i % 60)];
        w.AddUnit(0, t, f.keyFrame, f.data);
    }
    ssfgen::WriteFileBytes(path, w.Finish());
}

void WriteElementaryStream(const std::filesystem::path& ssf, const std::filesystem::path& es) {
    FILE* out = std::fopen(es.c_str(), "wb");
    ssf::RecordReader reader;
    ssf::Record r;
    // A file that does not open leaves the stream empty, and FFmpeg's runs fail visibly.
    if (reader.Open(ssf)) {
        while (reader.Next(r) == ssf::ReadResult::kRecord) {
            if (r.header.stream == 0) std::fwrite(r.Payload(), 1, r.header.payloadSize, out);
        }
    }
    std::fclose(out);
}

std::filesystem::path HourFile() {
    return g_dir / "hour.ssf";
}
std::filesystem::path MinuteFile() {
    return g_dir / "minute.ssf";
}

void BM_SequentialRead(benchmark::State& state) {
    // A process like ours, reading with a 1 MiB buffer.
    g_sequential_s =
        MedianOfRuns(state, "dd if=" + HourFile().string() + " of=/dev/null bs=1M status=none");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(std::filesystem::file_size(HourFile())));
}

void BM_CliFrames(benchmark::State& state) {
    const double s = MedianOfRuns(
        state, std::string(TARNWELL_CLI) + " frames " + HourFile().string() + " > /dev/null");
    if (g_sequential_s > 0) state.counters["vs_sequential_read"] = s / g_sequential_s;
}

void BM_FfmpegDecodeThreads1(benchmark::State& state) {
    g_ffmpeg_s =
        MedianOfRuns(state, "ffmpeg -v error -y -threads 1 -i " + (g_dir / "minute.h264").string() +
                                " -f rawvideo -pix_fmt yuv420p /dev/null");
}

void BM_CliDecodeYuv(benchmark::State& state) {
    const double s =
        MedianOfRuns(state, std::string(TARNWELL_CLI) + " decode " + MinuteFile().string() +
                                " --yuv /dev/null > /dev/null");
    if (g_ffmpeg_s > 0) state.counters["vs_ffmpeg_threads1"] = s / g_ffmpeg_s;
}

BENCHMARK(BM_SequentialRead)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CliFrames)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FfmpegDecodeThreads1)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CliDecodeYuv)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    g_dir = std::filesystem::temp_directory_path() / "tarnwell-bench-cli-pace";
    std::filesystem::create_directories(g_dir);
    WriteRecording(HourFile(), 3600);
    WriteRecording(MinuteFile(), 60);
    WriteElementaryStream(MinuteFile(), g_dir / "minute.h264");
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
