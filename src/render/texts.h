#pragma once
// The texts the video windows show, in English, marked for translation in the "render" context:
// the GUI shows QCoreApplication::translate("render", text).
//
// Threads: read-only; any thread.

namespace tarnwell::render {

extern const char* const kTextNoRecordedData;    // "[No Recorded Data]"
extern const char* const kTextStreamNotDecoded;  // "Video Stream has some problem. ..."

}  // namespace tarnwell::render
