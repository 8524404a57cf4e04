#pragma once
// ViewerResources: what every video window, snapshot and print shares, built once at start-up —
// the channel logo and the print header, footer and separator pictures, four cursors, the four
// caption fonts and the five image-information texts.
//
// The logo, header and footer may be replaced by the user with "PloverLogo.bmp",
// "PloverHeader.bmp" and "PloverFooter.bmp" in the directory that was current when the program
// started (names in any case). A logo is used only when it is a 24-bit 320 x 240 bitmap, a
// header or footer only when it is 640 pixels wide; a file that breaks its rule is reported once
// and the built-in picture is used. A missing file is no fault.
//
// Fonts are sized by their cell height (ascent + descent), which is what the caption heights
// count, not by their em: "FontSize" + 1 and + 3 for the captions, 15 and 16 for the others.
//
// Threads: built on the GUI thread; afterwards read-only and shared by the video windows' threads
// (the pictures' pixels; fonts and cursors are for the GUI thread). Ownership: the application
// owns the one instance from start-up to exit.

#include <QCursor>
#include <QFont>
#include <QString>
#include <array>
#include <functional>
#include <memory>

#include "media/image/bitmap_picture.h"

namespace tarnwell::app {

class Prompter;

struct ViewerResources {
    static constexpr std::array<int, 4> kCursorIds = {1035, 1036, 1445, 104};

    std::unique_ptr<media::BitmapPicture> channelLogo;
    std::unique_ptr<media::BitmapPicture> printHeader;
    std::unique_ptr<media::BitmapPicture> printFooter;
    std::unique_ptr<media::BitmapPicture> printSeparator;
    bool logoFromFile = false;
    bool headerFromFile = false;
    bool footerFromFile = false;

    std::array<QCursor, 4> cursors;  // in the order of kCursorIds

    QFont captionFont;       // "Tahoma", cell height FontSize + 1, bold
    QFont largeCaptionFont;  // "Tahoma", cell height FontSize + 3, bold
    QFont informationFont;   // "Times New Roman", cell height 15, normal
    QFont heavyFont;         // "Arial", cell height 16, extra bold

    QString imageInformation;
    QString saveDate;
    QString saveTime;
    QString cameraNumber;
    QString cameraTitle;
};

struct ResourceSources {
    QString startDirectory;
    int fontSize = 11;
    // A built-in picture by resource number; the default loads the compiled-in bitmaps.
    std::function<std::unique_ptr<media::BitmapPicture>(int id)> builtIn;
    // A cursor by resource number (ViewerResources::kCursorIds); the default is the arrow.
    std::function<QCursor(int id)> cursor;
};

// Builds the shared resources; messages go through `prompter` (one per file that breaks its
// rule, after the bitmap's own message when the file could not be read as a bitmap). Null when
// a built-in picture cannot be had: the program cannot start ("Image loading failure").
std::unique_ptr<ViewerResources> BuildViewerResources(const ResourceSources& sources,
                                                      Prompter& prompter);

// The entry of `directory` named `name` without regard to case (the exact spelling first), or
// empty when there is none that is a file.
QString FindFileIgnoringCase(const QString& directory, const QString& name);

// A font of the first installed family of `families` whose cell height is at most
// `cellHeight_px`, as large as that allows.
QFont FontForCellHeight(const QStringList& families, int cellHeight_px, int weight);

}  // namespace tarnwell::app
