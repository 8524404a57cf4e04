#pragma once
// What the files of ChannelSite share inside the playback library: its timings and limits, the
// translation of its texts and a steady clock. Threads: read-only constants and pure functions.

#include <QCoreApplication>
#include <QString>
#include <chrono>
#include <cstdint>

namespace tarnwell::playback::site_detail {

inline constexpr int kFlowTimer_ms = 1000;
inline constexpr int kFlowTimerMin_ms = 100;  // with small buffer marks
inline constexpr int kEndTimer_ms = 500;
// How soon a channel asks again whether another channel's password dialog has closed.
inline constexpr int kPasswordRetry_ms = 50;
// A step resumes the source when this many frames or fewer are left.
inline constexpr int kStepResumeFrames = 5;
// The buffer marks never stop the source while it holds this many frames or fewer.
inline constexpr int kFramesBelowMarks = 2;
inline constexpr int kPosBufferBytes = 1024;
inline constexpr int kPosTextLimit = 257;
inline constexpr int kPosWaitStep_ms = 15;
inline constexpr int kPosWaitSteps = 200;
inline constexpr std::uint32_t kClockSetMargin_ms = 200;
// A picture is drawn this early (the window's pacing).
inline constexpr std::int64_t kDueEarly_ms = 9;
// The source reads this many records per tick at normal speed; faster speeds read more.
inline constexpr int kUnitsPerTickAtNormal = 3;

inline QString Tr(const char* text) {
    return QCoreApplication::translate("playback", text);
}

inline std::int64_t SteadyNow_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace tarnwell::playback::site_detail
