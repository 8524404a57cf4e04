/*
 * Maps the program's text numbers to English source texts and translates them on request. Each
 * entry carries the translation context its text is filed under, so texts owned by the "avi",
 * "ssf" and "app" tables are looked up there and the rest under "strings". StringText searches the
 * table and translates at the moment of the call, so its result follows the translators installed
 * at that time.
 */
#include "base/strings/string_table.h"

#include <QCoreApplication>

#include "base/texts.h"
#include "export/texts.h"
#include "ssf/texts.h"

namespace tarnwell::app {
namespace {

// lupdate reads the context of each text from the literal beside it.
constexpr const char* kCtx = "strings";

// The context must match the one the text is marked with, or the lookup finds no translation and
// the English text is shown. Entries may stand in any order, but a number should appear once,
// because the search stops at the first match. The table cannot be constexpr: kTextProgramTitle,
// for one, is only declared in its header and gets its value in another source file.
const NumberedString kStrings[] = {
    // Tool tips of the main form.
    {kStrMute, kCtx, QT_TRANSLATE_NOOP("strings", "Mute")},
    {kStrPlaySpeedControl, kCtx, QT_TRANSLATE_NOOP("strings", "Play Speed Control")},
    {kStrVolumeControl, kCtx, QT_TRANSLATE_NOOP("strings", "Volume Control")},
    {kStrSaveImage, kCtx, QT_TRANSLATE_NOOP("strings", "Save Image")},
    {kStrPrint, kCtx, QT_TRANSLATE_NOOP("strings", "Print")},
    {kStrZoom, kCtx, QT_TRANSLATE_NOOP("strings", "Digital Zoom")},
    {kStrConnect, kCtx, QT_TRANSLATE_NOOP("strings", "Open(Search)")},
    {kStrOption, kCtx, QT_TRANSLATE_NOOP("strings", "Option")},
    {kStrPower, kCtx, QT_TRANSLATE_NOOP("strings", "Exit")},
    {kStrPlay, kCtx, QT_TRANSLATE_NOOP("strings", "Play")},
    {kStrPause, kCtx, QT_TRANSLATE_NOOP("strings", "Pause")},
    {kStrBackPlay, kCtx, QT_TRANSLATE_NOOP("strings", "Reverse Play")},
    {kStrBackStep, kCtx, QT_TRANSLATE_NOOP("strings", "Step Backward")},
    {kStrForwStep, kCtx, QT_TRANSLATE_NOOP("strings", "Step Forward")},
    {kStrFastBackPlay, kCtx, QT_TRANSLATE_NOOP("strings", "Fast Reverse")},
    {kStrFastPlay, kCtx, QT_TRANSLATE_NOOP("strings", "Fast Forward")},
    {kStrGoStart, kCtx, QT_TRANSLATE_NOOP("strings", "Go to Start")},
    {kStrGoEnd, kCtx, QT_TRANSLATE_NOOP("strings", "Go to End")},
    {kStrWatermark, kCtx, QT_TRANSLATE_NOOP("strings", "Watermark Check")},
    {kStrAviConvert, kCtx, QT_TRANSLATE_NOOP("strings", "AVI Convert")},
    {kStrMode1, kCtx, QT_TRANSLATE_NOOP("strings", "1 Screen")},
    {kStrMode4, kCtx, QT_TRANSLATE_NOOP("strings", "4 Screens")},
    {kStrMode9, kCtx, QT_TRANSLATE_NOOP("strings", "9 Screens")},
    {kStrMode16, kCtx, QT_TRANSLATE_NOOP("strings", "16 Screens")},
    {kStrMode25, kCtx, QT_TRANSLATE_NOOP("strings", "25 Screens")},
    {kStrMinimize, kCtx, QT_TRANSLATE_NOOP("strings", "Minimize")},
    {kStrMaximize, kCtx, QT_TRANSLATE_NOOP("strings", "Maximize")},
    {kStrRefresh, kCtx, QT_TRANSLATE_NOOP("strings", "Refresh")},

    // Messages and names.
    {kStrDragInFullScreen, kCtx,
     QT_TRANSLATE_NOOP("strings", "Drag the file in full screen mode is not supported.")},
    {kStrAllDrive, kCtx, QT_TRANSLATE_NOOP("strings", "All Drive")},
    {kStrWatermarkOriginal, "avi", avi::kTextOriginal},
    {kStrWatermarkNotOriginal, "avi", avi::kTextNotOriginal},
    {kStrVerifyWatermark, "avi", avi::kVerifyCaption},
    {kStrFileHeaderCorrupted, kCtx, QT_TRANSLATE_NOOP("strings", "File header corrupted")},
    {kStrPasswordIncorrect, "ssf", ssf::kTextPasswordIncorrect},
    {kStrProgramTitle, "app", kTextProgramTitle},
    {kStrFile, kCtx, QT_TRANSLATE_NOOP("strings", "File")},
    // The snapshot's question before it saves a zoomed picture.
    {kStrSaveZoomedPicture, kCtx,
     QT_TRANSLATE_NOOP("strings", "Save only the zoomed part of the picture?")},
    {kStrCannotStartPage, kCtx, QT_TRANSLATE_NOOP("strings", "Could not start page (printing)")},
};

}  // namespace

// The span views the static array itself, so it stays valid for the whole run and the caller owns
// nothing.
std::span<const NumberedString> StringTable() {
    return kStrings;
}

QString StringText(int id) {
    for (const NumberedString& entry : kStrings) {
        // For example, kStrPasswordIncorrect is translated in "ssf" and kStrMute in "strings".
        // Without a matching translation, translate returns the English source, so an empty result
        // points to an unknown number rather than an untranslated text.
        if (entry.id == id) return QCoreApplication::translate(entry.context, entry.source);
    }
    return {};
}

}  // namespace tarnwell::app
