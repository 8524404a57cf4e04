#pragma once
// The text every exported AVI file carries in its header, and the check for it.

#include <filesystem>

namespace tarnwell::avi {

// 80 characters of the base64 alphabet.
extern const char kWatermarkText[81];

// File offsets of the three copies the writer places.
constexpr long kWatermarkOffsets[3] = {220, 4450, 8846};

enum class WatermarkResult { kOriginal, kNotOriginal, kUnreadable };

// Reads the text at 220 (220 bytes) and, failing that, at 4616 (4616 bytes). A file too short
// for either read is not original; one that cannot be opened is unreadable.
WatermarkResult VerifyWatermark(const std::filesystem::path& path);

}  // namespace tarnwell::avi
