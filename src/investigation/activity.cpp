/*
 * Measures how much video a backup holds in each second, from record heads alone, and picks out
 * the busy seconds. ReadRecordSizes finds where the records start and end, walks from head to head
 * by length, and passes the video records to FillPerSecond for the levels and the quiet level.
 * ActiveIntervals then takes those two results and joins neighbouring seconds above
 * ActiveThreshold.
 */
#include "investigation/activity.h"

#include <algorithm>

#include "ssf/format/backup_file.h"
#include "ssf/format/container_layout.h"
#include "ssf/format/header_chunks.h"
#include "ssf/format/posix_file.h"
#include "ssf/format/record_walk.h"
#include "ssf/texts.h"

namespace tarnwell::investigation {

bool ReadRecordSizes(const std::filesystem::path& path, std::uint8_t videoStream, RecordSizes& out,
                     std::string& error) {
    out = RecordSizes{};
    ssf::BackupFile backup;
    if (!backup.Open(path)) {
        error = backup.ErrorText();
        return false;
    }
    std::vector<std::uint8_t> header;
    const std::uint32_t l = backup.ReadHeader(header);
    if (l == 0 || !backup.ReadDataLength()) {
        error = ssf::kTextHeaderCorrupted;
        return false;
    }
    const int version = ssf::ParseHeader(header.data(), header.size()).Version();
    // The position counts only after the header and the data length have been read: it is then
    // that of the first record.
    const std::int64_t first = backup.Position();
    const std::uint32_t dataLength = backup.DataLength();
    // A data length of zero gives no end, so the walk runs to the end of the file.
    const std::int64_t dataEnd = dataLength != 0 ? first + dataLength : backup.FileSize();
    backup.Close();

    ssf::PosixFile file;
    if (!file.Open(path)) {
        error = file.ErrorText();
        return false;
    }
    ssf::RecordHead head;
    for (std::int64_t pos = first; pos < dataEnd;) {
        if (!ssf::ReadRecordHeadAt(file, pos, version, head) || ssf::EndsRecords(head.length))
            break;
        // A length shorter than its own head would land the next step inside this record, and one
        // past the file's end means a cut record. Records gathered so far are kept and the
        // function still returns true.
        if (head.length < head.size || !file.Reaches(pos + head.length)) {
            out.readError = true;
            break;
        }
        if (head.stream == videoStream)
            out.video.push_back({head.time_ms, head.length, head.keyFrame});
        pos += head.length;
    }
    FillPerSecond(out);
    return true;
}

void FillPerSecond(RecordSizes& sizes) {
    const bool anyPredicted = std::any_of(sizes.video.begin(), sizes.video.end(),
                                          [](const VideoRecordSize& v) { return !v.keyFrame; });
    std::vector<bool> hasVideo;
    sizes.perSecond.clear();
    for (const VideoRecordSize& v : sizes.video) {
        const std::size_t s = v.time_ms / 1000;
        if (s >= sizes.perSecond.size()) {
            sizes.perSecond.resize(s + 1, 0);
            hasVideo.resize(s + 1, false);
        }
        // Tells a second holding only key frames, whose level is 0 but counts towards the quiet
        // level, from a second without video, which must not pull it down.
        hasVideo[s] = true;
        if (!anyPredicted || !v.keyFrame) sizes.perSecond[s] += v.size;
    }
    std::vector<std::uint64_t> levels;
    for (std::size_t s = 0; s < sizes.perSecond.size(); ++s)
        if (hasVideo[s]) levels.push_back(sizes.perSecond[s]);
    sizes.quietLevel = 0;
    if (!levels.empty()) {
        // With 60 levels q is 15, so the 16th smallest is taken; nth_element places it without a
        // full sort.
        const std::size_t q = levels.size() / 4;
        std::nth_element(levels.begin(), levels.begin() + static_cast<std::ptrdiff_t>(q),
                         levels.end());
        sizes.quietLevel = levels[q];
    }
}

std::uint64_t ActiveThreshold(std::uint64_t quietLevel) {
    // A quiet level of 1000 gives 1000 + 500 + 512 = 2012. The fixed part keeps a few bytes from
    // counting as activity when the quiet level is near zero.
    return quietLevel + quietLevel / 2 + 512;
}

std::vector<ActivityInterval> ActiveIntervals(const std::vector<std::uint64_t>& perSecond,
                                              std::uint64_t quietLevel) {
    std::vector<ActivityInterval> out;
    const std::uint64_t threshold = ActiveThreshold(quietLevel);
    bool open = false;
    for (std::size_t s = 0; s < perSecond.size(); ++s) {
        const auto start = static_cast<std::uint32_t>(s * 1000);
        if (perSecond[s] > threshold) {
            if (!open) out.push_back({start, start, 0});
            open = true;
            // The end moves on with each active second: seconds 3 and 4 give 3000 to 5000.
            out.back().end_ms = start + 1000;
            out.back().level = std::max(out.back().level, perSecond[s]);
        } else {
            open = false;
        }
    }
    return out;
}

}  // namespace tarnwell::investigation
