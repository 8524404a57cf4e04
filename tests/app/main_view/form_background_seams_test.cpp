// The form's background at the window sizes the layouts are checked at: on both sides of every
// seam between the eight pieces, the pixel is the picture's pixel it was cut from.

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "base/pictures/form_background.h"
#include "base/pictures/pictures.h"

namespace tarnwell::app {
namespace {

TEST(FormBackgroundSeams, PixelsBesideEverySeamComeFromTheirPlaceInThePicture) {
    const QPixmap picture = LoadPictureById(kFormBackgroundId);
    const QImage own = picture.toImage().convertToFormat(QImage::Format_RGB32);
    const int bw = own.width();
    const int bh = own.height();
    // A strip repeats two columns (rows) of the picture from its start.
    const auto strip = [](int start, int at, int source) { return source + (at - start) % 2; };

    for (const QSize client : {QSize(1032, 776), QSize(1232, 768), QSize(1920, 1080)}) {
        const int w = client.width();
        const int h = client.height();
        const int y = h - 126;  // the bottom panel's top
        QImage form(client, QImage::Format_RGB32);
        form.fill(Qt::white);
        {
            QPainter painter(&form);
            PaintFormBackground(painter, picture, client);
        }
        const int lastLeftRow = y - 1;
        const int lastTopColumn = w - 16;      // just left of the top-right corner
        const int lastBottomColumn = w - 786;  // just left of the bottom-right block
        const struct {
            const char* seam;
            QPoint at;
            QPoint source;
        } kCases[] = {
            {"top-left | top edge", {229, 20}, {229, 20}},
            {"top-left | top edge", {230, 20}, {230, 20}},
            {"top edge, second strip", {232, 20}, {230, 20}},
            {"top edge | top-right", {lastTopColumn, 20}, {strip(230, lastTopColumn, 230), 20}},
            {"top edge | top-right", {w - 15, 20}, {bw - 15, 20}},
            {"top-left | left edge", {100, 139}, {100, 139}},
            {"top-left | left edge", {100, 140}, {100, 140}},
            {"left edge, second strip", {100, 142}, {100, 140}},
            {"left edge | bottom-left", {100, lastLeftRow}, {100, strip(140, lastLeftRow, 140)}},
            {"left edge | bottom-left", {100, y}, {100, bh - 130}},
            {"bottom-left | bottom edge", {229, y + 20}, {229, bh - 110}},
            {"bottom-left | bottom edge", {230, y + 20}, {230, bh - 110}},
            {"bottom edge | bottom-right",
             {lastBottomColumn, y + 20},
             {strip(230, lastBottomColumn, 230), bh - 110}},
            {"bottom edge | bottom-right", {w - 785, y + 20}, {bw - 785, bh - 110}},
            {"top-right | right edge", {w - 3, 139}, {bw - 3, 139}},
            {"top-right | right edge", {w - 3, 140}, {bw - 3, 130}},
            {"right edge | bottom-right",
             {w - 3, lastLeftRow},
             {bw - 3, strip(140, lastLeftRow, 130)}},
            {"right edge | bottom-right", {w - 3, y}, {bw - 3, bh - 130}},
            {"bottom-right, last pixel", {w - 1, h - 1}, {bw - 1, bh - 5}},
        };
        for (const auto& c : kCases) {
            EXPECT_EQ(form.pixel(c.at), own.pixel(c.source))
                << w << "x" << h << " " << c.seam << " at " << c.at.x() << "," << c.at.y();
        }
        // Inside the frame the video area's colour is left.
        EXPECT_EQ(form.pixel(w / 2, h / 2), kVideoAreaColour.rgb());
    }
}

}  // namespace
}  // namespace tarnwell::app
