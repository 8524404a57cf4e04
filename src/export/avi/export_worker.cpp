#include "export/avi/export_worker.h"

#include <vector>

#include "export/avi/avi_export_file.h"
#include "export/overlay/overlay.h"
#include "export/texts.h"
#include "platform/text_format.h"
#include "ssf/source/recording_reader.h"

namespace tarnwell::avi {

bool RangeFromTimesOfDay(std::uint32_t recordingStart_s, std::uint32_t start_s, std::uint32_t end_s,
                         std::uint32_t& rangeStart_ms, std::uint32_t& rangeEnd_ms) {
    constexpr std::uint32_t kDay_s = 86400;
    if (start_s >= kDay_s || end_s >= kDay_s || recordingStart_s >= kDay_s) return false;
    // A recording that runs past midnight: earlier times of day belong to the next day.
    if (start_s < recordingStart_s) start_s += kDay_s;
    if (end_s < start_s) end_s += kDay_s;
    if (end_s < start_s) return false;
    rangeStart_ms = (start_s - recordingStart_s) * 1000;
    rangeEnd_ms = (end_s - recordingStart_s) * 1000 + 999;
    return true;
}

namespace {

constexpr std::uint8_t kPosStream = 2;
// No decoder holds back more pictures than this (the largest H.264 picture buffer).
constexpr int kMaxHeldBack = 16;

AviFrame RecordFor(const ssf::HeaderChunkParser& p, const ExportRequest& request) {
    AviFrame r;
    const ssf::FileInfoChunk& fi = p.FileInfo();
    r.recordingStart = {fi.year, fi.month, 0, fi.day, fi.hour, fi.minute, fi.second, 0};
    r.width = p.VideoInfo().width;
    r.height = p.VideoInfo().height;
    r.audioGuid = p.AudioInfo().guid;
    r.videoGuid = p.VideoInfo().guid;
    r.sampleRate = 8000;
    r.channels = 1;
    r.bits = 8;
    r.realTime = request.realTime ? 1 : 0;
    return r;
}

std::filesystem::path WithoutExtension(const std::filesystem::path& p) {
    std::string s = p.string();
    const auto slash = s.find_last_of('/');
    const auto dot = s.find_last_of('.');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) s.resize(dot);
    return s;
}

}  // namespace

ExportResult RunExport(const ExportRequest& request, const std::atomic<bool>& cancel,
                       const ExportProgressFn& progress) {
    ExportResult result;
    AviExportFile exporter;
    ExportProgress state{request.rangeStart_ms, request.rangeEnd_ms, request.rangeStart_ms, ""};
    auto report = [&](std::uint32_t position) {
        state.position_ms = position;
        state.part = exporter.PartNumber();
        if (progress) progress(state);
    };
    ssf::RecordingReader reader;
    if (!reader.Open(request.source, result.error)) {
        result.outcome = ExportOutcome::kFailed;
        return result;
    }
    report(request.rangeStart_ms);
    const AviFrame base = RecordFor(reader.Parser(), request);
    auto inRange = [&](std::uint32_t t) {
        return t >= request.rangeStart_ms && t <= request.rangeEnd_ms;
    };

    exporter.Open(WithoutExtension(request.target), base);
    exporter.SetPartLimit(request.partLimit_bytes);
    exporter.SetLastPictureTime(request.rangeEnd_ms);

    // The first key frame inside the range opens the file.
    ssf::RecordUnit unit;
    bool atEnd = false;
    bool started = false;
    bool readError = false;
    while (!cancel.load()) {
        const int r = reader.Next(unit, atEnd);
        if (r <= 0) {
            readError = r < 0;
            break;
        }
        report(unit.time_ms);
        if (unit.stream != reader.VideoStream() || !unit.keyFrame || !inRange(unit.time_ms))
            continue;
        AviFrame record = base;
        record.frameKind = 1;
        record.time_ms = unit.time_ms;
        exporter.Start(record, unit.payload, unit.size);
        if (request.observe) request.observe(unit);
        started = true;
        ++result.videoFrames;
        break;
    }
    if (!started) {
        if (cancel.load()) {
            result.outcome = ExportOutcome::kCancelled;
        } else {
            result.outcome = readError ? ExportOutcome::kFailed : ExportOutcome::kNothing;
            result.error = readError ? kTextFileReadingError : kTextNoKeyFrameInRange;
        }
        return result;
    }

    bool keySeen = true;  // the frame that opened the file was one
    bool pastRange = false;
    int framesPastRange = 0;
    result.lastFrame_ms = unit.time_ms;
    // A file that cannot be created or written ends the export at once, with the reason.
    while (!cancel.load() && !exporter.Failed()) {
        // The record that reached the end of the file was handled like any other.
        if (atEnd) {
            readError = !pastRange && reader.EndedEarly();
            break;
        }
        const int r = reader.Next(unit, atEnd);
        if (r <= 0) {
            // What follows the range does not matter: it was all read.
            readError = !pastRange && r < 0;
            break;
        }
        const bool video = unit.stream == reader.VideoStream();
        AviFrame record = base;
        record.time_ms = unit.time_ms;
        record.frameKind = unit.keyFrame ? 1 : 0;
        if (video && unit.time_ms > request.rangeEnd_ms) {
            pastRange = true;
            // B-frames at the end of the range refer to pictures after it: those frames are
            // decoded, not exported, until the range's last picture is out.
            if (keySeen && !exporter.PastLastPicture() && framesPastRange < kMaxHeldBack) {
                ++framesPastRange;
                exporter.WriteVideo(record, unit.payload, unit.size);
            }
            continue;
        }
        if (!inRange(unit.time_ms)) continue;
        if (video) {
            if (unit.keyFrame) keySeen = true;
            if (!keySeen) continue;
            exporter.WriteVideo(record, unit.payload, unit.size);
            if (request.observe) request.observe(unit);
            ++result.videoFrames;
            result.lastFrame_ms = unit.time_ms;
        } else if (unit.stream == reader.AudioStream() && request.includeAudio) {
            record.audioDecode = 1;
            if (exporter.WriteAudio(record, unit.payload, unit.size)) ++result.audioFrames;
        } else {
            if (unit.stream == kPosStream && request.observe) request.observe(unit);
            continue;
        }
        report(unit.time_ms);
    }

    state.status = kTextWaterMarking;
    report(static_cast<std::uint32_t>(0.9 * request.rangeEnd_ms));
    const bool finished = exporter.Close();
    state.status = "";
    report(request.rangeEnd_ms);
    result.files = exporter.Parts();  // on a failure, the parts completed before it
    if (!finished) {
        result.outcome = ExportOutcome::kFailed;
        result.error = exporter.ErrorText();
        return result;
    }
    if (cancel.load()) {
        result.outcome = ExportOutcome::kCancelled;
    } else if (readError) {
        // The file is kept: it is complete up to the last frame read.
        result.outcome = ExportOutcome::kPartial;
        result.error = platform::FormatText(kTextCannotReadPast,
                                            {ClockText(base.recordingStart, result.lastFrame_ms)});
    } else {
        result.outcome = ExportOutcome::kComplete;
    }
    return result;
}

}  // namespace tarnwell::avi
