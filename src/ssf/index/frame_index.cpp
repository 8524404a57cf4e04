/*
 * Fills the key-frame table from one of several sources and finds the entry nearest a time.
 * LoadIndex tries a current .inx first when asked to, then the index block inside the backup, then
 * a current .inx or an .idx, and scans the records only when neither of those is there. The
 * loaders clear the table first and set the origin once it is filled, so a failed load leaves it
 * empty. A scan may save its table as an .inx for later opens. The write switches and the
 * being-written flag must be set before loading, since the scan consults them.
 */
#include "ssf/index/frame_index.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <cstdio>

#include "ssf/format/bytes.h"
#include "ssf/format/container_layout.h"
#include "ssf/format/file_activity.h"
#include "ssf/format/record_walk.h"
#include "ssf/texts.h"

namespace tarnwell::ssf {
namespace {

constexpr long kIso9660Magic = 0x9660;
constexpr long kUdfMagic = 0x15013346;
constexpr int kPointerSearchTries = 10;
constexpr std::size_t kIdxHeaderSize = 286;
constexpr std::size_t kIdxEntriesAt = 294;
constexpr std::size_t kIdxEntrySize = 16;
constexpr std::size_t kHeadSize = 10;

// The error_code form does not throw; a path that cannot be examined counts as absent.
bool FileExists(const std::filesystem::path& p) {
    std::error_code ec;
    return std::filesystem::exists(p, ec);
}

// A saved index older than the backup's last change was built from less than the file now
// holds; it is treated as absent so the table is built again (and saved over it when allowed).
bool CurrentInxExists(const std::filesystem::path& ssf) {
    const auto inx = CompanionIndexPath(ssf, "inx");
    return FileExists(inx) && !CompanionOlderThan(inx, ssf);
}

}  // namespace

const char* IndexOriginName(IndexOrigin origin) {
    switch (origin) {
        case IndexOrigin::kEmbedded:
            return "embedded";
        case IndexOrigin::kInx:
            return "inx";
        case IndexOrigin::kIdx:
            return "idx";
        case IndexOrigin::kBuilt:
            return "built";
        case IndexOrigin::kNone:
            break;
    }
    return "none";
}

std::filesystem::path CompanionIndexPath(const std::filesystem::path& ssf, const char* ext3) {
    std::string s = ssf.string();
    // Replaces characters, not a parsed extension: "cam.ssf" becomes "cam.inx". A path shorter
    // than three characters comes back unchanged.
    if (s.size() >= 3) s.replace(s.size() - 3, 3, ext3);
    return s;
}

namespace {
std::atomic<bool> g_processCompanionWrites{true};
}  // namespace

void FrameIndex::SetProcessCompanionWrites(bool allowed) {
    g_processCompanionWrites.store(allowed);
}

bool FrameIndex::ProcessCompanionWrites() {
    return g_processCompanionWrites.load();
}

bool CanWriteCompanion(const std::filesystem::path& ssf) {
    // A bare file name has no parent path, so the current directory is examined.
    const std::filesystem::path dir = ssf.has_parent_path() ? ssf.parent_path() : ".";
    struct statvfs vfs {};
    if (::statvfs(dir.c_str(), &vfs) != 0 || (vfs.f_flag & ST_RDONLY) != 0) return false;
    struct statfs fs {};
    if (::statfs(dir.c_str(), &fs) != 0) return false;
    const long type = static_cast<long>(fs.f_type);
    // Optical file systems are refused by type, even where the mount is not flagged read-only.
    return type != kIso9660Magic && type != kUdfMagic;
}

// Leaves the error text, the progress callback and the write settings alone, so settings made
// before a load survive it.
void FrameIndex::Clear() {
    m_head = {};
    m_entries.clear();
    m_origin = IndexOrigin::kNone;
}

void FrameIndex::LoadIndex(PosixFile& file, const std::filesystem::path& ssf, bool preferCompanion,
                           std::uint32_t firstRecordOffset, int version) {
    Clear();
    // When this read fails, the search goes on with the block inside the backup.
    if (preferCompanion && CurrentInxExists(ssf) && LoadIndexFile(ssf, true)) {
        return;
    }

    // The index pointer chunk is one of the first few header chunks.
    std::uint32_t indexOffset = 0;
    std::int64_t pos = kFirstChunkOffset;
    for (int i = 0; i < kPointerSearchTries; ++i) {
        std::uint8_t chunk[12];
        file.Seek(pos);
        if (file.Read(chunk, sizeof chunk) != sizeof chunk) continue;
        const std::uint32_t tag = LoadU32(chunk);
        const std::uint32_t length = LoadU32(chunk + 4);
        if (tag == kTagIndexPointer) {
            indexOffset = LoadU32(chunk + 8);
            break;
        }
        // A chunk length below its own head would loop in place; treat it as the end.
        if (length < 8) break;
        // The length includes the chunk's own 8-byte head, so adding it lands on the next chunk's
        // tag.
        pos += length;
    }
    if (indexOffset != 0) {
        // The block starts with two 32-bit values and a 16-bit count, 10 bytes in all, followed by
        // 8 bytes per entry: a count of 300 means 2400 bytes. The members are set only after the
        // whole table has been read, so a short block leaves the index empty for the sources
        // below.
        std::uint8_t blockHead[kHeadSize];
        file.Seek(indexOffset);
        if (file.Read(blockHead, sizeof blockHead) == sizeof blockHead &&
            LoadU16(blockHead + 8) != 0) {
            const std::uint16_t count = LoadU16(blockHead + 8);
            std::vector<std::uint8_t> raw(static_cast<std::size_t>(count) * 8);
            if (file.Read(raw.data(), raw.size()) == raw.size()) {
                m_head = {LoadU32(blockHead), LoadU32(blockHead + 4), count};
                m_entries.resize(count);
                for (std::size_t i = 0; i < count; ++i) {
                    m_entries[i] = {LoadU32(&raw[i * 8]), LoadU32(&raw[i * 8 + 4])};
                }
                m_origin = IndexOrigin::kEmbedded;
                return;
            }
        }
    }
    if (CurrentInxExists(ssf)) {
        LoadIndexFile(ssf, true);
    } else if (FileExists(CompanionIndexPath(ssf, "idx"))) {
        LoadIndexFile(ssf, false);
    } else {
        BuildIndex(file, ssf, firstRecordOffset, version);
    }
}

bool FrameIndex::LoadIndexFile(const std::filesystem::path& ssf, bool inx) {
    Clear();
    const auto path = CompanionIndexPath(ssf, inx ? "inx" : "idx");
    PosixFile f;
    if (!f.Open(path)) {
        m_error = OpenErrorText(f.SystemError());
        return false;
    }
    const std::int64_t size = f.Size();
    if (size <= 0) return false;
    std::vector<std::uint8_t> raw;
    std::size_t count = 0;
    std::size_t stride = 8;
    if (inx) {
        std::uint8_t first[4];
        if (f.Read(first, 4) != 4) return false;
        std::size_t start = 0;
        // An .inx may start with a block head or directly with its entries, as BuildIndex writes
        // it. The count comes from the file size in both cases: 8010 bytes with a head and 8000
        // without both give 1000 entries. A count stored in the head is not used, and leftover
        // bytes at the end are ignored.
        if (LoadU32(first) == kTagIndexBlock) {
            start = kHeadSize;
            count = size >= static_cast<std::int64_t>(kHeadSize)
                        ? static_cast<std::size_t>(size - kHeadSize) / 8
                        : 0;
        } else {
            count = static_cast<std::size_t>(size) / 8;
        }
        // Needed in both cases, because the tag test has already consumed four bytes.
        f.Seek(static_cast<std::int64_t>(start));
    } else {
        std::uint8_t header[kIdxHeaderSize];
        if (f.Read(header, sizeof header) != sizeof header) return false;
        // An .idx states its count at byte 8 of the header. Its entries start at byte 294, not
        // directly after the 286 header bytes, and are 16 bytes wide; only the offset and time in
        // the first 8 are used.
        count = LoadU16(header + 8);
        m_head = {LoadU32(header), LoadU32(header + 4), static_cast<std::uint16_t>(count)};
        stride = kIdxEntrySize;
        f.Seek(kIdxEntriesAt);
    }
    // The count is 16 bits wide wherever it is kept.
    if (count > 0xFFFF) count = 0xFFFF;
    raw.resize(count * stride);
    // A companion shorter than the table it states is damaged: it gives no index rather than
    // the part of a table it holds.
    if (f.Read(raw.data(), raw.size()) != raw.size() || count == 0) {
        m_head = {};
        return false;
    }
    m_entries.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        m_entries[i] = {LoadU32(&raw[i * stride]), LoadU32(&raw[i * stride + 4])};
    }
    m_head.count = static_cast<std::uint16_t>(count);
    m_origin = inx ? IndexOrigin::kInx : IndexOrigin::kIdx;
    return true;
}

void FrameIndex::BuildIndex(PosixFile& file, const std::filesystem::path& ssf,
                            std::uint32_t firstRecordOffset, int version) {
    Clear();
    const std::int64_t fileSize = file.Size();
    std::int64_t pos = firstRecordOffset;
    // A start value other than 0 lets a first key frame at time 0 into the table. After that, a
    // key frame with the same time as the last entry is skipped.
    std::uint32_t lastTime = 4000000000u;
    int progress = 0;
    while (m_entries.size() < kMaxBuiltEntries) {
        RecordHead head;
        if (!ReadRecordHeadAt(file, pos, version, head) || EndsRecords(head.length)) break;
        if (head.keyFrame && head.time_ms != lastTime) {
            m_entries.push_back({static_cast<std::uint32_t>(pos), head.time_ms});
            lastTime = head.time_ms;
        }
        // EndsRecords has ruled out a length of 0, so each pass moves forward.
        pos += head.length;
        if (pos >= fileSize) break;
        progress = (progress + 1) % kBuildProgressRange;
        if (m_progress) m_progress(progress);
    }
    m_head.count = static_cast<std::uint16_t>(m_entries.size());
    m_origin = IndexOrigin::kBuilt;

    // The table in memory is complete here; the returns below only skip saving it.
    if (!m_companionWrites || !ProcessCompanionWrites() || m_entries.empty() ||
        !CanWriteCompanion(ssf)) {
        return;
    }
    // A growing file's table ends at its current end; saved, it would be trusted after the
    // file has grown.
    if (m_beingWrittenKnown ? m_beingWritten : IsFileBeingWritten(ssf)) return;
    // Written beside the backup under a temporary name and renamed when complete, so an
    // interrupted write never leaves a short index that the next open would trust.
    const auto target = CompanionIndexPath(ssf, "inx");
    const auto temp = std::filesystem::path(target.string() + ".tmp");
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return;
    std::vector<std::uint8_t> out(m_entries.size() * 8);
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        // Offset first, then time, with no block head: the order LoadIndexFile reads back.
        StoreU32(&out[i * 8], m_entries[i].offset);
        StoreU32(&out[i * 8 + 4], m_entries[i].time_ms);
    }
    std::size_t written = 0;
    while (written < out.size()) {
        // A write may take fewer bytes than asked, so the loop continues from where it stopped.
        const ssize_t w = ::write(fd, out.data() + written, out.size() - written);
        if (w <= 0) break;
        written += static_cast<std::size_t>(w);
    }
    // The descriptor is closed exactly once: here after a full write, or below after a short one.
    // A failed close counts as a failed save.
    const bool ok = written == out.size() && ::close(fd) == 0;
    if (!ok || std::rename(temp.c_str(), target.c_str()) != 0) {
        if (written != out.size()) ::close(fd);
        std::remove(temp.c_str());
    }
}

FrameIndex::Found FrameIndex::FindEntry(std::uint32_t time, std::uint32_t end_ms,
                                        std::uint32_t firstRecordOffset) const {
    const int n = static_cast<int>(m_entries.size());
    // With an empty table, entry 0 names no real entry; the offset is that of the first record.
    if (n == 0) return {0, firstRecordOffset};
    auto at = [&](int i) { return Found{i, m_entries[static_cast<std::size_t>(i)].offset}; };
    if (time <= m_entries.front().time_ms) return at(0);
    if (time >= m_entries.back().time_ms) return at(n - 1);

    int k = 0;
    if (end_ms != 0) {
        // Guesses the place as if key frames were evenly spread, then backs up three entries so
        // that the target probably lies ahead. With 100 entries, an end of 100000 and a time of
        // 50500, the guess is 50 and the search starts at 47.
        k = static_cast<int>(std::trunc(static_cast<double>(n) / end_ms * time)) - 3;
        if (k < 0) k = 0;
        if (k > n - 1) k = n - 1;
    }
    // Widened to 64 bits so that an entry before the time gives a negative difference instead of
    // wrapping.
    auto diff = [&](int i) {
        return static_cast<std::int64_t>(m_entries[static_cast<std::size_t>(i)].time_ms) - time;
    };
    if (diff(k) == 0) return at(k);
    std::int64_t previous = diff(k);
    int prevIndex = k;
    int j = k;
    // The early returns ensure that the first entry lies before the time and the last one after
    // it. Somewhere between them the difference turns from negative to positive, and n steps
    // around the ring reach that place even when the guess was too far ahead.
    for (int step = 0; step < n; ++step) {
        j = (j + 1) % n;
        const std::int64_t d = diff(j);
        if (d == 0) return at(j);
        if (previous < 0 && d > 0) {
            // Between entries at 1000 and 3000, a time of 2000 is a tie and takes the earlier one,
            // while 2001 takes the later.
            if (d < -previous) return at(j);  // strictly nearer
            return at(j == 0 ? n - 1 : prevIndex);
        }
        previous = d;
        prevIndex = j;
    }
    return {j, firstRecordOffset};
}

}  // namespace tarnwell::ssf
