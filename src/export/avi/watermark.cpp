/*
 * Decides whether a file carries the export's text by reading fixed places and comparing what
 * stands before the first zero byte with the whole of kWatermarkText.
 */
#include "export/avi/watermark.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace tarnwell::avi {

const char kWatermarkText[81] =
    "VGFybndlbGwrZXhwb3J0L0NDVFYrYmFja3VwK3BsYXllci9vcmlnaW5hbCtBVkkrd2F0ZXJtYXJrKzEQ";

namespace {

// Reads `size` bytes at `offset`; false when the file is shorter.
bool ReadAt(std::ifstream& f, long offset, std::size_t size, std::vector<char>& out) {
    out.assign(size, 0);
    // A read that came up short leaves the stream's end and fail bits set, and seeking would then
    // fail; clearing them lets the second place be tried.
    f.clear();
    f.seekg(offset);
    f.read(out.data(), static_cast<std::streamsize>(size));
    return static_cast<std::size_t>(f.gcount()) == size;
}

bool HoldsText(const std::vector<char>& bytes) {
    // Without a zero byte the whole block is compared, so the text with other bytes directly after
    // it does not match.
    const auto end = std::find(bytes.begin(), bytes.end(), '\0');
    return std::string(bytes.begin(), end) == kWatermarkText;
}

}  // namespace

WatermarkResult VerifyWatermark(const std::filesystem::path& path) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) return WatermarkResult::kUnreadable;
    std::ifstream f(path, std::ios::binary);
    if (!f) return WatermarkResult::kUnreadable;
    std::vector<char> bytes;
    if (ReadAt(f, 220, 220, bytes) && HoldsText(bytes)) return WatermarkResult::kOriginal;
    if (ReadAt(f, 4616, 4616, bytes) && HoldsText(bytes)) return WatermarkResult::kOriginal;
    return WatermarkResult::kNotOriginal;
}

}  // namespace tarnwell::avi
