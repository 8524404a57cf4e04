#pragma once
// Texts the custom controls show or announce, in English, marked for translation in the
// "controls" context: controls show QCoreApplication::translate("controls", text).
//
// Threads: read-only; any thread.

namespace tarnwell::controls {

inline constexpr const char* kTextContext = "controls";

extern const char* const kTextSearchPosition;  // the search slider's accessible name
extern const char* const kTextMinuteStart;     // "00 Min." (the time bar's labels in an hour)
extern const char* const kTextMinuteEnd;       // "59 Min."

}  // namespace tarnwell::controls
