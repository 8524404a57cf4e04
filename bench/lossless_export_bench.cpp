// The evidence (lossless) export's pace, each side as a process, on a one-hour 704x480 H.264
// recording at 30 fps with G.711 sound: `tarnwell-cli export --lossless` (the Matroska file, its
// manifest with the SHA-256 of the source and the output, and the frames table with every
// frame's hashes) against the same work done with the fastest standard tools: `cp` of the backup
// file and `openssl dgst -sha256` of the source and the copy. Goal: `ratio` <= 1.5 with the
// source in the page cache (`warm`); the figure with the source evicted from it first (`cold`,
// the file's pages dropped with `dd iflag=nocache`) is reported beside it. `cp` alone is timed
// for scale.
//
// The sides run alternately (cp, baseline, ours, cp, baseline, ours, ...), so that a change in
// the host's load falls on all of them; every run is printed, and the ratio is the median of ours
// over the median of the baseline's.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "bench_support.h"

namespace {

using namespace tarnwell;

std::filesystem::path g_dir;

std::string Source() {
    return (g_dir / "10000000.ssf").string();
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

std::string Runs(const std::vector<double>& v) {
    std::string s;
    for (double x : v) {
        char t[32];
        std::snprintf(t, sizeof t, "%s%.3f", s.empty() ? "" : " ", x);
        s += t;
    }
    return s;
}

void Alternate(benchmark::State& state, bool cold) {
    const std::string out = (g_dir / "out").string();
    const std::string copy = out + "/copy.ssf";
    const std::string source = Source();
    // Outputs removed; the source read into the page cache, or dropped from it.
    const std::string prepare = "rm -f " + out + "/* && " +
                                (cold ? "dd if=" + source + " iflag=nocache count=0 status=none"
                                      : "cat " + source + " > /dev/null");
    const std::string cp = "cp " + source + " " + copy;
    const std::string baseline =
        cp + " && openssl dgst -sha256 " + source + " " + copy + " > /dev/null";
    const std::string ours = std::string(TARNWELL_CLI) + " export " + source +
                             " --start 10:00:00 --end 10:59:59 --lossless -o " + out +
                             "/hour.mkv > /dev/null";
    std::vector<double> cpRuns, baseRuns, ourRuns;
    // The host's load is told beside the runs: the sides share the machine with whatever else
    // runs on it, and a loaded machine stretches ours (several threads handing work on) more
    // than the single-threaded tools.
    double loadBefore[1] = {0};
    getloadavg(loadBefore, 1);
    for (auto _ : state) {
        for (int pair = 0; pair < static_cast<int>(state.range(0)); ++pair) {
            for (auto [command, runs] :
                 {std::pair{&cp, &cpRuns}, {&baseline, &baseRuns}, {&ours, &ourRuns}}) {
                bench::TimeCommand(prepare);
                runs->push_back(bench::TimeCommand(*command));
            }
        }
        state.SetIterationTime(Median(ourRuns));
    }
    const double base = Median(baseRuns);
    state.counters["ours_s"] = Median(ourRuns);
    state.counters["baseline_s"] = base;
    state.counters["cp_s"] = Median(cpRuns);
    if (base > 0) state.counters["ratio"] = Median(ourRuns) / base;
    double loadAfter[1] = {0};
    getloadavg(loadAfter, 1);
    std::printf(
        "%s runs (s), load average %.1f to %.1f on %u cores\n  cp:                        %s\n"
        "  cp + openssl dgst -sha256: %s\n  tarnwell-cli --lossless:   %s\n",
        cold ? "cold" : "warm", loadBefore[0], loadAfter[0], std::thread::hardware_concurrency(),
        Runs(cpRuns).c_str(), Runs(baseRuns).c_str(), Runs(ourRuns).c_str());
}

void BM_LosslessExportWarm(benchmark::State& state) {
    Alternate(state, false);
}
void BM_LosslessExportCold(benchmark::State& state) {
    Alternate(state, true);
}

BENCHMARK(BM_LosslessExportWarm)
    ->Arg(5)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LosslessExportCold)
    ->Arg(3)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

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
