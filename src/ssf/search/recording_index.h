#pragma once
// The per-folder recording index (".rdx"): for each channel, one byte per minute of the day
// saying whether and how it recorded. The time bar colours minutes from it.
//
// Plain functions over a caller-owned table; no shared state, any thread.

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>

namespace tarnwell::ssf {

constexpr std::size_t kRdxHeaderSize = 8;
constexpr std::size_t kRdxChannelBlockSize = 240;
constexpr std::size_t kMinutesPerDay = 1440;
constexpr std::size_t kRdxChannelSize = kRdxChannelBlockSize + kMinutesPerDay;  // 1680
constexpr std::size_t kRdxMaxChannels = 16;

struct RecordingIndexChannel {
    std::array<std::uint8_t, kRdxChannelBlockSize> block{};  // kept, not interpreted
    std::array<std::uint8_t, kMinutesPerDay> minutes{};      // 0 nothing, else a kind
};

// The table the view keeps; channel record i belongs to channel cell i.
struct RecordingIndex {
    int number = 0;                       // N, the folder's number
    std::uint32_t headerWord = 0;         // kept, not interpreted
    std::uint32_t channelDataLength = 0;  // L as stored
    int channelCount = 0;                 // records taken from the file, at most 16
    std::array<RecordingIndexChannel, kRdxMaxChannels> channels{};
};

// The leading decimal digits of the folder's last component ("20261216" -> 20261216), 0 when it
// starts with none; saturates instead of overflowing.
int FolderNumber(const std::filesystem::path& folder);

// "<folder>/<number>.rdx"
std::filesystem::path RecordingIndexPath(const std::filesystem::path& folder, int number);

// Empties `table`, then fills it from the index file of `folder`. False, with the table empty,
// when the file is missing, cannot be opened, or is too short to hold its 8-byte header. Parts
// that a short file lacks stay zero (no recording).
bool ReadRecordingIndex(const std::filesystem::path& folder, int number, RecordingIndex& table);

}  // namespace tarnwell::ssf
