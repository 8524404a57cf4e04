#pragma once
// The still-image writer: WriteStillImage writes a 24-bit picture as JPEG, PNG or BMP.
//
// Threads: any thread; calls share nothing. Ownership: the caller keeps the pixels.

#include <cstdint>

namespace tarnwell::media {

// `pixels`: width x height pixels of 3 bytes (B, G, R), rows bottom-up and tightly packed, as
// the colour converter produces them. `quality` (1..100) applies to JPEG. `format` names the
// format ("jpg", "jpeg", "png" or "bmp", any case); when null the path's extension decides.
// 1 written; 0 for an unknown format, bad arguments or a write failure (no file is left behind).
int WriteStillImage(const char* path, const std::uint8_t* pixels, int width, int height,
                    int quality, const char* format);

}  // namespace tarnwell::media
