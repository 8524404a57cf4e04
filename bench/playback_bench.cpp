// Sixteen channels of 704x480 H.264 at 30 fps playing together in a 1280x800 window of 16 cells,
// software drawing, against decoding the same 16 streams and nothing else (measured in the same
// run). Reported: process CPU / decode-only CPU, pictures painted more than 40 ms late, the GUI
// thread's share of a core, heartbeat lateness (p99) and global-time drift, the time to the first
// picture of 16 channels after opening, to new pictures everywhere after a seek, and to close all.
//
// TARNWELL_BENCH_PLAYBACK_SECONDS sets the play time (default 60). Runs once (one iteration).
//
// A second case measures the floor under that ratio on this machine: the same decoding, paced to
// the 25 ms heartbeat the way any real-time player must pace it (every channel's due pictures
// decoded back to back at each tick, then a sleep), with and without the conversion to 16 cells,
// on one thread and on two, and in 100 ms batches as a player decoding ahead would, against the
// back-to-back baseline in alternating rounds. Nothing is
// read, drawn or heard there, so the player cannot come below it. After all cases a summary
// relates the camera case's CPU ratio to that floor.
//
// Two more cases: the same 16 channels paused, after a seek, a step and a speed change made while
// paused (playback_paused.cpp), and the spread of the pictures the cells show at one moment at
// 1x, 8x and backward (playback_sync.cpp). Every goal prints PASS or FAIL beside its figure.

#include <benchmark/benchmark.h>
#include <pthread.h>
#include <time.h>

#include <QApplication>
#include <QGridLayout>
#include <QThread>
#include <QWidget>
#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

#include "bench_support.h"
#include "media/video/export_decoder.h"
#include "playback/channel_group.h"
#include "playback_cases.h"
#include "playback_rig.h"
#include "render/cell_converter.h"
#include "render/video_window.h"
#include "ssf/format/recording_time.h"
#include "ssfgen/video_encoder.h"

namespace tarnwell {
namespace {

using bench::Clock;
using bench::CpuSeconds;
using bench::Median;
using bench::Ms;
using bench::ProcessCpu;
using bench::Verdict;
constexpr int kChannels = playback::ChannelGroup::kChannels;

// What the summary after all cases relates: the camera case's CPU ratio and the floor's.
struct Figures {
    double cameraCpuRatio = -1;
    double floorCells = -1;  // paced_1_thread_decode_cells
} g_figures;

void Spin(std::chrono::milliseconds duration) {
    const auto end = Clock::now() + duration;
    while (Clock::now() < end) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
}

template <typename Condition>
bool SpinUntil(Condition condition, std::chrono::milliseconds limit) {
    const auto end = Clock::now() + limit;
    while (!condition()) {
        if (Clock::now() > end) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        QThread::usleep(200);
    }
    return true;
}

// `count` of the decoding context the windows' decode threads use, opened on the first frame. A
// decoder that does not open loses every picture, which the callers' counts show.
std::vector<std::unique_ptr<media::ExportDecoder>> OpenDecoders(
    const std::vector<ssfgen::EncodedFrame>& frames, int count) {
    std::vector<std::unique_ptr<media::ExportDecoder>> decoders;
    for (int c = 0; c < count; ++c) {
        auto d = std::make_unique<media::ExportDecoder>(media::ExportDecoder::kOutputI420);
        if (d->Open(frames[0].data.data(), static_cast<int>(frames[0].data.size()), 704, 480,
                    ssfgen::VideoGuidFor(ssfgen::VideoCodec::kH264)) != 1) {
            std::fprintf(stderr, "a decoder does not open\n");
        }
        decoders.push_back(std::move(d));
    }
    return decoders;
}

// CPU seconds to decode one second of the 16 streams, nothing else running: one decoder per
// channel, fed the frames in recording order. Every frame must give a picture; `pictures` says
// how many did.
double DecodeOnlyCpuPerSecond(const std::vector<ssfgen::EncodedFrame>& frames, int seconds,
                              std::uint64_t& pictures) {
    const auto decoders = OpenDecoders(frames, kChannels);
    pictures = 0;
    const double start = ProcessCpu();
    for (int i = 0; i < 30 * seconds; ++i) {
        const auto& f = frames[static_cast<std::size_t>(i % static_cast<int>(frames.size()))];
        for (auto& d : decoders) {
            media::ExportPicture picture;
            if (d->DecodePicture(f.data.data(), static_cast<int>(f.data.size()), nullptr, 0,
                                 f.keyFrame ? 1 : 0, static_cast<std::uint32_t>(i * 33),
                                 picture) == 1) {
                benchmark::DoNotOptimize(picture.planes.plane[0][0]);
                ++pictures;
            }
        }
    }
    return (ProcessCpu() - start) / seconds;
}

// CPU seconds per second of the 16 streams decoded as a paced player would: `threads` threads,
// each owning kChannels / threads decoders, wake at every tick (25 ms: the heartbeat's; longer:
// a player that decodes ahead in batches), decode every picture that has fallen due on a 30 fps
// clock, convert it to a 320x200 cell when `toCells`, and sleep until the next tick. Every frame
// must give a picture; `pictures` says how many did.
double PacedDecodeCpuPerSecond(const std::vector<ssfgen::EncodedFrame>& frames, int seconds,
                               int threads, bool toCells, std::chrono::milliseconds tick,
                               std::uint64_t& pictures) {
    std::atomic<std::uint64_t> decoded{0};
    const double start = ProcessCpu();
    auto pace = [&](int channels) {
        const auto decoders = OpenDecoders(frames, channels);
        std::vector<render::CellConverter> converters(static_cast<std::size_t>(channels));
        std::vector<std::uint8_t> cell(320 * 200 * 4);
        const int total = 30 * seconds;
        const auto t0 = Clock::now();
        int next = 0;
        while (next < total) {
            const auto elapsed = Clock::now() - t0;
            std::this_thread::sleep_until(t0 + tick * (elapsed / tick + 1));
            const int due = static_cast<int>(
                std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t0).count() *
                30 / 1000);
            for (; next < std::min(due, total); ++next) {
                const auto& f =
                    frames[static_cast<std::size_t>(next % static_cast<int>(frames.size()))];
                for (std::size_t c = 0; c < decoders.size(); ++c) {
                    media::ExportPicture picture;
                    if (decoders[c]->DecodePicture(f.data.data(), static_cast<int>(f.data.size()),
                                                   nullptr, 0, f.keyFrame ? 1 : 0,
                                                   static_cast<std::uint32_t>(next * 33),
                                                   picture) != 1) {
                        continue;
                    }
                    decoded.fetch_add(1);
                    if (!toCells) continue;
                    render::I420View view;
                    for (int p = 0; p < 3; ++p) {
                        view.plane[p] = picture.planes.plane[p];
                        view.pitch[p] = picture.planes.pitch[p];
                    }
                    view.width = picture.width;
                    view.height = picture.height;
                    converters[c].Convert(view, render::PixelRect{0, 0, 704, 480}, cell.data(), 320,
                                          200, 320 * 4);
                }
            }
        }
    };
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) workers.emplace_back(pace, kChannels / threads);
    for (auto& w : workers) w.join();
    pictures = decoded.load();
    return (ProcessCpu() - start) / seconds;
}

// The floor: paced decoding's CPU over the back-to-back baseline's, each paced run between two
// baseline runs (their mean), five rounds; the medians are reported.
void PacedDecodeFloor(benchmark::State& state) {
    const std::vector<ssfgen::EncodedFrame> frames =
        bench::RepeatedFrames(ssfgen::PictureContent::kCamera);
    constexpr int kSeconds = 5;
    constexpr int kRounds = 5;
    const std::uint64_t expected = static_cast<std::uint64_t>(30 * kSeconds) * kChannels;
    struct Variant {
        const char* name;
        int threads;
        bool toCells;
        std::chrono::milliseconds tick;
        std::vector<double> ratios;
    };
    using std::chrono::milliseconds;
    std::vector<Variant> variants = {
        {"paced_1_thread_decode", 1, false, milliseconds(25), {}},
        {"paced_1_thread_decode_cells", 1, true, milliseconds(25), {}},
        {"paced_2_threads_decode_cells", 2, true, milliseconds(25), {}},
        {"batched_100ms_1_thread_decode_cells", 1, true, milliseconds(100), {}}};
    for (auto _ : state) {
        for (int round = 0; round < kRounds; ++round) {
            for (auto& v : variants) {
                std::uint64_t before = 0, paced = 0, after = 0;
                const double b0 = DecodeOnlyCpuPerSecond(frames, kSeconds, before);
                const double cpu =
                    PacedDecodeCpuPerSecond(frames, kSeconds, v.threads, v.toCells, v.tick, paced);
                const double b1 = DecodeOnlyCpuPerSecond(frames, kSeconds, after);
                if (before != expected || paced != expected || after != expected) {
                    state.SkipWithError("a decoder lost pictures");
                    return;
                }
                v.ratios.push_back(2 * cpu / (b0 + b1));
            }
        }
    }
    std::printf("paced decoding's floor (CPU / back-to-back decoding, medians of %d):", kRounds);
    for (const auto& v : variants) {
        state.counters[v.name] = Median(v.ratios);
        std::printf(" %s %.2f", v.name, Median(v.ratios));
        if (std::string(v.name) == "paced_1_thread_decode_cells") {
            g_figures.floorCells = Median(v.ratios);
        }
    }
    std::printf("\n");
}

void PlaySixteenChannels(benchmark::State& state, ssfgen::PictureContent content) {
    const int seconds = bench::SecondsFromEnvironment("TARNWELL_BENCH_PLAYBACK_SECONDS", 60);
    const bool camera = content == ssfgen::PictureContent::kCamera;
    // Named by its content and length: a shorter one left by an earlier run would end before the
    // play time.
    std::string name =
        camera ? "tarnwell-bench-playback-704-camera-" : "tarnwell-bench-playback-704-";
    name += std::to_string(seconds + 30);
    name += "s.ssf";
    const auto path = std::filesystem::temp_directory_path() / name;
    // The baseline decodes the very frames the recording repeats.
    const std::vector<ssfgen::EncodedFrame> frames = bench::RepeatedFrames(content);
    bench::WriteRepeatedRecording(path, seconds + 30, false, content);

    for (auto _ : state) {
        const int baselineSeconds = std::min(seconds, 10);
        std::uint64_t baselinePictures = 0;
        const double decodeCpuPerSecond =
            DecodeOnlyCpuPerSecond(frames, baselineSeconds, baselinePictures);
        const std::uint64_t baselineFrames =
            static_cast<std::uint64_t>(30 * baselineSeconds) * kChannels;
        if (baselinePictures != baselineFrames) {
            state.SkipWithError("the decode-only baseline lost pictures");
            return;
        }

        QWidget frame;
        frame.resize(1280, 800);
        auto* grid = new QGridLayout(&frame);
        grid->setSpacing(0);
        grid->setContentsMargins(0, 0, 0, 0);
        std::vector<render::VideoWindow*> windows;
        playback::ChannelGroup group;
        for (int i = 0; i < kChannels; ++i) {
            auto* w = new render::VideoWindow(i, nullptr, &frame);
            grid->addWidget(w, i / 4, i % 4);
            windows.push_back(w);
            group.Site(i).SetDisplay(w);
        }
        frame.show();
        Spin(std::chrono::milliseconds(200));
        const std::int64_t base = ssf::RecordingSeconds({2026, 12, 16, 10, 0, 0});
        group.Clock().SetSecond(base);
        group.Start();

        // Open: time to the first picture of every channel.
        std::vector<double> firstPicture_ms;
        const auto openStart = Clock::now();
        for (int i = 0; i < kChannels; ++i) {
            playback::ChannelOpenRecord r;
            r.filePath = QString::fromStdString(path.string());
            group.Site(i).OpenChannel(r);
        }
        group.Play();
        std::array<bool, kChannels> seen{};
        SpinUntil(
            [&] {
                bool all = true;
                for (int i = 0; i < kChannels; ++i) {
                    if (!seen[static_cast<std::size_t>(i)] &&
                        windows[static_cast<std::size_t>(i)]->HasPicture()) {
                        seen[static_cast<std::size_t>(i)] = true;
                        firstPicture_ms.push_back(Ms(Clock::now() - openStart));
                    }
                    all = all && seen[static_cast<std::size_t>(i)];
                }
                return all;
            },
            std::chrono::seconds(20));

        // Play.
        Spin(std::chrono::milliseconds(1000));
        std::uint64_t late0 = 0;
        for (auto* w : windows) late0 += w->Metrics().late;
        const auto beat0 = group.Beat().LatenessHistogram();
        const auto g0 = group.Clock().Now();
        const std::uint64_t advanced0 = group.Beat().AdvancedFine();
        const std::uint64_t ticks0 = group.Beat().TickCount();
        clockid_t guiClock{};
        pthread_getcpuclockid(pthread_self(), &guiClock);
        const double gui0 = CpuSeconds(guiClock);
        const double cpu0 = ProcessCpu();
        const auto t0 = Clock::now();
        Spin(std::chrono::seconds(seconds));
        const double real = std::chrono::duration<double>(Clock::now() - t0).count();
        const double cpu = ProcessCpu() - cpu0;
        const double gui = CpuSeconds(guiClock) - gui0;
        const auto g1 = group.Clock().Now();
        std::uint64_t late = 0, painted = 0;
        for (auto* w : windows) {
            late += w->Metrics().late;
            painted += w->Metrics().painted;
        }
        late -= late0;
        const auto beat1 = group.Beat().LatenessHistogram();
        std::uint64_t ticks = 0;
        std::array<std::uint64_t, playback::Heartbeat::kLatenessBuckets> beat{};
        for (std::size_t b = 0; b < beat.size(); ++b) {
            beat[b] = beat1[b] - beat0[b];
            ticks += beat[b];
        }
        double p99_ms = 0;
        std::uint64_t running = 0;
        for (std::size_t b = 0; b < beat.size(); ++b) {
            running += beat[b];
            if (running * 100 >= ticks * 99) {
                p99_ms = static_cast<double>(b + 1) * 0.5;
                break;
            }
        }
        const double global_ms =
            static_cast<double>(g1.MillisecondsSince(g0.second) - g0.MillisecondsSince(g0.second));
        // The heartbeat's own drift; the re-anchoring moves the time line further when channels
        // fall behind (reported apart).
        const double beat_ms = static_cast<double>(group.Beat().AdvancedFine() - advanced0) *
                               1000.0 / playback::GlobalClock::kFinePerSecond;
        const double drift_ms = std::abs(beat_ms - real * 1000);
        const double reanchored_ms = global_ms - beat_ms;

        // Seek: time to new pictures everywhere.
        std::vector<double> seek_ms;
        for (int k = 1; k <= 5; ++k) {
            const std::int64_t target = base + 5 * k;
            const auto s0 = Clock::now();
            group.SeekToTime(target);
            const std::uint32_t want = static_cast<std::uint32_t>((target - base) * 1000);
            const bool ok = SpinUntil(
                [&] {
                    for (auto* w : windows) {
                        const std::uint32_t t = w->PictureTime_ms();
                        if (t + 1000 < want || t > want + 2000) return false;
                    }
                    return true;
                },
                std::chrono::seconds(5));
            seek_ms.push_back(ok ? Ms(Clock::now() - s0) : 5000.0);
        }

        // Close all.
        const auto c0 = Clock::now();
        group.Shutdown();
        const double close_ms = Ms(Clock::now() - c0);

        const double ratio = cpu / (decodeCpuPerSecond * real);
        state.SetIterationTime(real);
        state.counters["cpu_ratio"] = ratio;
        state.counters["decode_only_cpu_per_s"] = decodeCpuPerSecond;
        state.counters["late_pictures"] = static_cast<double>(late);
        state.counters["painted"] = static_cast<double>(painted);
        state.counters["gui_core_share"] = gui / real;
        state.counters["heartbeat_p99_ms"] = p99_ms;
        state.counters["global_drift_ms"] = drift_ms;
        state.counters["reanchored_ms"] = reanchored_ms;
        state.counters["heartbeat_ticks"] = static_cast<double>(group.Beat().TickCount() - ticks0);
        state.counters["first_pictures_median_ms"] = Median(firstPicture_ms);
        state.counters["first_pictures_seen"] = static_cast<double>(firstPicture_ms.size());
        state.counters["seek_median_ms"] = Median(seek_ms);
        state.counters["close_all_ms"] = close_ms;
        if (camera) g_figures.cameraCpuRatio = ratio;
        // The summary after all cases also relates the ratio to the paced-decode floor.
        std::printf(
            "%s content: decode-only %.3f CPU-s/s; goals: cpu ratio %.2f (<= 1.3) %s, late "
            "%llu (0) %s, gui %.0f%% (< 50%%) %s, heartbeat p99 %.1f ms (< 5) %s, drift %.0f ms "
            "(< 100) %s, first pictures %.0f ms (< 500) %s, seek %.0f ms (< 150) %s, close "
            "%.1f ms (< 100) %s; time line moved by re-anchoring %.0f ms\n",
            camera ? "camera" : "gradient", decodeCpuPerSecond, ratio, Verdict(ratio <= 1.3),
            static_cast<unsigned long long>(late), Verdict(late == 0), 100 * gui / real,
            Verdict(gui / real < 0.5), p99_ms, Verdict(p99_ms < 5), drift_ms,
            Verdict(drift_ms < 100), Median(firstPicture_ms),
            Verdict(firstPicture_ms.size() == kChannels && Median(firstPicture_ms) < 500),
            Median(seek_ms), Verdict(Median(seek_ms) < 150), close_ms, Verdict(close_ms < 100),
            reanchored_ms);
    }
}

void PrintSummary() {
    if (g_figures.cameraCpuRatio < 0 || g_figures.floorCells <= 0) {
        std::printf("cpu ratio over the paced-decode floor: not measured (both cases must run)\n");
        return;
    }
    std::printf(
        "camera content's cpu ratio %.2f over the paced-decode floor (paced_1_thread_decode_cells) "
        "%.2f: %.2f\n",
        g_figures.cameraCpuRatio, g_figures.floorCells,
        g_figures.cameraCpuRatio / g_figures.floorCells);
}

}  // namespace
}  // namespace tarnwell

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // Camera content decodes at a real recording's cost; the gradient is the cheap case.
    for (const auto content :
         {tarnwell::ssfgen::PictureContent::kCamera, tarnwell::ssfgen::PictureContent::kGradient}) {
        const bool camera = content == tarnwell::ssfgen::PictureContent::kCamera;
        benchmark::RegisterBenchmark(
            camera ? "Playback/16x704x480/software/camera"
                   : "Playback/16x704x480/software/gradient",
            [content](benchmark::State& state) { tarnwell::PlaySixteenChannels(state, content); })
            ->Iterations(1)
            ->UseManualTime()
            ->Unit(benchmark::kSecond);
    }
    benchmark::RegisterBenchmark("Playback/16x704x480/paced-decode-floor/camera",
                                 tarnwell::PacedDecodeFloor)
        ->Iterations(1)
        ->Unit(benchmark::kSecond);
    benchmark::RegisterBenchmark("Playback/16x704x480/paused/camera",
                                 tarnwell::bench::PausedSixteenChannels)
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kSecond);
    benchmark::RegisterBenchmark("Playback/16x704x480/sync-spread/gradient",
                                 tarnwell::bench::SyncSpread)
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kSecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    tarnwell::PrintSummary();
    benchmark::Shutdown();
    return 0;
}
