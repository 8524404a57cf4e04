/*
 * Defines the site texts as plain English literals: QT_TRANSLATE_NOOP only marks them for
 * extraction, and the lookup happens at display time with the literal as key, so rewording one
 * needs its translations updated too.
 */
#include "playback/texts.h"

#include <QtGlobal>

namespace tarnwell::playback {

const char* const kTextFileOpenFailure = QT_TRANSLATE_NOOP("playback", "File Open Failure");
const char* const kTextStreamCorrupted =
    QT_TRANSLATE_NOOP("playback", "Stream is corrupted, or password is incorrect.");
const char* const kTextPasswordWrong = QT_TRANSLATE_NOOP("playback", "Password is incorrect");
const char* const kTextEndOfFile = QT_TRANSLATE_NOOP("playback", "End of File");
const char* const kTextFirstOfFile = QT_TRANSLATE_NOOP("playback", "First of File");
const char* const kTextNoRecordedData = QT_TRANSLATE_NOOP("playback", "[No Recorded Data]");

}  // namespace tarnwell::playback
