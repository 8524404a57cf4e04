// The investigation queries' pace, each as a process, in one run:
// - `motion` and `pos --grep` over an indexed day (16 channels x 24 hours, each hour's index of
//   the size an hour with 5 % motion gives, in the cache): goal <= 1 s each, against `cat` of the
//   cache entries (`vs_cat_entries`, for scale);
// - `activity` with no index over four hour-long 704x480 recordings against one sequential read
//   of the same files with `cat > /dev/null` (`vs_cat`, goal <= 1.0), warm (files in the page
//   cache) and cold (dropped from it before each run of either side);
// - the peak memory of a 16-file parallel `index --build` (goal <= 1 GiB), as the process's
//   largest resident size.
// Medians of 3.

#include <sys/resource.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench_support.h"
#include "investigation/index_cache.h"
#include "ssfgen/content.h"

namespace {

using namespace tarnwell;
using bench::MedianOfRuns;

// Root of all the benchmark's files. main sets it before any set-up runs, and every path below is
// built from it when a function is called.
std::filesystem::path g_dir;
// Baselines in seconds, each stored by a cat benchmark and read by the ones after it. Zero means
// the baseline has not run, for instance when a filter left it out, and the ratio counter is then
// omitted.
double g_catEntries_s = 0;
double g_catWarm_s = 0;
double g_catCold_s = 0;

std::string Cli() {
    // The shell applies a leading assignment to this one command, so the tool looks for its cache
    // under the benchmark's folder and not the user's. It works because MedianOfRuns runs its
    // commands through a shell.
    return "XDG_CACHE_HOME=" + (g_dir / "cache").string() + " " + TARNWELL_CLI;
}

std::string Drop(const std::filesystem::path& folder) {
    // With count=0 dd copies nothing; the nocache flag alone asks the kernel to discard the file's
    // cached pages.
    return "for f in " + folder.string() +
           "/*; do dd if=$f iflag=nocache count=0 status=none; done";
}

// A day of small backups, each with an hour-sized index in the cache.
void PrepareDay() {
    const std::filesystem::path day = g_dir / "day";
    // An existing folder counts as finished set-up: neither backups nor cache entries are written
    // again. After changing the index built below, delete the folder or the old entries are
    // measured.
    if (std::filesystem::exists(day)) return;
    std::filesystem::create_directories(day);
    ssfgen::FileHeaderSpec header;
    ssfgen::ContentSpec content;
    content.video = ssfgen::VideoEncoderSpec{ssfgen::VideoCodec::kMjpeg, 64, 48, 1, 1, 1};
    content.duration_ms = 1000;
    const auto first = ssfgen::GenerateFile(day / "00000000.ssf", header, content);
    investigation::FileIndex index;
    index.channel = 1;
    index.start_s = 1797415200;
    index.width = 704;
    index.height = 480;
    index.motionAnalysed = true;
    index.perSecond.assign(3600, 400);
    // One text for each second of the hour, with times from 0 to 3599000 ms.
    for (std::uint32_t s = 0; s < 3600; ++s)
        index.pos.push_back({s * 1000, ssfgen::PosText(s % 97, s * 1000)});
    // 5 % of an hour's 108000 pictures is 5400, laid out as 60 bursts of 90 pictures, 33 ms apart,
    // a burst starting every 20 s. Picture 95 is number 5 of burst 1, so its time is 20000 + 165 =
    // 20165 ms.
    for (std::uint32_t p = 0; p < 108000 / 20; ++p) {
        investigation::MotionPicture m;
        m.time_ms = (p / 90) * 20000 + (p % 90) * 33;
        // Marks eight cells, 34, 37 and so on up to 55.
        for (int k = 0; k < 8; ++k) m.cells[static_cast<std::size_t>(34 + k * 3)] = 40;
        index.motion.push_back(m);
    }
    // This must stay the folder Cli() points the tool at and BM_CatEntries reads. The ULL makes
    // the shift 64-bit, as 4 GiB does not fit an int.
    investigation::IndexCache cache(g_dir / "cache/tarnwell/investigation", 4ULL << 30);
    for (int hour = 0; hour < 24; ++hour) {
        for (int ch = 0; ch < 16; ++ch) {
            char name[32];
            // Hour 9 and channel index 3 give "09000003.ssf".
            std::snprintf(name, sizeof name, "%02d0000%02d.ssf", hour, ch);
            const std::filesystem::path file = day / name;
            // Hour 0, channel 0 is the generated file itself, and copy_file would throw on an
            // existing target.
            if (!std::filesystem::exists(file)) std::filesystem::copy_file(first.path, file);
            investigation::BackupIdentity id;
            investigation::IndexCache::IdentityOf(file, id);
            // The 384 entries share one index object; between calls to Store only the channel
            // changes.
            index.channel = ch + 1;
            cache.Store(id, index);
        }
    }
}

void BM_CatEntries(benchmark::State& state) {
    g_catEntries_s = MedianOfRuns(
        state, "cat " + (g_dir / "cache/tarnwell/investigation").string() + "/* > /dev/null");
}

void BM_MotionDay(benchmark::State& state) {
    const double s = MedianOfRuns(state, Cli() + " motion " + (g_dir / "day").string() +
                                             " --region 0.1,0.1,0.4,0.4 --json > /dev/null");
    if (g_catEntries_s > 0) state.counters["vs_cat_entries"] = s / g_catEntries_s;
    // The median, to hold against the goal; the time the library prints is the mean of the
    // iterations.
    state.counters["seconds"] = s;
}

void BM_PosDay(benchmark::State& state) {
    const double s = MedianOfRuns(
        state, Cli() + " pos " + (g_dir / "day").string() + " --grep coffee --json > /dev/null");
    if (g_catEntries_s > 0) state.counters["vs_cat_entries"] = s / g_catEntries_s;
    state.counters["seconds"] = s;
}

void BM_CatHours(benchmark::State& state, bool cold) {
    // The warm case runs the same cat untimed first, so the timed one finds the files in the page
    // cache.
    const std::filesystem::path hours = g_dir / "hours";
    (cold ? g_catCold_s : g_catWarm_s) =
        MedianOfRuns(state, "cat " + hours.string() + "/* > /dev/null",
                     cold ? Drop(hours) : "cat " + hours.string() + "/* > /dev/null");
}

// Uses the same preparation as BM_CatHours, so both sides of the ratio start from the same cache
// state.
void BM_ActivityHours(benchmark::State& state, bool cold) {
    const std::filesystem::path hours = g_dir / "hours";
    const double s =
        MedianOfRuns(state, Cli() + " activity " + hours.string() + " --no-cache > /dev/null",
                     cold ? Drop(hours) : "cat " + hours.string() + "/* > /dev/null");
    const double base = cold ? g_catCold_s : g_catWarm_s;
    if (base > 0) state.counters["vs_cat"] = s / base;
}

void BM_ParallelBuildMemory(benchmark::State& state) {
    const std::filesystem::path sixteen = g_dir / "sixteen";
    long peak_kib = 0;
    std::vector<double> runs;
    // wait4 gives the usage of this one child, whereas RUSAGE_CHILDREN would give the largest size
    // among all children so far, earlier benchmarks' included.
    for (auto _ : state) {
        // The largest resident size of this run's process alone.
        const pid_t child = fork();
        if (child == 0) {
            // The shell is there for the redirections; exec then replaces it with the tool, so the
            // process waited for is the tool itself.
            execl("/bin/sh", "sh", "-c",
                  (std::string("exec ") + TARNWELL_CLI + " index " + sixteen.string() +
                   " --build --no-cache --threads 16 > /dev/null 2>&1")
                      .c_str(),
                  static_cast<char*>(nullptr));
            // Reached only when execl fails. _exit ends the child without running the parent's
            // exit handlers or flushing its copied output buffers.
            _exit(127);
        }
        const auto start = std::chrono::steady_clock::now();
        int status = 0;
        struct rusage usage {};
        wait4(child, &status, 0, &usage);
        const double s =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(s);
        peak_kib = std::max(peak_kib, usage.ru_maxrss);
    }
    // Linux gives ru_maxrss in KiB.
    state.counters["peak_MiB"] = static_cast<double>(peak_kib) / 1024.0;
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    g_dir = std::filesystem::temp_directory_path() / "tarnwell-bench-investigation-query";
    PrepareDay();
    std::filesystem::create_directories(g_dir / "hours");
    for (int ch = 0; ch < 4; ++ch) {
        char name[32];
        std::snprintf(name, sizeof name, "100000%02d.ssf", ch);
        bench::WriteRepeatedRecording(g_dir / "hours" / name, 3600, true,
                                      ssfgen::PictureContent::kCamera);
    }
    // Sixteen ten-minute quiet scenes at 704x480, copies of one.
    const std::filesystem::path sixteen = g_dir / "sixteen";
    std::filesystem::create_directories(sixteen);
    // The first file stands for all sixteen. To regenerate them remove the whole folder, since
    // copy_file throws if a copy is still there.
    if (!std::filesystem::exists(sixteen / "10000000.ssf")) {
        ssfgen::FileHeaderSpec header;
        ssfgen::ContentSpec content;
        ssfgen::VideoEncoderSpec v{ssfgen::VideoCodec::kH264, 704, 480, 30, 30, 1};
        v.content = ssfgen::PictureContent::kScene;
        content.video = v;
        content.duration_ms = 60000;
        ssfgen::GenerateFile(sixteen / "10000000.ssf", header, content);
        for (int i = 1; i < 16; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "100000%02d.ssf", i);
            std::filesystem::copy_file(sixteen / "10000000.ssf", sixteen / name);
        }
    }
    // Benchmarks run in the order registered, so this baseline has to come before the two queries
    // that divide by it.
    benchmark::RegisterBenchmark("cat_cache_entries", BM_CatEntries)
        ->UseManualTime()
        ->Iterations(3)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("motion_day", BM_MotionDay)
        ->UseManualTime()
        ->Iterations(3)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("pos_grep_day", BM_PosDay)
        ->UseManualTime()
        ->Iterations(3)
        ->Unit(benchmark::kMillisecond);
    // Within each pass cat comes before activity, which needs the matching warm or cold baseline.
    for (const bool cold : {false, true}) {
        const std::string which = cold ? "cold" : "warm";
        benchmark::RegisterBenchmark(("cat_hours/" + which).c_str(), BM_CatHours, cold)
            ->UseManualTime()
            ->Iterations(3)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("activity_no_index/" + which).c_str(), BM_ActivityHours, cold)
            ->UseManualTime()
            ->Iterations(3)
            ->Unit(benchmark::kMillisecond);
    }
    // Runs once, as the result is a peak and not a median of times.
    benchmark::RegisterBenchmark("parallel_build_16_files", BM_ParallelBuildMemory)
        ->UseManualTime()
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
