#pragma once
// What the export worker tells the converter about every frame it hands on.

#include <array>
#include <cstdint>
#include <string>

#include "ssf/format/guid.h"

namespace tarnwell::avi {

struct AviDateTime {
    std::uint16_t year = 0, month = 0, dayOfWeek = 0, day = 0;
    std::uint16_t hour = 0, minute = 0, second = 0, millisecond = 0;
};

struct AviFrame {
    std::int32_t frameKind = 0;  // 1 key frame, else 0
    AviDateTime recordingStart;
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
    std::string title;  // at most 1023 characters are drawn
    std::int32_t titleAtBottom = 0;
    std::array<std::string, 18> captions;
    std::int32_t audioDecode = 0;
};

}  // namespace tarnwell::avi
