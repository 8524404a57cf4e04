#pragma once
// ZoomState: a window's digital zoom — the level (0 shows the whole picture, 12 at most) and the
// rectangle of the picture shown.
//
// A step changes the shown width by a step that depends on the picture (see ZoomStepWidth):
// narrower going in, wider going out; the width is rounded up to a multiple of 4, the height
// follows the picture's aspect rounded up to even, and the rectangle is centred on the point the
// pointer is over, its left edge on a multiple of 4 and its top on a multiple of 2, kept inside
// the picture. Going in stops before the width would fall below max(32, width / 8), so a large
// step never drives the rectangle to nothing.
//
// Threads: GUI thread; the decode thread reads a copy taken under the window's picture lock.

#include "render/picture_geometry.h"

namespace tarnwell::render {

// The width one zoom level takes off or gives back for a picture of width x height.
int ZoomStepWidth(int width, int height);

class ZoomState {
  public:
    static constexpr int kMaxLevel = 12;

    // The picture the zoom applies to; a different size resets the zoom.
    void SetPictureSize(int width, int height);
    int Level() const { return m_level; }
    bool Zoomed() const { return m_level > 0; }
    // The part of the picture shown (the whole picture at level 0).
    PixelRect Rect() const;

    // One level in (in = true) or out, centred on picture point (x, y). False when nothing
    // changed (at the deepest level, at level 0 going out, or no picture).
    bool Step(bool in, int x, int y);
    // Moves the shown part by (dx, dy) picture pixels, kept inside the picture.
    void Pan(int dx, int dy);
    void Reset();

  private:
    void Place(int width, int centreX, int centreY);

    int m_pictureWidth = 0;
    int m_pictureHeight = 0;
    int m_level = 0;
    PixelRect m_rect;
};

}  // namespace tarnwell::render
