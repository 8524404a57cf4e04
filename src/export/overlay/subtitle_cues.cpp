/*
 * Turns raw text records into timed subtitle cues and writes cues out as SubRip text. Add cleans a
 * payload through PosRecordText and queues it in m_lines, oldest first, as a line still open. End
 * closes the front line and hands it to the caller's list; CutBefore hands out the time shown so
 * far but keeps lines open, and Finish closes the rest. SrtDocument sorts, filters and numbers
 * finished cues.
 */
#include "export/overlay/subtitle_cues.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace tarnwell::avi {

std::string PosRecordText(const std::uint8_t* payload, std::size_t size) {
    const void* zero = size != 0 ? std::memchr(payload, 0, size) : nullptr;
    if (zero != nullptr)
        size = static_cast<std::size_t>(static_cast<const std::uint8_t*>(zero) - payload);
    std::string text;
    std::string line;
    auto endLine = [&] {
        while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.pop_back();
        if (!line.empty()) {
            if (!text.empty()) text.push_back('\n');
            text += line;
        }
        line.clear();
    };
    for (std::size_t i = 0; i < size; ++i) {
        const std::uint8_t c = payload[i];
        if (c == '\r' || c == '\n') {
            endLine();
        } else if (c < 0x20 && c != '\t') {
            line.push_back(' ');
        } else if (c < 0x80) {
            line.push_back(static_cast<char>(c));
        } else {
            // Bytes from 0x80 up are read as Latin-1 and become two UTF-8 bytes: 0xE9 gives 0xC3
            // 0xA9.
            line.push_back(static_cast<char>(0xC0 | (c >> 6)));
            line.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    // The last line may have no line break after it.
    endLine();
    return text;
}

void PosLines::End(std::int64_t time_ms, std::vector<SubtitleCue>& ended) {
    SubtitleCue cue = std::move(m_lines.front());
    m_lines.pop_front();
    cue.end_ms = time_ms;
    // A line that lasted no time leaves the queue without giving a cue.
    if (cue.end_ms > cue.start_ms) ended.push_back(std::move(cue));
}

void PosLines::Add(std::int64_t time_ms, const std::uint8_t* payload, std::size_t size, bool clears,
                   std::vector<SubtitleCue>& ended) {
    const void* zero = size != 0 ? std::memchr(payload, 0, size) : nullptr;
    const std::size_t length =
        zero != nullptr ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(zero) - payload)
                        : size;
    // Tested before `clears`, so an overlong record leaves the open lines untouched.
    if (length > kMaxTextBytes) return;
    if (clears) {
        while (!m_lines.empty()) End(time_ms, ended);
    }
    if (m_lines.size() == kMaxLines) End(time_ms, ended);
    // The end time stays 0 until End sets it; a record with blank text still takes up a line.
    m_lines.push_back({time_ms, 0, PosRecordText(payload, size)});
}

void PosLines::CutBefore(std::int64_t until_ms, std::vector<SubtitleCue>& out) {
    for (SubtitleCue& line : m_lines) {
        if (line.start_ms >= until_ms) continue;
        if (!line.text.empty()) out.push_back({line.start_ms, until_ms, line.text});
        // The line goes on from the cut: opened at 1000 and cut at 5000, it gives 1000 to 5000 and
        // next starts at 5000.
        line.start_ms = until_ms;
    }
}

std::int64_t PosLines::EarliestStart() const {
    std::int64_t earliest = std::numeric_limits<std::int64_t>::max();
    for (const SubtitleCue& line : m_lines) earliest = std::min(earliest, line.start_ms);
    return earliest;
}

void PosLines::Finish(std::int64_t end_ms, std::vector<SubtitleCue>& ended) {
    while (!m_lines.empty()) End(end_ms, ended);
}

std::string SrtTime(std::int64_t ms) {
    if (ms < 0) ms = 0;
    char text[40];
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld,%03lld",
                  static_cast<long long>(ms / 3600000), static_cast<long long>(ms / 60000 % 60),
                  static_cast<long long>(ms / 1000 % 60), static_cast<long long>(ms % 1000));
    return text;
}

std::string SrtDocument(std::vector<SubtitleCue> cues) {
    // Stable, so cues with the same start keep the order they came in.
    std::stable_sort(cues.begin(), cues.end(), [](const SubtitleCue& a, const SubtitleCue& b) {
        return a.start_ms < b.start_ms;
    });
    std::string out;
    int number = 0;
    for (const SubtitleCue& c : cues) {
        if (c.end_ms <= c.start_ms || c.text.empty()) continue;
        out.append(std::to_string(++number)).append("\n");
        out.append(SrtTime(c.start_ms)).append(" --> ").append(SrtTime(c.end_ms)).append("\n");
        out.append(c.text).append("\n\n");
    }
    return out;
}

}  // namespace tarnwell::avi
