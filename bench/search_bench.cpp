// The folder search and the multi-channel tree built from it, against
// `find DIR -maxdepth 5 -iname '*.ssf'` over the same tree, in the same run.
//
// The tree: 2 000 date folders (half under ArchiveData, half under Site1/DATA/Cam1), each with
// 16 channels x 4 one-byte (sparse) backup files: 128 000 files. Each iteration runs find, then
// the search and model build, and reports `vs_find`: search time over find time (goal: at most
// 1.5). A backup must not be empty, so the search reads every candidate's size (one stat each),
// which plain find does not; `vs_find_nonempty` compares with find doing the same
// (`-size +0c`).

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "ssf/search/search_trees.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kDateFolders = 2000;
constexpr int kChannels = 16;
constexpr int kFilesPerChannel = 4;

fs::path g_root;

void WriteSparseFile(const fs::path& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0 || ::ftruncate(fd, 1) != 0)
        throw std::runtime_error("cannot write " + path.string());
    ::close(fd);
}

void BuildTree(const fs::path& root) {
    for (int d = 0; d < kDateFolders; ++d) {
        const fs::path parent =
            d % 2 == 0 ? root / "ArchiveData" : root / "Site1" / "DATA" / "Cam1";
        const fs::path date = parent / std::to_string(20000000 + d);
        fs::create_directories(date);
        for (int c = 0; c < kChannels; ++c) {
            for (int f = 0; f < kFilesPerChannel; ++f) {
                char name[32];
                std::snprintf(name, sizeof name, "%02d000%d%02d.ssf", f * 6, f, c);
                WriteSparseFile(date / name);
            }
        }
    }
}

double RunFind(const char* extra = "") {
    const std::string command =
        "find '" + g_root.string() + "' -maxdepth 5 -iname '*.ssf' " + extra + " > /dev/null";
    const auto start = Clock::now();
    if (std::system(command.c_str()) != 0) throw std::runtime_error("find failed");
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double RunSearch(std::size_t& dates) {
    const auto start = Clock::now();
    tarnwell::ssf::SearchTrees trees([] { return std::vector<tarnwell::ssf::Volume>{}; });
    trees.SearchFolderIntoTree(g_root);
    dates = trees.Results().Size();
    benchmark::DoNotOptimize(trees.MultiTree().TopLevel().data());
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void BM_FolderSearchAndModelVsFind(benchmark::State& state) {
    double find_s = 0, findNonEmpty_s = 0, search_s = 0;
    std::size_t dates = 0;
    for (auto _ : state) {
        find_s += RunFind();
        findNonEmpty_s += RunFind("-size +0c");
        const double s = RunSearch(dates);
        search_s += s;
        state.SetIterationTime(s);
    }
    if (dates != kDateFolders) state.SkipWithError("the search missed date folders");
    state.counters["find_ms"] = find_s * 1000 / static_cast<double>(state.iterations());
    state.counters["search_ms"] = search_s * 1000 / static_cast<double>(state.iterations());
    state.counters["find_nonempty_ms"] =
        findNonEmpty_s * 1000 / static_cast<double>(state.iterations());
    state.counters["vs_find"] = search_s / find_s;
    state.counters["vs_find_nonempty"] = search_s / findNonEmpty_s;
}
BENCHMARK(BM_FolderSearchAndModelVsFind)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    char pattern[] = "/tmp/tarnwell-search-bench-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) return 1;
    g_root = pattern;
    BuildTree(g_root);
    // Both walks start from a warm directory cache.
    std::size_t dates = 0;
    RunFind();
    RunSearch(dates);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    fs::remove_all(g_root, ec);
    return 0;
}
