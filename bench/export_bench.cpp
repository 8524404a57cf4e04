// Export speed against FFmpeg doing the same job, in one run: a 60-second 704x480 H.264 channel
// at 30 fps re-encoded to MPEG-4 (DX50, quantiser 13) with the time drawn in. Both sides run as
// processes; the counter `fps` is source frames per second and `vs_ffmpeg` our rate over FFmpeg's.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "ssf/format/record_reader.h"
#include "ssf/source/fragment_assembler.h"
#include "ssfgen/content.h"
#include "ssfgen/ssf_writer.h"

namespace {

constexpr int kFrames = 1800;
std::filesystem::path g_dir;
double g_ffmpegSeconds = 0;

double TimeCommand(const std::string& command) {
    const auto start = std::chrono::steady_clock::now();
    if (std::system(command.c_str()) != 0) std::fprintf(stderr, "failed: %s\n", command.c_str());
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void Prepare() {
    g_dir = std::filesystem::temp_directory_path() / "tarnwell-bench-export";
    std::filesystem::create_directories(g_dir);
    const auto ssf = g_dir / "channel.ssf";
    if (!std::filesystem::exists(ssf)) {
        tarnwell::ssfgen::FileHeaderSpec header;
        header.start = {2026, 12, 16, 10, 0, 0};
        tarnwell::ssfgen::ContentSpec content;
        content.video = tarnwell::ssfgen::VideoEncoderSpec{
            tarnwell::ssfgen::VideoCodec::kH264, 704, 480, 30, 30, 3};
        content.duration_ms = kFrames * 1000 / 30;
        content.index = tarnwell::ssfgen::IndexForm::kEmbedded;
        tarnwell::ssfgen::GenerateFile(ssf, header, content);
    }
    // The same elementary stream for FFmpeg.
    const auto es = g_dir / "channel.h264";
    FILE* out = std::fopen(es.c_str(), "wb");
    tarnwell::ssf::RecordReader reader;
    tarnwell::ssf::Record r;
    // A file that does not open leaves the stream empty, and FFmpeg's runs fail visibly.
    if (reader.Open(ssf)) {
        while (reader.Next(r) == tarnwell::ssf::ReadResult::kRecord) {
            if (r.header.stream == 0) std::fwrite(r.Payload(), 1, r.header.payloadSize, out);
        }
    }
    std::fclose(out);
}

void BM_FfmpegDrawtextMpeg4(benchmark::State& state) {
    const std::string cmd =
        "ffmpeg -v error -y -threads 1 -r 30 -i " + (g_dir / "channel.h264").string() +
        " -vf \"drawtext=text='2026/12/16 10\\:00\\:00':x=6:y=6:fontcolor=white:fontsize=17\""
        " -c:v mpeg4 -vtag DX50 -q:v 13 -threads 1 " +
        (g_dir / "ffmpeg.avi").string();
    double total = 0;
    for (auto _ : state) {
        const double s = TimeCommand(cmd);
        state.SetIterationTime(s);
        total += s;
    }
    g_ffmpegSeconds = total / static_cast<double>(state.iterations());
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(kFrames) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
}

void BM_TarnwellExport(benchmark::State& state) {
    const std::string cmd =
        std::string(TARNWELL_CLI) + " export " + (g_dir / "channel.ssf").string() +
        " --start 10:00:00 --end 10:00:59 -o " + (g_dir / "ours.avi").string() + " > /dev/null";
    double total = 0;
    for (auto _ : state) {
        const double s = TimeCommand(cmd);
        state.SetIterationTime(s);
        total += s;
    }
    const double seconds = total / static_cast<double>(state.iterations());
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(kFrames) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
    if (g_ffmpegSeconds > 0) state.counters["vs_ffmpeg"] = g_ffmpegSeconds / seconds;
}

BENCHMARK(BM_FfmpegDrawtextMpeg4)->UseManualTime()->Iterations(2)->Unit(benchmark::kSecond);
BENCHMARK(BM_TarnwellExport)->UseManualTime()->Iterations(2)->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    Prepare();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
