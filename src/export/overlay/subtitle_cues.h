#pragma once
// Subtitle cues for the exports: the point-of-sale lines as the player shows them, and SRT text.
//
// Threads: a PosLines object belongs to one thread at a time; the free functions are safe on any
// thread.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <limits>
#include <string>
#include <vector>

namespace tarnwell::avi {

struct SubtitleCue {
    std::int64_t start_ms = 0;
    std::int64_t end_ms = 0;  // exclusive
    std::string text;         // UTF-8
};

// The text of a point-of-sale record: its bytes up to the first zero byte, read as Latin-1,
// with line breaks normalised and blank lines dropped (a blank line would end an SRT cue).
std::string PosRecordText(const std::uint8_t* payload, std::size_t size);

// The point-of-sale lines over the picture, as the player shows them: each record's text becomes
// a line at the record's time; a record with its key flag set first clears every line; at most
// kMaxLines show, and the oldest leaves when another arrives. A record whose text is longer than
// kMaxTextBytes is not shown at all. Each line is a cue from its record's time until it leaves.
class PosLines {
  public:
    static constexpr std::size_t kMaxLines = 11;
    static constexpr std::size_t kMaxTextBytes = 256;

    // A record at `time_ms` (times never decrease). Lines that leave the screen are appended to
    // `ended`.
    void Add(std::int64_t time_ms, const std::uint8_t* payload, std::size_t size, bool clears,
             std::vector<SubtitleCue>& ended);
    // For a writer that cannot take a cue long after it begins: what each line has shown before
    // `until_ms` is appended to `out` as a cue of its own, and the line goes on from there.
    void CutBefore(std::int64_t until_ms, std::vector<SubtitleCue>& out);
    // Every line still shown ends at `end_ms`.
    void Finish(std::int64_t end_ms, std::vector<SubtitleCue>& ended);

    std::size_t Shown() const { return m_lines.size(); }
    // When the line shown longest began (or was last cut); INT64_MAX when none is shown.
    std::int64_t EarliestStart() const;

  private:
    void End(std::int64_t time_ms, std::vector<SubtitleCue>& ended);

    std::deque<SubtitleCue> m_lines;  // the shown lines, oldest first; end_ms not yet known
};

// "HH:MM:SS,mmm" (hours may pass 99).
std::string SrtTime(std::int64_t ms);

// The cues as an SRT document: ordered by start (cues starting together keep their order),
// numbered from 1; cues that end before they begin are left out.
std::string SrtDocument(std::vector<SubtitleCue> cues);

}  // namespace tarnwell::avi
