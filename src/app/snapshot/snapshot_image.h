#pragma once
// The pictures a snapshot and a print are made of: the channel's picture as RGB (the zoomed part
// when asked), doubled in height for the field-sized formats, and the 60-pixel information band
// below it.
//
// Threads: pure functions; QImage and QFont work on any thread, but fonts are meant for the GUI.

#include <QFont>
#include <QImage>
#include <QStringList>

#include "app/snapshot/channel_picture.h"

namespace tarnwell::app {

inline constexpr int kInformationBand_px = 60;

// Pictures recorded one field high: 704, 720, 944 or 960 wide with 240 or 288 lines; 1280 x 352;
// 1920 x 528 or 540. They are saved and printed at double height.
bool IsHalfHeight(int width, int height);

// The picture through the colour converter, as 24-bit RGB (top-down), the zoomed part only when
// `zoomedPart` and the picture is zoomed; a half-height picture is enlarged to double height with
// the bilinear up-scaler. Null for an empty picture.
QImage ChannelImage(const ChannelPicture& picture, bool zoomedPart);

// The band's three lines: the saved file's name, the channel's label and title, the window's date
// and time.
QStringList InformationLines(const QString& fileName, const ChannelPicture& picture);
// The band alone: `width` x 60 pixels, the lines in `font` on white.
QImage InformationBand(int width, const QStringList& lines, const QFont& font);
// The picture with the band below it.
QImage WithInformationBand(const QImage& image, const QStringList& lines, const QFont& font);

}  // namespace tarnwell::app
