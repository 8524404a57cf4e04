#pragma once
// The texts a playback site shows on its channel's window, marked for translation in the context
// "playback"; the site shows QCoreApplication::translate("playback", text).
//
// Constants; any thread.

namespace tarnwell::playback {

extern const char* const kTextFileOpenFailure;  // "File Open Failure"
extern const char* const kTextStreamCorrupted;  // "Stream is corrupted, or password is incorrect."
extern const char* const kTextPasswordWrong;    // "Password is incorrect"
extern const char* const kTextEndOfFile;        // "End of File"
extern const char* const kTextFirstOfFile;      // "First of File"
extern const char* const kTextNoRecordedData;   // "[No Recorded Data]"

}  // namespace tarnwell::playback
