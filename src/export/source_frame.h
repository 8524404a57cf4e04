#pragma once
// What the export worker tells the converter about every frame it hands on. The texts drawn
// beside the clock are the same for a whole export: the frames share them instead of each
// carrying copies.
//
// Plain values; any thread. FrameTexts are immutable once shared.

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "ssf/format/guid.h"
#include "ssf/format/header_chunks.h"

namespace tarnwell::exporting {

struct RecordingDateTime {
    std::uint16_t year = 0, month = 0, dayOfWeek = 0, day = 0;
    std::uint16_t hour = 0, minute = 0, second = 0, millisecond = 0;
};

// The recording's start as the file information gives it.
inline RecordingDateTime RecordingStartOf(const ssf::FileInfoChunk& fi) {
    return {fi.year, fi.month, 0, fi.day, fi.hour, fi.minute, fi.second, 0};
}

// The title and the captions drawn on every picture of an export.
struct FrameTexts {
    std::string title;  // at most 1023 characters are drawn
    std::array<std::string, 18> captions;

    bool operator==(const FrameTexts&) const = default;
};

struct SourceFrame {
    std::int32_t frameKind = 0;  // 1 key frame, else 0
    RecordingDateTime recordingStart;
    std::uint32_t time_ms = 0;  // from the recording start
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    ssf::Guid audioGuid;
    ssf::Guid videoGuid;
    std::uint16_t sampleRate = 8000;
    std::uint16_t channels = 1;
    std::uint16_t bits = 8;
    std::int32_t realTime = 0;
    std::int32_t showTitle = 0;
    std::int32_t titleAtBottom = 0;
    std::shared_ptr<const FrameTexts> texts;  // null: no title and no captions
    std::int32_t audioDecode = 0;

    // The texts, empty ones when there are none.
    const FrameTexts& Texts() const {
        static const FrameTexts kNone;
        return texts ? *texts : kNone;
    }
};

}  // namespace tarnwell::exporting
