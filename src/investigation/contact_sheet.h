#pragma once
// A contact sheet of a recording: a grid of small pictures, one for every N seconds, each the key
// frame at or after its second and captioned with its recorded time, for a glance at an hour.
// Only key frames are decoded, each on its own; nothing at all when the file's index is at hand
// and its small pictures serve (their interval divides the sheet's, their width is the sheet's):
// the sheet then shows the same key frames, each through a JPEG of quality 85 (thumbnails.h),
// so a pixel differs from the decoded sheet's by JPEG's loss alone.
//
// Threads: any thread, once a QGuiApplication exists in the process (the captions' font needs
// it). Ownership: the sheet is a plain value.

#include <QImage>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "investigation/file_index.h"

namespace tarnwell::investigation {

struct SheetOptions {
    std::uint32_t every_ms = 60000;
    int thumbnailWidth = kThumbnailWidth;  // height as the picture's shape gives
    int columns = 6;
};

struct SheetPicture {
    std::uint32_t time_ms = 0;  // of the key frame shown
    std::string caption;        // its recorded time
};

// Draws the sheet of `path` (after the password check), from `index` (the file's, as it is now)
// when its pictures serve; `fromIndex` tells whether they did. False with the reason: the
// player's texts for a password, the reader's, or that no key frame could be decoded.
bool MakeContactSheet(const std::filesystem::path& path, const std::optional<std::string>& password,
                      const SheetOptions& options, QImage& sheet,
                      std::vector<SheetPicture>& pictures, std::string& error,
                      const FileIndex* index = nullptr, bool* fromIndex = nullptr);

// Whether the index's small pictures can make the sheet.
bool IndexServesSheet(const FileIndex& index, const SheetOptions& options);

// Writes the sheet as JPEG (or PNG, BMP by the extension) through the still-image writer.
bool WriteSheet(const QImage& sheet, const std::filesystem::path& out);

}  // namespace tarnwell::investigation
