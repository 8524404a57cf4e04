/*
 * Converts between slider positions and thumb-centre pixels. TravelPixels and the clamped range
 * feed both directions, and PositionAt checks its candidates against ThumbCentre itself, so a
 * change in rounding there carries over to the way back.
 */
#include "controls/slider_geometry.h"

#include <algorithm>
#include <cstdlib>

namespace tarnwell::controls {
namespace {

std::int64_t Range(const SliderAxis& axis) {
    return std::max<std::int64_t>(axis.maximum - axis.minimum, 0);
}

std::int64_t ClampPosition(const SliderAxis& axis, std::int64_t position) {
    return std::clamp(position, axis.minimum, std::max(axis.minimum, axis.maximum));
}

}  // namespace

std::int64_t TravelPixels(const SliderAxis& axis) {
    const std::int64_t travel =
        std::int64_t{axis.length} - axis.marginStart - axis.marginEnd - axis.thumb;
    return std::max<std::int64_t>(travel, 0);
}

int ThumbCentre(const SliderAxis& axis, std::int64_t position) {
    const std::int64_t range = Range(axis);
    const std::int64_t offset = ClampPosition(axis, position) - axis.minimum;
    const std::int64_t moved = range == 0 ? 0 : TravelPixels(axis) * offset / range;
    return static_cast<int>(axis.marginStart + moved + axis.thumb / 2);
}

std::int64_t PositionAt(const SliderAxis& axis, int centre) {
    const std::int64_t travel = TravelPixels(axis);
    if (travel == 0) return axis.minimum;
    const std::int64_t pixels = std::int64_t{centre} - axis.thumb / 2 - axis.marginStart;
    const std::int64_t lower = ClampPosition(axis, axis.minimum + pixels * Range(axis) / travel);
    // For 0..59, length 1000 and an 11-pixel thumb, position 1 is drawn at 989 / 59 + 5 = 21. Back
    // from 21, 16 * 59 / 989 gives 0; the upper candidate 1 has distance 0 and wins.
    const std::int64_t upper = ClampPosition(axis, lower + 1);
    const auto distance = [&](std::int64_t position) {
        return std::abs(std::int64_t{ThumbCentre(axis, position)} - centre);
    };
    return distance(upper) < distance(lower) ? upper : lower;
}

int ClampCentre(const SliderAxis& axis, int pixel) {
    const int low = axis.marginStart + axis.thumb / 2;
    const int high = axis.length - axis.marginEnd - axis.thumb / 2;
    // The maximum is taken last so that low wins when low exceeds high, a case std::clamp does not
    // allow.
    return std::max(low, std::min(pixel, high));
}

}  // namespace tarnwell::controls
