#pragma once
// The debug line writer: every diagnostic line of the engine goes through here, prefixed with
// the local time and the thread id, to the Qt logging category "tarnwell.debug" (stderr unless a
// message handler is installed). On in debug builds; off in release builds unless
// QT_LOGGING_RULES="tarnwell.debug.debug=true" turns it on.
//
// Threads: any; lines from different threads never interleave (one process-wide lock).

#include <QLoggingCategory>
#include <cstdint>
#include <string>
#include <string_view>

namespace tarnwell::platform {

Q_DECLARE_LOGGING_CATEGORY(lcTarnwellDebug)

// printf-style message; the line is "<prefix> : <message>". A trailing line end of the message
// is dropped because the logging sink ends every line itself.
void DebugLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

// "[QvDBG] HH:MM:SS:mmmm [TTTTTTTT] : message", the line DebugLog writes.
std::string FormatDebugLine(int hour, int minute, int second, int millisecond,
                            std::uint32_t threadId, std::string_view message);

}  // namespace tarnwell::platform
