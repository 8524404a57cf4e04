// The investigation index's build against decoding every picture, in one run, each side as a
// process: `tarnwell-cli index FOLDER --build --no-cache` of one recording against
// `ffmpeg -threads 2 -f null` decoding the same video (its H.264 stream as an elementary
// stream), for 704x480 and 1920x1080 at 30 fps, on a mostly quiet scene (5 % of the time with an
// object moving) and on a busy one (motion throughout). Goals: quiet <= 0.2x and busy <= 1.1x
// of ffmpeg's wall time. The build runs one thread a file, so `vs_ffmpeg_2files` builds two
// copies on two threads against ffmpeg's two threads on one: the same number of threads.
// Seconds per camera-hour are reported too (the recordings last kMinutes; times are scaled).
// Medians of 3, the files in the page cache.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "bench_support.h"
#include "ssfgen/content.h"
#include "ssfgen/scene.h"
#include "ssfgen/ssf_writer.h"
#include "ssfgen/video_encoder.h"

namespace {

using namespace tarnwell;
using bench::MedianOfRuns;

constexpr int kMinutes = 10;
constexpr int kFps = 30;

std::filesystem::path g_dir;
std::map<std::string, double> g_ffmpeg_s;

// Two seconds of the scripted scene from picture `first` (a key frame).
std::vector<ssfgen::EncodedFrame> Clip(int width, int height, int first) {
    ssfgen::VideoEncoderSpec v{ssfgen::VideoCodec::kH264, width, height, kFps, kFps, 5};
    v.content = ssfgen::PictureContent::kScene;
    ssfgen::VideoEncoder encoder(v);
    std::vector<ssfgen::EncodedFrame> frames;
    for (int i = first; i < first + 2 * kFps; ++i) frames.push_back(encoder.Encode(i));
    return frames;
}

// kMinutes of two-second clips: a still view, or the walker crossing the upper left; quiet has
// the walker in one clip of 20.
void WriteRecording(const std::string& name, int width, int height, bool busy) {
    const std::filesystem::path ssf = g_dir / name / "10000000.ssf";
    if (std::filesystem::exists(ssf)) return;
    std::filesystem::create_directories(ssf.parent_path());
    const auto still = Clip(width, height, 24 * kFps);
    const auto walker = Clip(width, height, 5 * kFps);
    ssfgen::FileHeaderSpec spec;
    spec.start = {2026, 12, 16, 10, 0, 0};
    spec.video = ssfgen::VideoInfo{ssfgen::VideoGuidFor(ssfgen::VideoCodec::kH264),
                                   0,
                                   0,
                                   static_cast<std::uint16_t>(width),
                                   static_cast<std::uint16_t>(height),
                                   false};
    spec.duration_ms = kMinutes * 60000;
    spec.index = ssfgen::IndexPlacement::kEmbedded;
    ssfgen::SsfWriter w(spec);
    std::ofstream es(g_dir / name / "video.h264", std::ios::binary);
    for (int i = 0; i < kMinutes * 60 * kFps; ++i) {
        const int clip = i / (2 * kFps);
        const auto& frames = busy || clip % 20 == 0 ? walker : still;
        const auto& f = frames[static_cast<std::size_t>(i % (2 * kFps))];
        w.AddUnit(0, static_cast<std::uint32_t>(i * 1000LL / kFps), f.keyFrame, f.data);
        es.write(reinterpret_cast<const char*>(f.data.data()),
                 static_cast<std::streamsize>(f.data.size()));
    }
    ssfgen::WriteFileBytes(ssf, w.Finish());
    std::filesystem::create_directories(g_dir / (name + "-two"));
    for (const char* copy : {"10000000.ssf", "10000001.ssf"}) {
        std::filesystem::copy_file(ssf, g_dir / (name + "-two") / copy,
                                   std::filesystem::copy_options::overwrite_existing);
    }
}

std::string Warm(const std::string& name) {
    return "cat " + (g_dir / name).string() + "/* " + (g_dir / (name + "-two")).string() +
           "/* > /dev/null";
}

double PerCameraHour(double s) {
    return s * 60.0 / kMinutes;
}

void BM_Ffmpeg(benchmark::State& state, const std::string& name) {
    const double s = MedianOfRuns(state,
                                  "ffmpeg -v error -threads 2 -f h264 -i " +
                                      (g_dir / name / "video.h264").string() + " -f null -",
                                  Warm(name));
    g_ffmpeg_s[name] = s;
    state.counters["s_per_camera_hour"] = PerCameraHour(s);
}

void BM_Index(benchmark::State& state, const std::string& name) {
    const double s = MedianOfRuns(state,
                                  std::string(TARNWELL_CLI) + " index " + (g_dir / name).string() +
                                      " --build --no-cache --threads 1 > /dev/null 2>&1",
                                  Warm(name));
    state.counters["s_per_camera_hour"] = PerCameraHour(s);
    if (g_ffmpeg_s[name] > 0) state.counters["vs_ffmpeg"] = s / g_ffmpeg_s[name];
}

void BM_IndexTwoFiles(benchmark::State& state, const std::string& name) {
    const double s =
        MedianOfRuns(state,
                     std::string(TARNWELL_CLI) + " index " + (g_dir / (name + "-two")).string() +
                         " --build --no-cache --threads 2 > /dev/null 2>&1",
                     Warm(name));
    // Two camera-hours' worth on two threads.
    state.counters["s_per_camera_hour"] = PerCameraHour(s) / 2;
    if (g_ffmpeg_s[name] > 0) state.counters["vs_ffmpeg_2files"] = s / 2 / g_ffmpeg_s[name];
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    g_dir = std::filesystem::temp_directory_path() / "tarnwell-bench-investigation";
    struct Case {
        const char* name;
        int width, height;
        bool busy;
    };
    for (const Case c :
         {Case{"704x480-quiet", 704, 480, false}, Case{"704x480-busy", 704, 480, true},
          Case{"1920x1080-quiet", 1920, 1080, false}, Case{"1920x1080-busy", 1920, 1080, true}}) {
        WriteRecording(c.name, c.width, c.height, c.busy);
        const std::string name = c.name;
        benchmark::RegisterBenchmark(("ffmpeg/" + name).c_str(), BM_Ffmpeg, name)
            ->UseManualTime()
            ->Iterations(3)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("index/" + name).c_str(), BM_Index, name)
            ->UseManualTime()
            ->Iterations(3)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("index_2files/" + name).c_str(), BM_IndexTwoFiles, name)
            ->UseManualTime()
            ->Iterations(3)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
