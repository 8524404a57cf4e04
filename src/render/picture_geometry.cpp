/*
 * Places a picture in its cell with integer arithmetic, first doubling the height of the listed
 * one-field sizes so that the aspect is taken from the picture as shown.
 */
#include "render/picture_geometry.h"

namespace tarnwell::render {

bool IsHalfHeightFormat(int width, int height) {
    if ((width == 704 || width == 720 || width == 944 || width == 960) &&
        (height == 240 || height == 288)) {
        return true;
    }
    return (width == 1280 && height == 352) || (width == 1920 && (height == 528 || height == 540));
}

int DisplayHeight(int width, int height) {
    return IsHalfHeightFormat(width, height) ? height * 2 : height;
}

PixelRect PictureArea(int cellWidth, int cellHeight, int pictureWidth, int pictureHeight,
                      bool originalRatio) {
    PixelRect whole{0, 0, cellWidth, cellHeight};
    if (!originalRatio || pictureWidth <= 0 || pictureHeight <= 0 || cellWidth <= 0 ||
        cellHeight <= 0) {
        return whole;
    }
    const long long shownHeight = DisplayHeight(pictureWidth, pictureHeight);
    // Fit by width first; when that is too tall, fit by height.
    long long w = cellWidth;
    // A 704 x 240 picture counts as 480 high. In an 800 x 600 cell this gives 545, so the top is
    // 27; in 800 x 400 it is too tall, and the width becomes 586.
    long long h = w * shownHeight / pictureWidth;
    if (h > cellHeight) {
        h = cellHeight;
        w = h * pictureWidth / shownHeight;
    }
    const int iw = static_cast<int>(w), ih = static_cast<int>(h);
    return PixelRect{(cellWidth - iw) / 2, (cellHeight - ih) / 2, iw, ih};
}

}  // namespace tarnwell::render
