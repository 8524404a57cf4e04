/*
 * Defines the shell's English messages as plain constant strings. QT_TRANSLATE_NOOP only marks a
 * literal for extraction and yields it unchanged, so translation happens where a text is shown,
 * with the English text as the lookup key. The header must be included here: its extern
 * declarations give these constants external linkage, which namespace-scope constants otherwise
 * lack.
 */
#include "base/texts.h"

#include <QtGlobal>

namespace tarnwell::app {

const char* const kTextProgramTitle = QT_TRANSLATE_NOOP("app", "Tarnwell");

const char* const kTextImageLoadingFailure = QT_TRANSLATE_NOOP("app", "Image loading failure");
// States the limits that MeetsRule in viewer_resources.cpp checks for the logo; change the two
// together. The same holds for the 640 width in the next text.
const char* const kTextChannelLogoRule =
    QT_TRANSLATE_NOOP("app", "Channel Logo should be 24 bit and 320 * 240 image.");
const char* const kTextPrintLogoRule =
    QT_TRANSLATE_NOOP("app", "Print Logo should be 640 width image.");

// The %1 has to survive translation in this text and the two after it, or the path has no place to
// go.
const char* const kTextSettingsUnreadable = QT_TRANSLATE_NOOP(
    "app",
    "The settings file %1 cannot be read. Tarnwell runs on its default settings, and "
    "changes are kept only until it ends.");
const char* const kTextSettingsMalformed = QT_TRANSLATE_NOOP(
    "app",
    "The settings file %1 is damaged and is left as it is. Tarnwell runs on its default "
    "settings, and changes are kept only until it ends.");
const char* const kTextSettingsUnwritable = QT_TRANSLATE_NOOP(
    "app", "The settings file %1 cannot be written. Changes are kept only until Tarnwell ends.");

// A font name rather than a message: a translation replaces it with another face, and
// BuildViewerResources adds its substitute face only while the name is still this one.
const char* const kTextInformationFontFace = QT_TRANSLATE_NOOP("app", "Times New Roman");

const char* const kTextImageInformation = QT_TRANSLATE_NOOP("app", "[ Image Information  ]");
// The spaces around the colon are part of the lookup key, so altering them here detaches the
// existing translations.
const char* const kTextSaveDate = QT_TRANSLATE_NOOP("app", "Save Date  :  ");
const char* const kTextSaveTime = QT_TRANSLATE_NOOP("app", "Save Time  :  ");
const char* const kTextCameraNumber = QT_TRANSLATE_NOOP("app", "Camera Number :  ");
const char* const kTextCameraTitle = QT_TRANSLATE_NOOP("app", "Camera Title :  ");

const char* const kTextCommandLineDescription =
    QT_TRANSLATE_NOOP("app", "Plays the backups of CCTV video recorders (.ssf files).");
const char* const kTextArgumentHelp = QT_TRANSLATE_NOOP(
    "app",
    "A backup file (.ssf) to play in single-channel mode, or a folder to search for "
    "backups.");
const char* const kTextNoSuchPath = QT_TRANSLATE_NOOP("app", "%1: no such file or folder");
const char* const kTextNotBackupFile = QT_TRANSLATE_NOOP("app", "%1: not a backup file (*.ssf)");
const char* const kTextTooManyPaths = QT_TRANSLATE_NOOP("app", "give one file or folder");
const char* const kTextUnknownOption = QT_TRANSLATE_NOOP("app", "unknown option '%1'");
const char* const kTextNoDisplay = QT_TRANSLATE_NOOP(
    "app",
    "no display to open: neither DISPLAY nor WAYLAND_DISPLAY is set (tarnwell-cli works "
    "without one)");
const char* const kTextTryHelp = QT_TRANSLATE_NOOP("app", "Try '%1 --help' for more information.");

const char* const kTextOpenFileRequested = QT_TRANSLATE_NOOP("app", "Single-channel file: %1");
const char* const kTextSearchFolderRequested = QT_TRANSLATE_NOOP("app", "Folder to search: %1");
const char* const kTextReady = QT_TRANSLATE_NOOP("app", "Ready");

}  // namespace tarnwell::app
