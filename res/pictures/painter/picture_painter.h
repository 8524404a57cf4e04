#pragma once
// Draws the application's pictures (base/pictures/picture_catalog.h) with QPainter: shapes and
// gradients only, no text, so the result depends on nothing but Qt's raster engine. The PNG
// files in res/pictures are this painter's output; tarnwell-draw-pictures writes them again.
//
// Functions over values; any thread (QImage painting needs no application object).

#include <QImage>
#include <QString>

#include "base/pictures/picture_catalog.h"

namespace tarnwell::pictures {

// The picture in one of its states, at scale 1 or 2 (the @2x file). The image's device pixel
// ratio is left at 1: the files carry the pixels, the loader sets the ratio.
QImage PaintPicture(const app::PictureSpec& spec, app::PictureState state, int scale);

// The Qt resource collection that lists every file of the catalogue under the prefix
// "/pictures".
QString PictureResourceCollection();

}  // namespace tarnwell::pictures
