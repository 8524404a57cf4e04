#pragma once
// Where a channel's picture goes inside its window: the "Use Original Ratio" placement with its
// bars, the formats that carry one field per picture (shown at twice their height), and the
// nearest-neighbour sampling every drawing path shares.
//
// Threads: pure functions. Units: pixels.

#include <cstdint>

namespace tarnwell::render {

struct PixelRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;

    int Right() const { return left + width; }
    int Bottom() const { return top + height; }
    bool Empty() const { return width <= 0 || height <= 0; }
    bool operator==(const PixelRect&) const = default;
};

// The bars around a picture shown with its own ratio (0x0A0A0A as 0x00BBGGRR, grey either way).
inline constexpr std::uint32_t kBarColourRef = 0x0A0A0A;

// Pictures recorded one field at a time: 704, 720, 944 or 960 wide with 240 or 288 lines,
// 1280 x 352, 1920 x 528 or 540.
bool IsHalfHeightFormat(int width, int height);

// The height a picture is shown at: twice its own for the half-height formats.
int DisplayHeight(int width, int height);

// The part of a cell of cellWidth x cellHeight the picture fills: the whole cell, or with
// originalRatio the largest centred rectangle of the picture's displayed aspect.
PixelRect PictureArea(int cellWidth, int cellHeight, int pictureWidth, int pictureHeight,
                      bool originalRatio);

// The source coordinate nearest-neighbour sampling takes for destination coordinate `d` when
// `sourceLength` source pixels from `sourceStart` fill `destinationLength` pixels: the source
// pixel under the centre of the destination pixel.
inline int NearestSource(int d, int sourceStart, int sourceLength, int destinationLength) {
    return sourceStart + static_cast<int>((2LL * d + 1) * sourceLength / (2LL * destinationLength));
}

}  // namespace tarnwell::render
