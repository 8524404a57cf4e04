/*
 * Turns a printf-style call into one finished log line: the message is expanded first, then the
 * clock and kernel thread id are read, and the prefixed line goes to the Qt category under a lock.
 */
#include "platform/debug_log.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <vector>

namespace tarnwell::platform {

#ifdef NDEBUG
// A release build writes no debug lines (one per audio packet would flood the terminal) unless
// asked: QT_LOGGING_RULES="tarnwell.debug.debug=true".
Q_LOGGING_CATEGORY(lcTarnwellDebug, "tarnwell.debug", QtInfoMsg)
#else
Q_LOGGING_CATEGORY(lcTarnwellDebug, "tarnwell.debug")
#endif

namespace {

std::mutex g_debugLineLock;

std::string FormatV(const char* format, va_list args) {
    va_list copy;
    // The measuring pass uses up a va_list, so it runs on a copy and leaves args intact for the
    // second pass.
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    // A format error (negative) and an empty result both give an empty string; DebugLog then still
    // writes the prefix.
    if (n <= 0) return {};
    std::vector<char> text(static_cast<std::size_t>(n) + 1);
    std::vsnprintf(text.data(), text.size(), format, args);
    return std::string(text.data(), static_cast<std::size_t>(n));
}

}  // namespace

std::string FormatDebugLine(int hour, int minute, int second, int millisecond,
                            std::uint32_t threadId, std::string_view message) {
    char prefix[64];
    // Milliseconds are padded to four digits and the id to eight: 7 and 0x1A2B print as 0007 and
    // 00001A2B.
    std::snprintf(prefix, sizeof prefix, "[QvDBG] %02d:%02d:%02d:%04d [%8.8X]", hour, minute,
                  second, millisecond, static_cast<unsigned>(threadId));
    std::string line(prefix);
    line += " : ";
    line += message;
    return line;
}

void DebugLog(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string message = FormatV(format, args);
    va_end(args);
    if (!message.empty() && message.back() == '\n') message.pop_back();

    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    // Taken from the same clock reading as the seconds, so both belong to one instant.
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() %
        1000;
    std::tm local{};
    localtime_r(&seconds, &local);
    const auto tid = static_cast<std::uint32_t>(::syscall(SYS_gettid));
    const std::string line = FormatDebugLine(local.tm_hour, local.tm_min, local.tm_sec,
                                             static_cast<int>(ms), tid, message);

    // Taken only after formatting, so threads wait for each other just during the write.
    std::lock_guard lock(g_debugLineLock);
    qCDebug(lcTarnwellDebug).noquote() << line.c_str();
}

}  // namespace tarnwell::platform
