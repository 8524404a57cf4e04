// The lossless export's pace, in one run, each side as a process: `tarnwell-cli export
// --lossless` of a one-hour 704x480 H.264 recording at 30 fps with G.711 sound (the Matroska
// file, its manifest and frames table) against copying the same file with `cp`
// (`vs_cp`, goal <= 1.2). For scale, `vs_cp_and_sha256` compares it with copying the file and
// hashing the source and the copy (`openssl dgst -sha256`): the least an export with a hash
// manifest must do. Ratios are our wall time over the baseline's; medians of 3, the source in the
// page cache for every run.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "ssfgen/content.h"
#include "ssfgen/ssf_writer.h"
#include "ssfgen/video_encoder.h"

namespace {

using namespace tarnwell;

std::filesystem::path g_dir;
double g_cp_s = 0;
double g_cpAndHash_s = 0;

double TimeCommand(const std::string& command) {
    const auto start = std::chrono::steady_clock::now();
    if (std::system(command.c_str()) != 0) std::fprintf(stderr, "failed: %s\n", command.c_str());
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Runs `prepare` untimed and `command` timed once per iteration; the median is the result.
double MedianOfRuns(benchmark::State& state, const std::string& prepare,
                    const std::string& command) {
    std::vector<double> runs;
    for (auto _ : state) {
        if (std::system(prepare.c_str()) != 0)
            std::fprintf(stderr, "failed: %s\n", prepare.c_str());
        const double s = TimeCommand(command);
        state.SetIterationTime(s);
        runs.push_back(s);
    }
    std::sort(runs.begin(), runs.end());
    return runs.empty() ? 0 : runs[runs.size() / 2];
}

// Two seconds of real H.264 repeated for an hour, with 40 ms G.711 blocks between frames: real
// frame sizes, key-frame spacing and record counts without encoding an hour.
void WriteHourFile(const std::filesystem::path& path) {
    if (std::filesystem::exists(path)) return;
    ssfgen::VideoEncoderSpec v{ssfgen::VideoCodec::kH264, 704, 480, 30, 30, 5};
    ssfgen::VideoEncoder encoder(v);
    std::vector<ssfgen::EncodedFrame> frames;
    for (int i = 0; i < 60; ++i) frames.push_back(encoder.Encode(i));
    ssfgen::FileHeaderSpec spec;
    spec.start = {2026, 12, 16, 10, 0, 0};
    spec.video =
        ssfgen::VideoInfo{ssfgen::VideoGuidFor(ssfgen::VideoCodec::kH264), 0, 0, 704, 480, false};
    spec.audio = ssfgen::AudioInfo{ssfgen::AudioGuidFor(ssfgen::AudioCodec::kUlaw)};
    spec.duration_ms = 3599000;
    spec.index = ssfgen::IndexPlacement::kEmbedded;
    ssfgen::SsfWriter w(spec);
    const std::vector<std::uint8_t> sound(320, 0x7F);
    std::uint32_t nextSound_ms = 0;
    for (int i = 0; i < 30 * 3600; ++i) {
        const auto t = static_cast<std::uint32_t>(i * 1000LL / 30);
        for (; nextSound_ms <= t; nextSound_ms += 40) w.AddUnit(1, nextSound_ms, true, sound);
        const auto& f = frames[static_cast<std::size_t>(i % 60)];
        w.AddUnit(0, t, f.keyFrame, f.data);
    }
    ssfgen::WriteFileBytes(path, w.Finish());
}

std::string Source() {
    return (g_dir / "10000000.ssf").string();
}

std::string Clear() {
    return "rm -f " + (g_dir / "out").string() + "/* && cat " + Source() + " > /dev/null";
}

void BM_Copy(benchmark::State& state) {
    g_cp_s =
        MedianOfRuns(state, Clear(), "cp " + Source() + " " + (g_dir / "out/copy.ssf").string());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(std::filesystem::file_size(Source())));
}

void BM_CopyAndSha256(benchmark::State& state) {
    const std::string copy = (g_dir / "out/copy.ssf").string();
    g_cpAndHash_s = MedianOfRuns(state, Clear(),
                                 "cp " + Source() + " " + copy + " && openssl dgst -sha256 " +
                                     Source() + " " + copy + " > /dev/null");
}

void BM_LosslessExport(benchmark::State& state) {
    const double s = MedianOfRuns(state, Clear(),
                                  std::string(TARNWELL_CLI) + " export " + Source() +
                                      " --start 10:00:00 --end 10:59:59 --lossless -o " +
                                      (g_dir / "out/hour.mkv").string() + " > /dev/null");
    if (g_cp_s > 0) state.counters["vs_cp"] = s / g_cp_s;
    if (g_cpAndHash_s > 0) state.counters["vs_cp_and_sha256"] = s / g_cpAndHash_s;
}

BENCHMARK(BM_Copy)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyAndSha256)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LosslessExport)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    g_dir = std::filesystem::temp_directory_path() / "tarnwell-bench-lossless";
    std::filesystem::create_directories(g_dir / "out");
    WriteHourFile(Source());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove_all(g_dir / "out");
    return 0;
}
