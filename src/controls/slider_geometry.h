#pragma once
// The search slider's arithmetic between positions and pixels, on one axis: the thumb's centre
// for a position and the position under a pixel. Products are taken in 64 bits (a range in
// milliseconds times a width in pixels passes 2^31), and an empty range or a channel no wider
// than the thumb gives the range's minimum instead of a division by zero.
//
// Plain functions over values; any thread.

#include <cstdint>

namespace tarnwell::controls {

struct SliderAxis {
    int length = 0;       // the control's width (height for a vertical slider)
    int marginStart = 0;  // left (top) margin of the channel
    int marginEnd = 0;    // right (bottom) margin
    int thumb = 0;        // the thumb's width (height)
    std::int64_t minimum = 0;
    std::int64_t maximum = 0;
};

// Pixels the thumb's centre can travel: length - margins - thumb, never below 0.
std::int64_t TravelPixels(const SliderAxis& axis);

// The thumb centre of `position`: start margin + travel * (position - minimum) / range + thumb/2,
// truncated. The position is taken clamped into the range.
int ThumbCentre(const SliderAxis& axis, std::int64_t position);

// The position under the pixel `centre` (the thumb centre): of minimum + (centre - thumb/2 -
// start margin) * range / travel truncated and the position after it, the one whose thumb is
// drawn nearer the pixel (the lower on a tie); clamped into the range. The truncated quotient
// alone is not the inverse of ThumbCentre: on a 0..59 slider 1000 pixels long, the pixel where
// position 1 is drawn would read back as 0.
std::int64_t PositionAt(const SliderAxis& axis, int centre);

// The pixels a dragged thumb centre may take: [start margin + thumb/2, length - end margin -
// thumb/2]; `pixel` clamped into them (the lower end wins when the control is too small).
int ClampCentre(const SliderAxis& axis, int pixel);

}  // namespace tarnwell::controls
