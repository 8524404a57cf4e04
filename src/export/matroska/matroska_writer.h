#pragma once
// MatroskaWriter: writes one Matroska file through libavformat from coded frames that are
// copied, not re-encoded: one video track, optionally one 16-bit mono PCM track, and text
// subtitle tracks, every time stamp in milliseconds.
//
// Video frames arrive in the order they are stored (coding order) with their presentation
// times; the writer holds a few back to give them decoding times that never decrease. Subtitle
// cues may arrive a little late: a cue is accepted while it begins at most kLateCueWindow_ms
// before the latest time handed over on any track (see Frontier_ms).
//
// The output is bit-exact: the same frames, times and tags give the same file.
//
// Threads: one thread at a time; the file is written on a thread of the writer's own
// (queued_output.h). Ownership: owns the format context and the file until Finish or Abort; a
// frame's bytes are shared with the caller until the writer has written them.

#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "export/matroska/queued_output.h"
#include "export/shared_bytes.h"

struct AVFormatContext;
struct AVPacket;

namespace tarnwell::matroska {

enum class CopiedVideoCodec { kH264, kMpeg4, kMjpeg };

struct MatroskaLayout {
    CopiedVideoCodec codec = CopiedVideoCodec::kH264;
    int width = 0;
    int height = 0;
    // H.264: the AVC configuration record; MPEG-4: the stream headers; motion JPEG: none.
    std::vector<std::uint8_t> codecPrivate;
    int audioRate_hz = 0;                                   // 0: no audio track
    std::vector<std::string> subtitleTitles;                // one text track each, in this order
    std::vector<std::pair<std::string, std::string>> tags;  // "title", "creation_time", ...
};

class MatroskaWriter {
  public:
    // Cues beginning this far behind the frontier are still placed in order.
    static constexpr std::int64_t kLateCueWindow_ms = 5000;

    MatroskaWriter() = default;
    ~MatroskaWriter();  // an unfinished file is removed
    MatroskaWriter(const MatroskaWriter&) = delete;
    MatroskaWriter& operator=(const MatroskaWriter&) = delete;

    // Creates the file and writes its header. False with the reason in `error`.
    bool Open(const std::filesystem::path& path, const MatroskaLayout& layout, std::string& error);

    // One video frame, in stored order, as the track stores it.
    bool WriteVideo(exporting::SharedBytes frame, std::int64_t pts_ms, bool keyFrame);
    // 16-bit mono PCM starting at `pts_ms`, shared as the video frames are.
    bool WriteAudio(exporting::SharedBytes pcm, std::int64_t pts_ms);
    // A cue of subtitle track `track` (0-based, as in the layout), UTF-8 text.
    bool WriteSubtitle(int track, const std::string& text, std::int64_t start_ms,
                       std::int64_t duration_ms);

    // The latest time handed over on any track.
    std::int64_t Frontier_ms() const { return m_frontier_ms; }
    // Video frames that could not be given a decoding time in order and were left out.
    std::uint64_t VideoFramesLeftOut() const { return m_leftOut; }

    // Writes the frames held back and the index and closes the file. False with the reason.
    bool Finish(std::string& error);
    // Closes and removes the file.
    void Abort();

    bool Failed() const { return m_failed; }
    const std::string& ErrorText() const { return m_error; }

  private:
    struct HeldFrame {
        exporting::SharedBytes bytes;
        std::int64_t pts_ms = 0;
        bool keyFrame = false;
    };

    bool EmitOldestVideo();
    bool Send(int stream, AVPacket* packet);
    // Sends a packet that refers to `bytes` (through m_packet).
    bool SendShared(int stream, exporting::SharedBytes bytes, std::int64_t pts_ms,
                    std::int64_t dts_ms, std::int64_t duration_ms, bool keyFrame);
    bool Fail(const std::string& what, int code);
    void Close();

    AVFormatContext* m_context = nullptr;
    std::unique_ptr<QueuedOutput> m_output;  // the file, written on a thread of its own
    AVPacket* m_packet = nullptr;            // blank between writes
    std::filesystem::path m_path;
    int m_audioStream = -1;
    int m_firstSubtitleStream = -1;
    int m_subtitleStreams = 0;
    int m_audioRate_hz = 0;
    std::deque<HeldFrame> m_held;
    std::int64_t m_lastVideoDts_ms = INT64_MIN;
    std::int64_t m_frontier_ms = INT64_MIN;
    std::uint64_t m_leftOut = 0;
    bool m_created = false;  // the file is ours to remove until it is finished
    bool m_failed = false;
    std::string m_error;
};

}  // namespace tarnwell::matroska
