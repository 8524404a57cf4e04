// The reading engine against plain sequential reading of the same file, in one run:
// - building the key-frame index of a one-hour 704x480 H.264 recording at 30 fps;
// - the file source and demultiplexer delivering every unit forward (mode 13);
// - FindEntry over 18 000 entries.
// Each benchmark reports `vs_sequential_read`: its time per pass over the time of reading the
// file once with a 1 MiB buffer, measured at start-up.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <QCoreApplication>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>

#include "bench_support.h"
#include "ssf/index/frame_index.h"
#include "ssf/source/demuxer.h"
#include "ssf/source/frame_source.h"

namespace {

using namespace tarnwell;

// Set in main before the first read; every benchmark except the FindEntry one works on this file.
std::filesystem::path g_file;
// Seconds for one pass over g_file, the best of three taken in main. ReportRatio divides by it, so
// it has to be measured before the benchmarks run.
double g_sequential_s = 0;

// Returns the seconds for one full pass. Opening the file and allocating the buffer fall inside
// the measured time.
double ReadSequentially() {
    const auto start = std::chrono::steady_clock::now();
    const int fd = ::open(g_file.c_str(), O_RDONLY);
    std::vector<char> buffer(1 << 20);
    std::size_t total = 0;
    for (ssize_t n; (n = ::read(fd, buffer.data(), buffer.size())) > 0;)
        total += static_cast<std::size_t>(n);
    ::close(fd);
    benchmark::DoNotOptimize(total);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Time per iteration over the sequential read's time.
void ReportRatio(benchmark::State& state) {
    // kIsRate divides the value by the elapsed time and kInvert then flips the result, leaving
    // elapsed / (iterations * g_sequential_s). With 10 iterations in 3 s and a sequential read of
    // 0.2 s: 10 * 0.2 = 2, 2 / 3 = 0.67, inverted 1.5, so one pass costs one and a half sequential
    // reads.
    state.counters["vs_sequential_read"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * g_sequential_s,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_SequentialRead1MiB(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(ReadSequentially());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(std::filesystem::file_size(g_file)));
    ReportRatio(state);
}

void BM_BuildIndex(benchmark::State& state) {
    ssf::PosixFile file;
    file.Open(g_file);
    std::uint8_t head[40];
    file.Read(head, 40);
    // Bytes 36 to 39 hold a little-endian length that is added to the 40 bytes already read. Bytes
    // 10 02 00 00 (hex) give 528, so indexing starts at offset 568.
    const std::uint32_t first = 40 + (head[36] | head[37] << 8 | head[38] << 16 | head[39] << 24);
    std::size_t entries = 0;
    for (auto _ : state) {
        // A new index for each pass, so no pass starts with entries already in memory.
        ssf::FrameIndex index;
        index.SetCompanionWrites(false);
        index.BuildIndex(file, g_file, first, 30);
        entries = index.Count();
    }
    state.counters["entries"] = static_cast<double>(entries);
    ReportRatio(state);
}

// Receiving end for the source: Deliver is a static callback that gets its Sink back through the
// user pointer, hands the bytes to the demultiplexer and empties the video queue.
struct Sink {
    ssf::Demuxer demux;
    ssf::FrameQueue video, pos;
    std::uint64_t bytes = 0;
    static int Deliver(std::uint8_t* b, std::int32_t n, int code, void* user) {
        auto* s = static_cast<Sink*>(user);
        int queued = 0;
        // What the delivery held does not matter here, only that it was parsed and routed.
        static_cast<void>(s->demux.Parse(b, static_cast<std::size_t>(n),
                                         code == ssf::kDeliverRecord ? b : nullptr, queued));
        if (code == ssf::kDeliverRecord) s->bytes += static_cast<std::uint64_t>(n);
        while (s->video.Count() > 0) s->video.PopHead();
        return 1;
    }
};

void BM_SourceAndDemuxForward(benchmark::State& state) {
    std::uint64_t bytes = 0;
    for (auto _ : state) {
        Sink sink;
        sink.demux.Init(&sink.video, &sink.pos, nullptr, nullptr, nullptr, nullptr);
        ssf::FileFrameSource source;
        if (!source.Open(g_file) || !source.Start(&Sink::Deliver, &sink)) {
            state.SkipWithError("cannot open the generated file");
            break;
        }
        source.Play(ssf::PlayFrom::kForward);
        source.EventLoopTimer::Stop();
        // The tick driven as fast as it will go.
        while (!source.IsAtEnd()) source.OnTimer();
        bytes += sink.bytes;
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
    ReportRatio(state);
    QCoreApplication::processEvents();
}

void BM_FindEntry18000(benchmark::State& state) {
    const auto dir = std::filesystem::temp_directory_path() / "tarnwell-bench-findentry";
    std::filesystem::create_directories(dir);
    std::vector<std::uint8_t> inx;
    for (std::uint32_t i = 0; i < 18000; ++i) {
        // Entry i is the pair (1000 + i * 4000, i * 200). The last, i = 17999, is (71997000,
        // 3599800), so the second values span just under the 3600000 used in the lookups.
        const std::uint32_t e[2] = {1000 + i * 4000, i * 200};
        inx.insert(inx.end(), reinterpret_cast<const std::uint8_t*>(e),
                   reinterpret_cast<const std::uint8_t*>(e) + 8);
    }
    ssfgen::WriteFileBytes(dir / "x.inx", inx);
    ssf::FrameIndex index;
    // Only x.inx is written; the index is loaded through the name of a recording beside it that
    // does not exist.
    index.LoadIndexFile(dir / "x.ssf", true);
    // The fixed seed gives every run the same sequence of lookups.
    std::mt19937 rng(1);
    for (auto _ : state) {
        benchmark::DoNotOptimize(index.FindEntry(rng() % 3600000, 3600000, 40));
    }
    std::filesystem::remove_all(dir);
}

BENCHMARK(BM_SequentialRead1MiB)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BuildIndex)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SourceAndDemuxForward)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FindEntry18000);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    g_file = std::filesystem::temp_directory_path() / "tarnwell-bench-hour.ssf";
    // A file left by an earlier run is reused as it is; delete it to have it generated again.
    if (!std::filesystem::exists(g_file)) {
        std::fprintf(stderr, "writing a one-hour recording to %s ...\n", g_file.c_str());
        bench::WriteRepeatedRecording(g_file, 3600, false);
    }
    ReadSequentially();  // warm the page cache so both sides read from memory
    // Larger than any real read time, so the first measurement always replaces it.
    g_sequential_s = 1e9;
    for (int i = 0; i < 3; ++i) g_sequential_s = std::min(g_sequential_s, ReadSequentially());
    std::fprintf(stderr, "sequential read: %.1f ms for %.0f MB\n", g_sequential_s * 1000,
                 std::filesystem::file_size(g_file) / 1e6);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
