/*
 * Defines the message table declared in the header. QT_TRANSLATE_NOOP leaves each literal as it is
 * and only marks it for Qt's translation tools, so the pointers hold plain English at run time.
 * The header has to be included here: a const pointer at namespace scope has internal linkage
 * unless an extern declaration comes first.
 */
#include "export/texts.h"

#include <QtGlobal>

namespace tarnwell::exporting {

// The English text is also the key a translation is looked up by, so changing even its punctuation
// loses the translation until the catalogues follow.
const char* const kTextConvertComplete = QT_TRANSLATE_NOOP("avi", "Convert Complete!");
const char* const kTextConvertCanceled = QT_TRANSLATE_NOOP("avi", "AVI conversion was canceled.");
const char* const kTextExportCanceled = QT_TRANSLATE_NOOP("avi", "The export was canceled.");
const char* const kTextWaterMarking = QT_TRANSLATE_NOOP("avi", "Water Marking...");
const char* const kTextPart = QT_TRANSLATE_NOOP("avi", "file %1");
const char* const kTextSplitIntoFiles =
    QT_TRANSLATE_NOOP("avi", "the export was split into %1 files, each within the AVI size limit:");
const char* const kTextFileReadingError = QT_TRANSLATE_NOOP("avi", "File Reading Error 2");
const char* const kTextNoKeyFrameInRange =
    QT_TRANSLATE_NOOP("avi", "no key frame inside the range");
const char* const kTextCannotDecode =
    QT_TRANSLATE_NOOP("avi", "the video stream cannot be decoded");
const char* const kTextCannotEncode =
    QT_TRANSLATE_NOOP("avi", "the video encoder cannot be set up");
const char* const kTextNoPictureExported = QT_TRANSLATE_NOOP("avi", "no picture could be exported");
// Tells the user that a partial file remains, so it suits only a path that keeps what was written.
const char* const kTextCannotReadPast = QT_TRANSLATE_NOOP(
    "avi", "the recording cannot be read past %1; the file holds the export up to there");

const char* const kTextCannotCopyVideo =
    QT_TRANSLATE_NOOP("avi", "%1 video cannot be copied into Matroska");
const char* const kTextNoStreamHeaders =
    QT_TRANSLATE_NOOP("avi", "the first key frame carries no stream headers");
const char* const kTextPasswordRequired =
    QT_TRANSLATE_NOOP("avi", "This file requires a password.");
const char* const kTextWouldOverwrite = QT_TRANSLATE_NOOP("avi", "the export would write over %1");
const char* const kTextSpanCut = QT_TRANSLATE_NOOP(
    "avi",
    "the range goes on past the last file that could be added (%1); the file holds the "
    "export up to there");

// The numbers, not the positions, tie the places to their values, so a translation may reorder
// them but must keep both.
const char* const kTextCannotCreate = QT_TRANSLATE_NOOP("avi", "cannot create %1: %2");
const char* const kTextCannotWrite = QT_TRANSLATE_NOOP("avi", "cannot write %1: %2");
const char* const kTextCannotRead = QT_TRANSLATE_NOOP("avi", "cannot read %1");
// Both places take a file name, so swapped arguments would still read well and mislead.
const char* const kTextCannotRename =
    QT_TRANSLATE_NOOP("avi", "cannot rename the finished file to %1; it was left as %2");

const char* const kTextOriginal = QT_TRANSLATE_NOOP("avi", "This file is original AVI File");
const char* const kTextNotOriginal = QT_TRANSLATE_NOOP("avi", "This file is not original AVI File");
const char* const kVerifyCaption = QT_TRANSLATE_NOOP("avi", "Verify Watermark");

}  // namespace tarnwell::exporting
