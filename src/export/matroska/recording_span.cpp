/*
 * Works out which of a channel's backup files a time range runs through. PlanRecordingSpan reads
 * the first file, then walks the later ones from NextChannelFiles, reading each header with
 * ReadSpanFile and comparing it with the first file's. Once the first file has been read the plan
 * succeeds, even if a later file cuts it short; stopReason then tells why.
 */
#include "export/matroska/recording_span.h"

#include "ssf/format/backup_file.h"
#include "ssf/format/header_chunks.h"
#include "ssf/search/backup_search.h"
#include "ssf/search/file_time_range.h"
#include "ssf/texts.h"

namespace tarnwell::avi {

std::vector<std::filesystem::path> NextChannelFiles(const std::filesystem::path& file) {
    const int channel = ssf::BackupFileChannel(file.filename().string());
    if (channel < 0) return {};
    std::vector<std::string> files;
    ssf::BackupSearch::ListChannelFiles(file.parent_path(), channel, files);
    std::error_code ec;
    // Both sides are resolved before comparing, so a relative path or a symbolic link still
    // matches its listed name. If nothing matches, the result is empty.
    const auto self = std::filesystem::weakly_canonical(file, ec);
    std::vector<std::filesystem::path> next;
    bool after = false;
    for (const std::string& f : files) {
        if (after) {
            next.emplace_back(f);
        } else if (std::filesystem::weakly_canonical(f, ec) == self) {
            after = true;
        }
    }
    return next;
}

bool ReadSpanFile(const std::filesystem::path& path, SpanFile& out, std::string& error) {
    ssf::BackupFile file;
    if (!file.Open(path)) {
        error = file.ErrorText();
        return false;
    }
    std::vector<std::uint8_t> header;
    const std::uint32_t l = file.ReadHeader(header);
    const ssf::SsfHeader parsed = ssf::ParseHeader(header.data(), header.size());
    if (l == 0 || !parsed.fileInfo || !parsed.videoInfo) {
        error = ssf::kTextHeaderCorrupted;
        return false;
    }
    const ssf::FileInfoChunk& fi = *parsed.fileInfo;
    // `out` is written only after the checks, so a failure leaves it untouched. offset_ms is not
    // set here, because it depends on the span's first file.
    out.path = path;
    out.recordingStart = {fi.year, fi.month, 0, fi.day, fi.hour, fi.minute, fi.second, 0};
    out.start_s = ssf::WallClockSeconds(fi.year, fi.month, fi.day, fi.hour, fi.minute, fi.second);
    out.videoGuid = parsed.videoInfo->guid;
    out.width = parsed.videoInfo->width;
    out.height = parsed.videoInfo->height;
    out.title = fi.DisplayTitle();
    out.channel = fi.channel + 1;
    return true;
}

bool PlanRecordingSpan(const std::filesystem::path& first, std::int64_t rangeEnd_ms,
                       bool followNext, RecordingSpan& span, std::string& error) {
    span = {};
    SpanFile head;
    if (!ReadSpanFile(first, head, error)) return false;
    span.files.push_back(head);
    if (!followNext) return true;
    for (const std::filesystem::path& next : NextChannelFiles(first)) {
        SpanFile f;
        std::string why;
        if (!ReadSpanFile(next, f, why)) {
            // stopAt_ms stays -1: without a readable header the file's start is unknown.
            span.stopReason = next.string() + ": " + why;
            return true;
        }
        f.offset_ms = (f.start_s - head.start_s) * 1000;
        // With a first file starting at 36000 s and this one at 39600 s, the offset is 3600000 ms;
        // a range ending exactly there still takes the file in. Checking this before the coding
        // keeps a differently coded file beyond the range from being reported as a stop.
        if (f.offset_ms > rangeEnd_ms) break;
        // A file that starts before the one before it is not part of the same recording.
        if (f.start_s < span.files.back().start_s) break;
        if (!(f.videoGuid == head.videoGuid) || f.width != head.width || f.height != head.height) {
            span.stopReason = next.string() + ": the video is coded differently from " +
                              first.filename().string() + "'s";
            span.stopAt_ms = f.offset_ms;
            return true;
        }
        span.files.push_back(f);
    }
    return true;
}

}  // namespace tarnwell::avi
