#pragma once
// Picture operations shared by the export, the video window and the snapshot: a row copy between
// planes of different pitches, a bilinear up-scaler for 24-bit pictures and the field
// line-doubler that deinterlaces planar YUV 4:2:0 pictures.
//
// Threads: pure functions over caller-owned memory.

#include <cstdint>

namespace tarnwell::media {

// Three planes (Y, U, V), each with its own pitch in bytes.
struct YuvPlanes {
    std::uint8_t* plane[3] = {nullptr, nullptr, nullptr};
    int pitch[3] = {0, 0, 0};
};
struct ConstYuvPlanes {
    const std::uint8_t* plane[3] = {nullptr, nullptr, nullptr};
    int pitch[3] = {0, 0, 0};
};

// Copies `rows` rows of `rowBytes` bytes from rows `sourcePitch` bytes apart to rows
// `destinationPitch` bytes apart; the bytes between the rows stay as they were.
void CopyRows(std::uint8_t* destination, int destinationPitch, const std::uint8_t* source,
              int sourcePitch, int rowBytes, int rows);

// Enlarges the 3-byte-per-pixel picture whose top-left pixel in memory is at (originX, originY)
// of a source with rows sourcePitch_px pixels apart, to destinationWidth (rounded up to a multiple
// of 4) x destinationHeight, with 10-bit fixed-point linear interpolation, first along rows into
// `temporary` (sourceHeight rows of the rounded destination width), then along columns into
// `destination` (rows of the rounded destination width, tightly packed). Returns 0 without
// touching anything when the source is at least as large as the destination in both directions
// or when a destination row is shorter than the source pitch; 1 when done. The caller sizes
// `temporary` and `destination`.
int ScaleUpRgb24(int originX, int originY, int sourceWidth, int sourceHeight, int destinationWidth,
                 int destinationHeight, int sourcePitch_px, const std::uint8_t* source,
                 std::uint8_t* destination, std::uint8_t* temporary);

// Builds a full-height picture from one field: source line 2k (odd = 0) or 2k + 1 (odd = 1)
// goes to destination lines 2k and 2k + 1, for height / 2 luma line pairs of width bytes and
// height / 4 chroma line pairs of (width + 1) / 2 bytes. The other field is dropped, not blended.
void DoubleField(int width, int height, const ConstYuvPlanes& source, const YuvPlanes& destination,
                 int odd);

}  // namespace tarnwell::media
