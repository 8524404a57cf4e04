#pragma once
// Every message the application shell shows, in English, in one table. Each is marked for
// translation in the "app" context: the GUI shows QCoreApplication::translate("app", text) and
// fills the places (%1) after translating.
//
// Threads: read-only; any thread.

namespace tarnwell::app {

// The window title and the caption of the shell's message boxes.
extern const char* const kTextProgramTitle;  // "Tarnwell"

// Start-up.
extern const char* const kTextImageLoadingFailure;  // "Image loading failure"
extern const char* const
    kTextChannelLogoRule;  // "Channel Logo should be 24 bit and 320 * 240 image."
extern const char* const kTextPrintLogoRule;  // "Print Logo should be 640 width image."

// The settings file; %1 is its path.
extern const char* const kTextSettingsUnreadable;
extern const char* const kTextSettingsMalformed;
extern const char* const kTextSettingsUnwritable;

// The face of the image-information font (a face the language's text can be written in).
extern const char* const kTextInformationFontFace;  // "Times New Roman"

// The caption texts of a snapshot's image information.
extern const char* const kTextImageInformation;  // "[ Image Information  ]"
extern const char* const kTextSaveDate;          // "Save Date  :  "
extern const char* const kTextSaveTime;          // "Save Time  :  "
extern const char* const kTextCameraNumber;      // "Camera Number :  "
extern const char* const kTextCameraTitle;       // "Camera Title :  "

// The command line.
extern const char* const kTextCommandLineDescription;
extern const char* const kTextArgumentHelp;   // the positional argument's help
extern const char* const kTextNoSuchPath;     // "%1: no such file or folder"
extern const char* const kTextNotBackupFile;  // "%1: not a backup file (*.ssf)"
extern const char* const kTextTooManyPaths;   // "give one file or folder"
extern const char* const kTextUnknownOption;  // "unknown option '%1'"
extern const char* const kTextNoDisplay;      // no DISPLAY, WAYLAND_DISPLAY or platform
extern const char* const kTextTryHelp;        // "Try '%1 --help' for more information."

// The window shown until the main form exists.
extern const char* const kTextOpenFileRequested;      // "Single-channel file: %1"
extern const char* const kTextSearchFolderRequested;  // "Folder to search: %1"
extern const char* const kTextReady;                  // "Ready"

}  // namespace tarnwell::app
