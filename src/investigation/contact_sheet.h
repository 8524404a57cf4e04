#pragma once
// A contact sheet of a recording: a grid of small pictures, one for every N seconds, each the key
// frame at or after its second and captioned with its recorded time, for a glance at an hour.
// Only key frames are decoded, each on its own.
//
// Threads: any thread, once a QGuiApplication exists in the process (the captions' font needs
// it). Ownership: the sheet is a plain value.

#include <QImage>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tarnwell::investigation {

struct SheetOptions {
    std::uint32_t every_ms = 60000;
    int thumbnailWidth = 176;  // height as the picture's shape gives
    int columns = 6;
};

struct SheetPicture {
    std::uint32_t time_ms = 0;  // of the key frame shown
    std::string caption;        // its recorded time
};

// Draws the sheet of `path` (after the password check). False with the reason: the player's
// texts for a password, the reader's, or that no key frame could be decoded.
bool MakeContactSheet(const std::filesystem::path& path, const std::optional<std::string>& password,
                      const SheetOptions& options, QImage& sheet,
                      std::vector<SheetPicture>& pictures, std::string& error);

// Writes the sheet as JPEG (or PNG, BMP by the extension) through the still-image writer.
bool WriteSheet(const QImage& sheet, const std::filesystem::path& out);

}  // namespace tarnwell::investigation
