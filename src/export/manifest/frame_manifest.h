#pragma once
// The hash manifest an export leaves beside its output: NAME.sha256, which `sha256sum -c` reads
// (run in the manifest's folder), with the SHA-256 of every output file and every source backup
// file; and NAME.frames.csv, one row per exported video frame, with the frame's recorded time,
// its place in the source, its key flag and size, the SHA-256 of the frame as the recording
// stores it (deciphered, parts joined: what `tarnwell-cli frames --sha256` prints), and where
// and how the output holds it.
//
// Output files are named relative to the manifest's folder, so a copied export folder still
// checks; source files by their absolute paths.
//
// An export cut short (cancelled, the program closed, a read error, a failure after parts were
// finished) says so at the top of NAME.sha256, one comment line for each file it left, which
// `sha256sum -c` passes over:
//   # partial export: cancelled; requested FROM ~ TO; written FROM ~ TO; file NAME
// the reason being "cancelled", "read error" or "failed"; the times as the frames table writes
// them ("written nothing" when no frame was); NAME as the manifest names the file, a backslash,
// line feed or carriage return in it written as \\, \n, \r. A complete export's manifest has
// no such line.
//
// A Matroska export begins at the key frame at or before the start of the range it was asked
// for, and holds the reference picture after its end that its last pictures are decoded from:
// the frames table lists those frames too, and NAME.sha256 marks them, one comment line for each
// file that holds any (which `sha256sum -c` passes over):
//   # decoding only: requested FROM ~ TO; N before it and M after it; file NAME
// N and M counting the file's rows recorded before FROM and after TO (the times and NAME as the
// cut-short notes write them).
//
// Threads: plain functions; any thread. WriteManifest hashes the files on two threads.

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tarnwell::manifest {

// A file's path as every row that names the file holds it: copies share one path (an hour's
// rows would otherwise each allocate two paths and their parts, and free them at the end).
// Immutable; copies may be read on any thread.
class SharedPath {
  public:
    SharedPath() = default;
    explicit SharedPath(const std::filesystem::path& path)
        : m_path(path.empty() ? nullptr : std::make_shared<const std::filesystem::path>(path)) {}

    operator const std::filesystem::path&() const { return Path(); }  // NOLINT: as above
    const std::filesystem::path& Path() const { return m_path ? *m_path : Empty(); }
    bool empty() const { return !m_path; }
    std::filesystem::path filename() const { return Path().filename(); }
    std::string string() const { return Path().string(); }
    friend bool operator==(const SharedPath& a, const SharedPath& b) {
        return a.Path() == b.Path();
    }

  private:
    static const std::filesystem::path& Empty() {
        static const std::filesystem::path empty;
        return empty;
    }
    std::shared_ptr<const std::filesystem::path> m_path;
};

struct ExportedFrame {
    std::string recorded;       // wall clock "YYYY-MM-DD HH:MM:SS.mmm"
    SharedPath source;          // the backup file
    std::uint32_t time_ms = 0;  // the frame's time stamp in the source
    bool keyFrame = false;
    std::uint32_t size = 0;           // bytes as stored, deciphered and joined
    std::string sha256;               // of those bytes
    SharedPath output;                // the output file that holds the frame
    std::int64_t outputTime_ms = -1;  // its time there; -1 when not known
    std::string outputSha256;         // of the frame as the output stores it; empty when not known
};

struct ManifestEntry {
    std::string sha256;
    std::string name;            // as the manifest writes it
    std::filesystem::path path;  // resolved against the manifest's folder
};

// What a cut-short export requested and wrote, for each file it left.
struct CutShort {
    std::string reason;          // "cancelled", "read error" or "failed"
    std::string requestedStart;  // "YYYY-MM-DD HH:MM:SS.mmm", as the frames table writes times
    std::string requestedEnd;
    std::string writtenStart;  // empty when no frame was written
    std::string writtenEnd;
    std::filesystem::path file;  // the output file (resolved, when read back)
    std::string name;            // as the manifest names it (set when read back)
};

// The note for the cut-short export that left `files` after requesting [start_ms, end_ms] on a
// time line starting at `timeLineStart_s` (whole seconds since 1970, local); the written range is
// the earliest and latest recorded time among `frames`.
std::vector<CutShort> CutShortNotes(const std::string& reason, std::int64_t timeLineStart_s,
                                    std::int64_t start_ms, std::int64_t end_ms,
                                    const std::vector<std::filesystem::path>& files,
                                    const std::vector<ExportedFrame>& frames);

// The frames a file holds only for decoding those inside the requested range.
struct OutsideRange {
    std::string requestedStart;  // as CutShort's
    std::string requestedEnd;
    std::size_t before = 0;  // rows recorded before the start
    std::size_t after = 0;   // rows recorded after the end
    std::filesystem::path file;
    std::string name;  // as the manifest names it (set when read back)
};

// The notes for the files among `files` whose rows in `frames` lie partly outside [start_ms,
// end_ms] on a time line starting at `timeLineStart_s`; none for a file that holds only the range.
std::vector<OutsideRange> OutsideRangeNotes(std::int64_t timeLineStart_s, std::int64_t start_ms,
                                            std::int64_t end_ms,
                                            const std::vector<std::filesystem::path>& files,
                                            const std::vector<ExportedFrame>& frames);

// NAME.sha256 and NAME.frames.csv for the manifest base `base` (a path without extension).
std::filesystem::path ManifestPath(const std::filesystem::path& base);
std::filesystem::path FramesCsvPath(const std::filesystem::path& base);

// How the manifest at `base` names `file`.
std::string ManifestName(const std::filesystem::path& base, const std::filesystem::path& file);

// SHA-256 digests already worked out, by file.
using KnownHashes = std::map<std::filesystem::path, std::string>;

// Hashes `outputs` and `sources` (but for those in `known`) and writes both manifest files
// (replacing earlier ones). The frames' `source` and `output` are written as the manifest names
// them. False with the reason.
bool WriteManifest(const std::filesystem::path& base,
                   const std::vector<std::filesystem::path>& outputs,
                   const std::vector<std::filesystem::path>& sources,
                   const std::vector<ExportedFrame>& frames, std::string& error,
                   const KnownHashes& known = {}, const std::vector<CutShort>& cutShort = {},
                   const std::vector<OutsideRange>& outsideRange = {});

// Reads a file in `sha256sum` format (comment lines, from "#", passed over; the cut-short notes
// among them into `cutShort`, the decoding-only notes into `outsideRange`, when given). False with
// the reason when it cannot be read or a line is not a hash and a name.
bool ReadManifest(const std::filesystem::path& path, std::vector<ManifestEntry>& entries,
                  std::string& error, std::vector<CutShort>* cutShort = nullptr,
                  std::vector<OutsideRange>* outsideRange = nullptr);

// The note's line as NAME.sha256 holds it (without its line feed).
std::string CutShortLine(const CutShort& note, const std::string& name);
std::string OutsideRangeLine(const OutsideRange& note, const std::string& name);

// Reads a frames table; `source` and `output` are resolved against the table's folder.
bool ReadFramesCsv(const std::filesystem::path& path, std::vector<ExportedFrame>& frames,
                   std::string& error);

// "YYYY-MM-DD HH:MM:SS.mmm" of a recording start (whole seconds since 1970, local) plus `ms`.
std::string RecordedTimeText(std::int64_t start_s, std::int64_t ms);

}  // namespace tarnwell::manifest
