#pragma once
// The key-frame index of one backup file: read from the index block inside the file, from a
// companion .inx or .idx file, or built by scanning the records (and then saved as a companion
// .inx for next time). A file still being written gets no saved companion, and a saved one that
// predates the file's last change is rebuilt rather than trusted: either would stop the file's
// end time and seeks at an old end.
//
// Threads: used by the file source that owns it, on that source's thread. The optional progress
// callback runs synchronously during a build.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "ssf/format/posix_file.h"

namespace tarnwell::ssf {

struct FrameIndexEntry {
    std::uint32_t offset = 0;   // first byte of the key frame's record
    std::uint32_t time_ms = 0;  // its time stamp
};

struct FrameIndexHead {
    std::uint32_t value0 = 0;  // copied from the stored head, not interpreted
    std::uint32_t value1 = 0;
    std::uint16_t count = 0;
};

enum class IndexOrigin { kNone, kEmbedded, kInx, kIdx, kBuilt };
const char* IndexOriginName(IndexOrigin origin);  // "none", "embedded", "inx", "idx", "built"

// A built index holds at most this many entries.
constexpr std::size_t kMaxBuiltEntries = 18000;
// The build's progress counter runs 0..4999 and wraps.
constexpr int kBuildProgressRange = 5000;

// Companion file names: the backup path with its last three characters replaced.
std::filesystem::path CompanionIndexPath(const std::filesystem::path& ssf, const char* ext3);

// True when a companion file may be written beside `ssf`: the volume is writable and is not an
// optical file system (iso9660, udf).
bool CanWriteCompanion(const std::filesystem::path& ssf);

class FrameIndex {
  public:
    using Progress = std::function<void(int counter)>;

    // Called once per open. `file` is the open backup, `version` its format version,
    // `firstRecordOffset` = 40 + L.
    void LoadIndex(PosixFile& file, const std::filesystem::path& ssf, bool preferCompanion,
                   std::uint32_t firstRecordOffset, int version);
    // Reads the companion .inx (inx = true) or .idx file. True when a table was read.
    bool LoadIndexFile(const std::filesystem::path& ssf, bool inx);
    // Scans the records and fills the table; saves it as a companion .inx when allowed.
    void BuildIndex(PosixFile& file, const std::filesystem::path& ssf,
                    std::uint32_t firstRecordOffset, int version);

    struct Found {
        int entry = 0;
        std::uint32_t offset = 0;
    };
    // The nearest key frame to `time_ms`; ties go to the earlier entry. `end_ms` is the file's
    // end time. Requires a non-empty index.
    Found FindEntry(std::uint32_t time_ms, std::uint32_t end_ms,
                    std::uint32_t firstRecordOffset) const;

    void Clear();
    bool Empty() const { return m_entries.empty(); }
    std::size_t Count() const { return m_entries.size(); }
    const std::vector<FrameIndexEntry>& Entries() const { return m_entries; }
    const FrameIndexHead& Head() const { return m_head; }
    IndexOrigin Origin() const { return m_origin; }
    const std::string& ErrorText() const { return m_error; }

    void SetProgress(Progress progress) { m_progress = std::move(progress); }
    // For tests and read-only media: never write a companion file.
    void SetCompanionWrites(bool allowed) { m_companionWrites = allowed; }

    // Whether the backup is still being written, when the caller already knows; otherwise a
    // build asks the file itself before it saves a companion.
    void SetBeingWritten(bool writing) {
        m_beingWritten = writing;
        m_beingWrittenKnown = true;
    }

    // Whether any index of this process may save a companion file: the player does, a
    // command-line read leaves the backup's folder as it found it. Any thread; set it before the
    // first index is built.
    static void SetProcessCompanionWrites(bool allowed);
    static bool ProcessCompanionWrites();

  private:
    FrameIndexHead m_head;
    std::vector<FrameIndexEntry> m_entries;
    IndexOrigin m_origin = IndexOrigin::kNone;
    std::string m_error;
    Progress m_progress;
    bool m_companionWrites = true;
    bool m_beingWritten = false;
    bool m_beingWrittenKnown = false;
};

}  // namespace tarnwell::ssf
