#pragma once
// Every message the export shows or reports, in English, in one table. Each is marked for
// translation in the "avi" context: the GUI shows QCoreApplication::translate("avi", text), and
// fills the places of a pattern (%1, %2) after translating it; the engine fills them with
// platform::FormatText.
//
// Threads: read-only; any thread.

namespace tarnwell::exporting {

// What the export reports when it ends.
extern const char* const kTextConvertComplete;  // "Convert Complete!"
extern const char* const kTextConvertCanceled;  // "AVI conversion was canceled."
extern const char* const kTextExportCanceled;   // "The export was canceled."
extern const char* const kTextWaterMarking;     // "Water Marking..."
// Progress and completion of an export in several files: %1 a number.
extern const char* const kTextPart;               // "file %1"
extern const char* const kTextSplitIntoFiles;     // "the export was split into %1 files, ..."
extern const char* const kTextFileReadingError;   // "File Reading Error 2"
extern const char* const kTextNoKeyFrameInRange;  // "no key frame inside the range"
extern const char* const kTextCannotDecode;       // "the video stream cannot be decoded"
extern const char* const kTextCannotEncode;       // "the video encoder cannot be set up"
extern const char* const kTextNoPictureExported;  // "no picture could be exported"
// A read error inside the range: %1 the picture's clock at the last frame written.
extern const char* const kTextCannotReadPast;

// The lossless export: %1 a codec name; the password texts of the player's password dialog.
extern const char* const kTextCannotCopyVideo;   // "%1 video cannot be copied into Matroska"
extern const char* const kTextNoStreamHeaders;   // "the first key frame carries no stream ..."
extern const char* const kTextPasswordRequired;  // "This file requires a password."
// The target is one of the recordings read: %1 its path.
extern const char* const kTextWouldOverwrite;  // "the export would write over %1"
// The range goes on past the files that could be read: %1 the reason.
extern const char* const kTextSpanCut;

// The AVI writer's failures: %1 a path, %2 the system's reason.
extern const char* const kTextCannotCreate;  // "cannot create %1: %2"
extern const char* const kTextCannotWrite;   // "cannot write %1: %2"
extern const char* const kTextCannotRead;    // "cannot read %1"
// %1 the name asked for, %2 the temporary name the data stays under.
extern const char* const
    kTextCannotRename;  // "cannot rename the finished file to %1; it was left as %2"

// The watermark check.
extern const char* const kTextOriginal;     // "This file is original AVI File"
extern const char* const kTextNotOriginal;  // "This file is not original AVI File"
extern const char* const kVerifyCaption;    // "Verify Watermark"

}  // namespace tarnwell::exporting
