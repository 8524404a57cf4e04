/*
 * Turns a zoom level into the rectangle of the picture to show. Step derives the width from the
 * level and the whole picture, Place adds height and position around a point, and Pan shifts the
 * result. A changed picture size returns to level 0, so the rectangle fits the current picture.
 */
#include "render/zoom_state.h"

#include <algorithm>

namespace tarnwell::render {
namespace {

int RoundUp(int value, int multiple) {
    return (value + multiple - 1) / multiple * multiple;
}

}  // namespace

// Tests run in order: 1280x576 takes 48 by its height, 1280x720 falls through to 96.
int ZoomStepWidth(int width, int height) {
    if (width <= 176) return 12;
    if (width <= 352) return 24;
    if (width <= 720 || height <= 576) return 48;
    if (width <= 960 || height > 1100) return 144;
    return 96;
}

void ZoomState::SetPictureSize(int width, int height) {
    if (width == m_pictureWidth && height == m_pictureHeight) return;
    m_pictureWidth = width;
    m_pictureHeight = height;
    Reset();
}

PixelRect ZoomState::Rect() const {
    if (m_level == 0) return PixelRect{0, 0, m_pictureWidth, m_pictureHeight};
    return m_rect;
}

void ZoomState::Reset() {
    m_level = 0;
    m_rect = PixelRect{0, 0, m_pictureWidth, m_pictureHeight};
}

bool ZoomState::Step(bool in, int x, int y) {
    if (m_pictureWidth <= 0 || m_pictureHeight <= 0) return false;
    const int step = ZoomStepWidth(m_pictureWidth, m_pictureHeight);
    if (in) {
        if (m_level >= kMaxLevel) return false;
        // Counted from the full width, so rounding does not build up over steps. For 960x720 the
        // step is 144: level 5 gives 240, level 6 would give 96, under the floor of 120, and is
        // refused before m_level changes.
        const int width = RoundUp(m_pictureWidth - (m_level + 1) * step, 4);
        if (width < std::max(32, m_pictureWidth / 8)) return false;
        ++m_level;
        Place(width, x, y);
        return true;
    }
    if (m_level == 0) return false;
    --m_level;
    if (m_level == 0) {
        Reset();
    } else {
        Place(RoundUp(m_pictureWidth - m_level * step, 4), x, y);
    }
    return true;
}

void ZoomState::Place(int width, int centreX, int centreY) {
    width = std::min(width, m_pictureWidth);
    const long long h = static_cast<long long>(width) * m_pictureHeight / m_pictureWidth;
    const int height = std::min(RoundUp(static_cast<int>(h), 2), m_pictureHeight);
    int left = RoundUp(std::max(centreX - width / 2, 0), 4);
    int top = RoundUp(std::max(centreY - height / 2, 0), 2);
    // Clamping comes last because the position can pass the edge: at 704x576, width 656 centred on
    // x = 700 gives left 372, cut to 48.
    left = std::clamp(left, 0, m_pictureWidth - width);
    top = std::clamp(top, 0, m_pictureHeight - height);
    m_rect = PixelRect{left, top, width, height};
}

void ZoomState::Pan(int dx, int dy) {
    if (m_level == 0) return;
    m_rect.left = std::clamp(m_rect.left + dx, 0, m_pictureWidth - m_rect.width);
    m_rect.top = std::clamp(m_rect.top + dy, 0, m_pictureHeight - m_rect.height);
}

}  // namespace tarnwell::render
