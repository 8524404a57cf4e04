// MPEG-4 encoding frames per second through the export's encoding context (quality 1:
// quantiser 13) against `ffmpeg -c:v mpeg4 -q:v 13 -threads 1` on the same pictures, in the same
// run. Both are timed in CPU seconds (the ffmpeg process's user and system time, which includes
// its start and the reading of the raw pictures).

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "export/avi/export_encoder.h"
#include "ssfgen/video_encoder.h"
#include "video_ratio.h"

namespace tarnwell {
namespace {

constexpr int kWidth = 704, kHeight = 480, kFrames = 300;

std::vector<std::vector<std::uint8_t>> Pictures() {
    ssfgen::VideoEncoderSpec spec;
    spec.width = kWidth;
    spec.height = kHeight;
    std::vector<std::vector<std::uint8_t>> out(kFrames);
    for (int i = 0; i < kFrames; ++i) ssfgen::VideoEncoder::DrawPicture(spec, i, out[i]);
    return out;
}

void Shim(benchmark::State& state, const std::vector<std::vector<std::uint8_t>>& pictures) {
    std::vector<std::uint8_t> coded(kWidth * kHeight * 2);
    for (auto _ : state) {
        avi::ExportEncoder encoder;
        encoder.Init(kWidth, kHeight, 1, 5);
        for (const auto& p : pictures) {
            int length = static_cast<int>(coded.size());
            int key = 0;
            encoder.Encode(p.data(), coded.data(), &length, 0, &key);
        }
    }
    state.SetItemsProcessed(state.iterations() * kFrames);
}

double Seconds(const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
}

// `codec` "mpeg4" encodes; "copy" only starts the process and reads the pictures, which shows
// how much of the ffmpeg figure is not encoding.
void Ffmpeg(benchmark::State& state, const std::filesystem::path& raw, const std::string& codec) {
    const std::string command = "ffmpeg -nostdin -v error -f rawvideo -pix_fmt yuv420p -s " +
                                std::to_string(kWidth) + "x" + std::to_string(kHeight) + " -i '" +
                                raw.string() + "' -c:v " + codec +
                                (codec == "copy" ? "" : " -q:v 13") + " -threads 1 -f null -";
    for (auto _ : state) {
        rusage before{}, after{};
        getrusage(RUSAGE_CHILDREN, &before);
        if (std::system(command.c_str()) != 0) state.SkipWithError("ffmpeg failed");
        getrusage(RUSAGE_CHILDREN, &after);
        state.SetIterationTime(Seconds(after.ru_utime) + Seconds(after.ru_stime) -
                               Seconds(before.ru_utime) - Seconds(before.ru_stime));
    }
    state.SetItemsProcessed(state.iterations() * kFrames);
}

}  // namespace
}  // namespace tarnwell

int main(int argc, char** argv) {
    using namespace tarnwell;
    static const auto pictures = Pictures();
    static const std::filesystem::path raw =
        std::filesystem::temp_directory_path() /
        ("tarnwell_encode_bench_" + std::to_string(::getpid()) + ".yuv");
    {
        std::FILE* f = std::fopen(raw.c_str(), "wb");
        for (const auto& p : pictures) std::fwrite(p.data(), 1, p.size(), f);
        std::fclose(f);
    }
    benchmark::RegisterBenchmark("Mpeg4Encode/704x480x300/shim", [](benchmark::State& s) {
        Shim(s, pictures);
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Mpeg4Encode/704x480x300/ffmpeg-read-only",
                                 [](benchmark::State& s) { Ffmpeg(s, raw, "copy"); })
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime();
    benchmark::RegisterBenchmark("Mpeg4Encode/704x480x300/ffmpeg",
                                 [](benchmark::State& s) { Ffmpeg(s, raw, "mpeg4"); })
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime();
    const int result = bench::RunWithRatios(argc, argv, "ffmpeg");
    std::filesystem::remove(raw);
    return result;
}
