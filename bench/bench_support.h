#pragma once
// What the benchmarks that run commands and read long recordings share: timing a command as a
// process, the median of timed runs, and an hour-scale recording written quickly.
//
// Single-threaded; benchmark set-up and bodies only.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "ssfgen/content.h"
#include "ssfgen/ssf_writer.h"
#include "ssfgen/video_encoder.h"

namespace tarnwell::bench {

// Wall time of `command` run through the shell; a failure is reported, not hidden.
inline double TimeCommand(const std::string& command) {
    const auto start = std::chrono::steady_clock::now();
    if (std::system(command.c_str()) != 0) std::fprintf(stderr, "failed: %s\n", command.c_str());
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Runs `prepare` untimed (when given) and `command` timed once per iteration, reports each run
// as the iteration time and returns the median.
inline double MedianOfRuns(benchmark::State& state, const std::string& command,
                           const std::string& prepare = {}) {
    std::vector<double> runs;
    for (auto _ : state) {
        if (!prepare.empty() && std::system(prepare.c_str()) != 0)
            std::fprintf(stderr, "failed: %s\n", prepare.c_str());
        const double s = TimeCommand(command);
        state.SetIterationTime(s);
        runs.push_back(s);
    }
    std::sort(runs.begin(), runs.end());
    return runs.empty() ? 0 : runs[runs.size() / 2];
}

// The frames a repeated recording is made of: two seconds of real 704x480 H.264 at 30 fps, a key
// frame each second. Camera content decodes at a real recording's cost; the gradient is cheap.
inline std::vector<ssfgen::EncodedFrame> RepeatedFrames(
    ssfgen::PictureContent content = ssfgen::PictureContent::kGradient) {
    ssfgen::VideoEncoderSpec v{ssfgen::VideoCodec::kH264, 704, 480, 30, 30, 5};
    v.content = content;
    ssfgen::VideoEncoder encoder(v);
    std::vector<ssfgen::EncodedFrame> frames;
    for (int i = 0; i < 60; ++i) frames.push_back(encoder.Encode(i));
    return frames;
}

// The file header of the generated recordings: 704x480 H.264 from 10:00:00, with G.711 sound
// when `sound`.
inline ssfgen::FileHeaderSpec RecordingHeader(int seconds, bool sound) {
    ssfgen::FileHeaderSpec spec;
    spec.start = {2026, 12, 16, 10, 0, 0};
    spec.video =
        ssfgen::VideoInfo{ssfgen::VideoGuidFor(ssfgen::VideoCodec::kH264), 0, 0, 704, 480, false};
    if (sound) spec.audio = ssfgen::AudioInfo{ssfgen::AudioGuidFor(ssfgen::AudioCodec::kUlaw)};
    spec.duration_ms = static_cast<std::uint32_t>(seconds) * 1000 - 1000;
    spec.index = ssfgen::IndexPlacement::kEmbedded;
    return spec;
}

// `seconds` of 704x480 H.264 gradient pictures at 30 fps, a key frame each second, every picture
// coded on its own: its frame-number band spells its own number from the start of the file
// (RepeatedFrames' band repeats every two seconds, which hides a cell a whole period away).
// Nothing is written when `path` exists.
inline void WriteNumberedRecording(const std::filesystem::path& path, int seconds) {
    if (std::filesystem::exists(path)) return;
    ssfgen::VideoEncoderSpec v{ssfgen::VideoCodec::kH264, 704, 480, 30, 30, 5};
    ssfgen::VideoEncoder encoder(v);
    ssfgen::SsfWriter w(RecordingHeader(seconds, false));
    for (int i = 0; i < 30 * seconds; ++i) {
        const ssfgen::EncodedFrame f = encoder.Encode(i);
        w.AddUnit(0, static_cast<std::uint32_t>(i * 1000LL / 30), f.keyFrame, f.data);
    }
    ssfgen::WriteFileBytes(path, w.Finish());
}

// RepeatedFrames of `content` repeated for `seconds`, with 40 ms G.711 blocks between frames
// when `sound`: real frame sizes, key-frame spacing and record counts without encoding an hour.
// Nothing is written when `path` exists.
inline void WriteRepeatedRecording(
    const std::filesystem::path& path, int seconds, bool sound,
    ssfgen::PictureContent content = ssfgen::PictureContent::kGradient) {
    if (std::filesystem::exists(path)) return;
    const std::vector<ssfgen::EncodedFrame> frames = RepeatedFrames(content);
    ssfgen::SsfWriter w(RecordingHeader(seconds, sound));
    const std::vector<std::uint8_t> block(320, 0x7F);
    std::uint32_t nextSound_ms = 0;
    for (int i = 0; i < 30 * seconds; ++i) {
        const auto t = static_cast<std::uint32_t>(i * 1000LL / 30);
        for (; sound && nextSound_ms <= t; nextSound_ms += 40)
            w.AddUnit(1, nextSound_ms, true, block);
        const auto& f = frames[static_cast<std::size_t>(i % 60)];
        w.AddUnit(0, t, f.keyFrame, f.data);
    }
    ssfgen::WriteFileBytes(path, w.Finish());
}

}  // namespace tarnwell::bench
