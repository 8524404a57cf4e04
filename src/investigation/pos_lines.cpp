#include "investigation/pos_lines.h"

#include <algorithm>

#include "ssf/format/container_layout.h"

namespace tarnwell::investigation {
namespace {

char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

std::string PosText(const std::uint8_t* payload, int size) {
    std::string text;
    for (int i = 0; i < size && payload[i] != 0; ++i) {
        const char c = static_cast<char>(payload[i]);
        text += (payload[i] < 0x20 || payload[i] == 0x7F) ? ' ' : c;
    }
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

bool ReadPosLines(ssf::RecordingReader& reader, std::vector<PosLine>& out) {
    ssf::RecordUnit unit;
    bool atEnd = false;
    for (;;) {
        const int r = reader.Next(unit, atEnd);
        if (r <= 0) return r == 0;
        if (unit.stream == ssf::kPosStream)
            out.push_back({unit.time_ms, PosText(unit.payload, unit.size)});
    }
}

bool ContainsIgnoringCase(std::string_view text, std::string_view needle) {
    if (needle.empty()) return true;
    const auto it = std::search(text.begin(), text.end(), needle.begin(), needle.end(),
                                [](char a, char b) { return Lower(a) == Lower(b); });
    return it != text.end();
}

}  // namespace tarnwell::investigation
