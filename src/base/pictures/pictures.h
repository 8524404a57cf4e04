#pragma once
// Loads the application's pictures (picture_catalog.h) from the resources compiled into the
// program: the plain file for ordinary screens, the "@2x" file where the device pixel ratio is
// above 1, with the pixmap's ratio set so that it keeps its logical size.
//
// GUI thread only (QPixmap, QCursor and QIcon belong to it); a QGuiApplication must exist.

#include <QCursor>
#include <QIcon>
#include <QPixmap>
#include <QString>
#include <string_view>

#include "base/pictures/picture_catalog.h"

namespace tarnwell::app {

// ":/pictures/<file>" of one picture in one state at scale 1 or 2.
QString PictureResourcePath(const PictureSpec& spec, PictureState state, int scale);

// A null pixmap when the name is unknown or the picture has no such state.
QPixmap LoadPicture(std::string_view name, PictureState state = PictureState::kNormal,
                    qreal devicePixelRatio = 1.0);
QPixmap LoadPictureById(int id, PictureState state = PictureState::kNormal,
                        qreal devicePixelRatio = 1.0);

// A button's or slider's states as one icon: normal, active (hover), selected (pressed) and
// disabled modes, each at both scales.
QIcon LoadStateIcon(std::string_view name);

// One of the four cursors (kCursorZoomIn ...), with its hot spot; the arrow for another number.
QCursor LoadCursor(int id, qreal devicePixelRatio = 1.0);

// The application's icon at every size it is drawn in.
QIcon ApplicationIcon();

}  // namespace tarnwell::app
