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

#include "bench_support.h"
#include "ssf/format/record_reader.h"

namespace {

using namespace tarnwell;
using bench::MedianOfRuns;

std::filesystem::path g_dir;
double g_sequential_s = 0;
double g_ffmpeg_s = 0;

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
    bench::WriteRepeatedRecording(HourFile(), 3600, true);
    bench::WriteRepeatedRecording(MinuteFile(), 60, true);
    WriteElementaryStream(MinuteFile(), g_dir / "minute.h264");
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
