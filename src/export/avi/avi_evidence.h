#pragma once
// What an AVI export leaves beside its files for evidence: the frames table of the manifest
// (frame_manifest.h), each frame matched to the picture that shows it in the AVI files, and,
// when asked, subtitles beside each AVI file (<name>.srt): the clock its pictures show, a cue
// per second, and the point-of-sale lines as the player shows them, both on the AVI file's own
// time line.
//
// The AVI files hold one picture per frame handed on, in the order they show; the pictures are
// read back from the finished files' indexes. When their number differs from the frames handed
// on (a frame that did not decode), the frames table leaves the AVI side of each frame empty and
// the subtitles follow the pictures in order.
//
// Threads: Observe on the export's worker; the rest after the export, on one thread.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "export/avi/avi_frame.h"
#include "export/manifest/frame_manifest.h"
#include "ssf/source/recording_reader.h"

namespace tarnwell::avi {

class AviEvidence {
  public:
    // `source` is the backup file; `recordingStart` its file information's start.
    AviEvidence(std::filesystem::path source, const AviDateTime& recordingStart,
                std::int64_t recordingStart_s, bool startCodeVideo);

    // A video frame handed on to the AVI file, or a point-of-sale record (stream 2).
    void Observe(const ssf::RecordUnit& unit);

    // Matches the frames to the pictures of the finished `parts`. False with the reason when a
    // part's index cannot be read.
    bool Match(const std::vector<std::filesystem::path>& parts, std::string& error);

    // The frames table rows, in the order the frames were handed on.
    const std::vector<ExportedFrame>& Frames() const { return m_frames; }
    // Whether every frame found its picture.
    bool Matched() const { return m_matched; }

    // Writes <part>.srt beside every part; appends the paths to `written`.
    bool WriteSubtitles(std::vector<std::filesystem::path>& written, std::string& error) const;

  private:
    struct PosRecord {
        std::uint32_t time_ms = 0;
        bool clears = false;
        std::vector<std::uint8_t> bytes;
    };
    struct Picture {
        std::size_t part = 0;
        std::uint32_t slot = 0;
        std::uint32_t time_ms = 0;  // the recorded time of the frame it shows
    };

    std::filesystem::path m_source;
    SharedPath m_sharedSource;  // what every row names
    AviDateTime m_start;
    std::int64_t m_start_s = 0;
    bool m_startCodeVideo = true;
    std::vector<ExportedFrame> m_frames;
    std::vector<PosRecord> m_pos;
    std::vector<std::filesystem::path> m_parts;
    std::vector<std::uint32_t> m_partSlots;
    std::vector<Picture> m_pictures;  // in the order they show
    bool m_matched = false;
};

}  // namespace tarnwell::avi
