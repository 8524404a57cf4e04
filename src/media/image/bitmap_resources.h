#pragma once
// The program's built-in bitmap resources, by resource number: the bytes of a ".bmp" file each
// (res/*.bmp, compiled in). Read-only; any thread.

#include <cstddef>
#include <cstdint>
#include <span>

namespace tarnwell::media {

// Resource numbers the application loads.
constexpr int kBitmapChannelLogo = 132;     // 320 x 240, 24 bits
constexpr int kBitmapPrintHeader = 337;     // 640 wide
constexpr int kBitmapPrintFooter = 338;     // 640 wide
constexpr int kBitmapPrintSeparator = 355;  // 640 wide, 8 bits with a palette

struct BitmapResource {
    int id;
    const std::uint8_t* file;  // the whole ".bmp" file, 14-byte file header included
    std::size_t size;
};

std::span<const BitmapResource> BitmapResources();

}  // namespace tarnwell::media
