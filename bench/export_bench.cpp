// Export speed against FFmpeg doing the same job, in one run: a 60-second H.264 channel at 30 fps
// (704x480 and 1920x1080) re-encoded to MPEG-4 (DX50, quantiser 13) with the time drawn in. Every
// side runs as a process, three times, the sides taking turns; the medians are compared:
//   wall time of `tarnwell-cli export` / wall time of `ffmpeg` with its default threads, and
//   CPU time of `tarnwell-cli export` / CPU time of `ffmpeg -threads 1`
// (1.0 or less: as fast or faster). CPU time is the user and system time of the child processes.
// Two picture contents: "camera" (textured, noisy, moving: it decodes at a real recording's cost)
// and "gradient" (cheap to decode); --benchmark_filter=camera runs one.

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "ssf/format/record_reader.h"
#include "ssfgen/content.h"
#include "ssfgen/ssf_writer.h"
#include "ssfgen/video_encoder.h"

namespace {

constexpr int kFrames = 1800;
std::filesystem::path g_dir;

struct Times {
    std::vector<double> wall_s;
    std::vector<double> cpu_s;
};
// By "<size>/<content>/<side>".
std::map<std::string, Times> g_times;

using tarnwell::ssfgen::PictureContent;

const char* ContentName(PictureContent content) {
    return content == PictureContent::kCamera ? "camera" : "gradient";
}

double ChildCpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_CHILDREN, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Runs the command; wall and CPU seconds of the processes it started.
void TimeCommand(const std::string& command, double& wall_s, double& cpu_s) {
    const double cpuBefore = ChildCpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    if (std::system(command.c_str()) != 0) std::fprintf(stderr, "failed: %s\n", command.c_str());
    wall_s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    cpu_s = ChildCpuSeconds() - cpuBefore;
}

std::string Name(int width, int height, PictureContent content) {
    std::string s = std::to_string(width);
    s.append("x").append(std::to_string(height)).append("/").append(ContentName(content));
    return s;
}

std::filesystem::path Source(int width, int height, PictureContent content, const char* ext) {
    std::string name = "channel_";
    name.append(std::to_string(width))
        .append("x")
        .append(std::to_string(height))
        .append("_")
        .append(ContentName(content))
        .append(ext);
    return g_dir / name;
}

// The backup file, and the same elementary stream for FFmpeg.
void Prepare(int width, int height, PictureContent picture) {
    const auto ssf = Source(width, height, picture, ".ssf");
    if (!std::filesystem::exists(ssf)) {
        tarnwell::ssfgen::FileHeaderSpec header;
        header.start = {2026, 12, 16, 10, 0, 0};
        tarnwell::ssfgen::ContentSpec content;
        content.video = tarnwell::ssfgen::VideoEncoderSpec{
            tarnwell::ssfgen::VideoCodec::kH264, width, height, 30, 30, 3};
        content.video->content = picture;
        content.duration_ms = kFrames * 1000 / 30;
        content.index = tarnwell::ssfgen::IndexForm::kEmbedded;
        tarnwell::ssfgen::GenerateFile(ssf, header, content);
    }
    const auto es = Source(width, height, picture, ".h264");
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

// FFmpeg's job: the clock where the export draws it, at the export's font size.
std::string FfmpegCommand(int width, int height, PictureContent content, bool oneThread) {
    const int font = width <= 720 ? 17 : 25;
    const int at = width <= 720 ? 6 : 9;
    const std::string threads = oneThread ? " -threads 1" : "";
    return "ffmpeg -v error -y" + threads + " -r 30 -i " +
           Source(width, height, content, ".h264").string() +
           " -vf \"drawtext=text='2026/12/16 10\\:00\\:00':x=" + std::to_string(at) +
           ":y=" + std::to_string(at) + ":fontcolor=white:fontsize=" + std::to_string(font) +
           "\" -c:v mpeg4 -vtag DX50 -q:v 13" + threads + " " + (g_dir / "ffmpeg.avi").string();
}

std::string ExportCommand(int width, int height, PictureContent content) {
    return std::string(TARNWELL_CLI) + " export " +
           Source(width, height, content, ".ssf").string() +
           " --start 10:00:00 --end 10:00:59 -o " + (g_dir / "ours.avi").string() + " > /dev/null";
}

// One case: the three commands in turn, three times over, so that a machine whose load drifts
// during the run treats each side alike. The iteration time is the export's.
void BM_Export(benchmark::State& state, int width, int height, PictureContent content) {
    Prepare(width, height, content);
    const std::string size = Name(width, height, content);
    const std::pair<std::string, std::string> sides[] = {
        {size + "/ffmpeg", FfmpegCommand(width, height, content, false)},
        {size + "/ffmpeg-threads-1", FfmpegCommand(width, height, content, true)},
        {size + "/tarnwell", ExportCommand(width, height, content)},
    };
    for (auto _ : state) {
        double exportWall = 0;
        for (const auto& [key, command] : sides) {
            double wall = 0, cpu = 0;
            TimeCommand(command, wall, cpu);
            g_times[key].wall_s.push_back(wall);
            g_times[key].cpu_s.push_back(cpu);
            exportWall = wall;
        }
        state.SetIterationTime(exportWall);
    }
}

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void Register(int width, int height, PictureContent content) {
    std::string name = "BM_Export/";
    name.append(Name(width, height, content));
    benchmark::RegisterBenchmark(name.c_str(), BM_Export, width, height, content)
        ->UseManualTime()
        ->Iterations(3)
        ->Unit(benchmark::kSecond);
}

void PrintRatios() {
    std::printf("\nMedians of 3 (our time / FFmpeg's; 1.0 or less: as fast or faster):\n");
    const std::string ourSide = "/tarnwell";
    const Times none;
    auto times = [&](const std::string& key) -> const Times& {
        const auto it = g_times.find(key);
        return it == g_times.end() ? none : it->second;
    };
    for (const auto& [key, ours] : g_times) {
        if (key.size() < ourSide.size() ||
            key.compare(key.size() - ourSide.size(), ourSide.size(), ourSide) != 0) {
            continue;
        }
        const std::string size = key.substr(0, key.size() - ourSide.size());
        const Times& ff = times(size + "/ffmpeg");
        const Times& ff1 = times(size + "/ffmpeg-threads-1");
        const double wall = Median(ours.wall_s), ffWall = Median(ff.wall_s);
        const double cpu = Median(ours.cpu_s), ff1Cpu = Median(ff1.cpu_s);
        std::printf(
            "  %-18s wall %.2f s vs ffmpeg %.2f s: %.3f   cpu %.2f s vs ffmpeg -threads 1 "
            "%.2f s: %.3f\n",
            size.c_str(), wall, ffWall, ffWall > 0 ? wall / ffWall : 0, cpu, ff1Cpu,
            ff1Cpu > 0 ? cpu / ff1Cpu : 0);
        // The spread of each side's three runs: on a shared host it can be wider than the
        // difference the ratios show.
        auto spread = [](const std::vector<double>& v) {
            if (v.empty()) return std::pair{0.0, 0.0};
            const auto [lo, hi] = std::minmax_element(v.begin(), v.end());
            return std::pair{*lo, *hi};
        };
        const auto [wLo, wHi] = spread(ours.wall_s);
        const auto [fwLo, fwHi] = spread(ff.wall_s);
        const auto [cLo, cHi] = spread(ours.cpu_s);
        const auto [fcLo, fcHi] = spread(ff1.cpu_s);
        std::printf(
            "  %-18s runs: wall %.2f-%.2f s vs %.2f-%.2f s   cpu %.2f-%.2f s vs %.2f-%.2f s\n", "",
            wLo, wHi, fwLo, fwHi, cLo, cHi, fcLo, fcHi);
    }
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    g_dir = std::filesystem::temp_directory_path() / "tarnwell-bench-export";
    std::filesystem::create_directories(g_dir);
    for (PictureContent content : {PictureContent::kCamera, PictureContent::kGradient}) {
        for (const auto& [w, h] : {std::pair{704, 480}, std::pair{1920, 1080}}) {
            Register(w, h, content);
        }
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PrintRatios();
    return 0;
}
