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

#include "bench_support.h"

namespace {

using namespace tarnwell;
using bench::MedianOfRuns;

std::filesystem::path g_dir;
double g_cp_s = 0;
double g_cpAndHash_s = 0;

std::string Source() {
    return (g_dir / "10000000.ssf").string();
}

std::string Clear() {
    return "rm -f " + (g_dir / "out").string() + "/* && cat " + Source() + " > /dev/null";
}

void BM_Copy(benchmark::State& state) {
    g_cp_s =
        MedianOfRuns(state, "cp " + Source() + " " + (g_dir / "out/copy.ssf").string(), Clear());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(std::filesystem::file_size(Source())));
}

void BM_CopyAndSha256(benchmark::State& state) {
    const std::string copy = (g_dir / "out/copy.ssf").string();
    g_cpAndHash_s = MedianOfRuns(state,
                                 "cp " + Source() + " " + copy + " && openssl dgst -sha256 " +
                                     Source() + " " + copy + " > /dev/null",
                                 Clear());
}

void BM_LosslessExport(benchmark::State& state) {
    const double s = MedianOfRuns(state,
                                  std::string(TARNWELL_CLI) + " export " + Source() +
                                      " --start 10:00:00 --end 10:59:59 --lossless -o " +
                                      (g_dir / "out/hour.mkv").string() + " > /dev/null",
                                  Clear());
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
    bench::WriteRepeatedRecording(Source(), 3600, true);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove_all(g_dir / "out");
    return 0;
}
