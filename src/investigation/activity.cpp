#include "investigation/activity.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "media/codecs/fault_guard.h"
#include "ssf/format/backup_file.h"
#include "ssf/format/container_layout.h"
#include "ssf/format/header_chunks.h"
#include "ssf/format/posix_file.h"
#include "ssf/format/record_walk.h"
#include "ssf/texts.h"

namespace tarnwell::investigation {
namespace {

enum class Step { kNext, kEnd, kDamaged, kBeyond };

// One record's head at `pos` of the bytes [0, available): whether the walk goes on past it.
Step TakeHead(const std::uint8_t* bytes, std::int64_t available, std::int64_t pos, int version,
              std::uint8_t videoStream, RecordSizes& out, std::uint32_t& length) {
    ssf::RecordHead head;
    if (available - pos < static_cast<std::int64_t>(ssf::kWalkHeadSize)) return Step::kBeyond;
    if (!ssf::ParseRecordHead(bytes + pos, ssf::kWalkHeadSize, version, head) ||
        ssf::EndsRecords(head.length)) {
        return Step::kEnd;
    }
    if (head.length < head.size) return Step::kDamaged;
    if (pos + head.length > available) return Step::kBeyond;
    if (head.stream == videoStream) out.video.push_back({head.time_ms, head.length, head.keyFrame});
    length = head.length;
    return Step::kNext;
}

// The walk by reads, from `pos`.
void WalkRead(ssf::PosixFile& file, std::uint8_t videoStream, int version, std::int64_t pos,
              std::int64_t dataEnd, RecordSizes& out) {
    ssf::RecordHead head;
    while (pos < dataEnd) {
        if (!ssf::ReadRecordHeadAt(file, pos, version, head) || ssf::EndsRecords(head.length))
            break;
        if (head.length < head.size || !file.Reaches(pos + head.length)) {
            out.readError = true;
            break;
        }
        if (head.stream == videoStream)
            out.video.push_back({head.time_ms, head.length, head.keyFrame});
        pos += head.length;
    }
}

// The walk over the file mapped into memory, from `pos`: true when it reached the end of the
// records; false with `pos` at the record to go on from when the file cannot be mapped or has
// grown past the mapping. A file cut short while mapped faults on the bytes that went: that is
// a damaged end, not a crash.
bool WalkMapped(const std::filesystem::path& path, std::uint8_t videoStream, int version,
                std::int64_t& pos, std::int64_t dataEnd, RecordSizes& out) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    void* map = MAP_FAILED;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > pos)
        map = ::mmap(nullptr, static_cast<std::size_t>(st.st_size), PROT_READ, MAP_SHARED, fd, 0);
    ::close(fd);
    if (map == MAP_FAILED) return false;
    const auto size = static_cast<std::size_t>(st.st_size);
    // Read ahead for a cold file: the heads lie a few kilobytes apart, every page is wanted.
    ::madvise(map, size, MADV_SEQUENTIAL);
    const auto* bytes = static_cast<const std::uint8_t*>(map);
    Step step = Step::kNext;
    // Reading ahead of the walk: the disk keeps busy while the heads already read are taken.
    // What the walk has passed is let go of: the pages stay in the page cache, but a build of
    // many hour-long files at once does not hold them all mapped.
    constexpr std::int64_t kAhead_bytes = 8 << 20;
    const std::int64_t page = std::max<long>(4096, ::sysconf(_SC_PAGESIZE));
    std::int64_t asked = 0;
    std::int64_t released = 0;
    auto* start = static_cast<std::uint8_t*>(map);
    auto walk = [&] {
        std::uint32_t length = 0;
        while (pos < dataEnd) {
            if (pos + kAhead_bytes > asked && asked < st.st_size) {
                const std::int64_t from = asked;
                asked = std::min<std::int64_t>(st.st_size, pos + 2 * kAhead_bytes);
                ::madvise(start + from, static_cast<std::size_t>(asked - from), MADV_WILLNEED);
                const std::int64_t passed = pos / page * page;
                if (passed > released) {
                    ::madvise(start + released, static_cast<std::size_t>(passed - released),
                              MADV_DONTNEED);
                    released = passed;
                }
            }
            step = TakeHead(bytes, st.st_size, pos, version, videoStream, out, length);
            if (step != Step::kNext) break;
            pos += length;
        }
    };
    const bool whole = media::RunFaultGuarded(walk);
    ::munmap(map, size);
    if (!whole) {
        out.readError = true;
        return true;
    }
    if (step == Step::kDamaged) out.readError = true;
    // Past the mapping: the file as it is now decides (a record still being written, or gone).
    return step != Step::kBeyond;
}

}  // namespace

bool ReadRecordSizes(const std::filesystem::path& path, std::uint8_t videoStream, RecordSizes& out,
                     std::string& error, HeadWalk walk) {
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
    const std::int64_t first = backup.Position();
    const std::uint32_t dataLength = backup.DataLength();
    const std::int64_t dataEnd = dataLength != 0 ? first + dataLength : backup.FileSize();
    backup.Close();

    // The heads straight from the page cache, no byte of a payload copied; the read walk takes
    // over where the mapping cannot serve.
    std::int64_t pos = first;
    if (walk == HeadWalk::kReads || !WalkMapped(path, videoStream, version, pos, dataEnd, out)) {
        ssf::PosixFile file;
        if (!file.Open(path)) {
            error = file.ErrorText();
            return false;
        }
        WalkRead(file, videoStream, version, pos, dataEnd, out);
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
        hasVideo[s] = true;
        if (!anyPredicted || !v.keyFrame) sizes.perSecond[s] += v.size;
    }
    std::vector<std::uint64_t> levels;
    for (std::size_t s = 0; s < sizes.perSecond.size(); ++s)
        if (hasVideo[s]) levels.push_back(sizes.perSecond[s]);
    sizes.quietLevel = 0;
    if (!levels.empty()) {
        const std::size_t q = levels.size() / 4;
        std::nth_element(levels.begin(), levels.begin() + static_cast<std::ptrdiff_t>(q),
                         levels.end());
        sizes.quietLevel = levels[q];
    }
}

std::uint64_t ActiveThreshold(std::uint64_t quietLevel) {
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
            out.back().end_ms = start + 1000;
            out.back().level = std::max(out.back().level, perSecond[s]);
        } else {
            open = false;
        }
    }
    return out;
}

}  // namespace tarnwell::investigation
