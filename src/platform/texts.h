#pragma once
// The platform layer's messages, in one table, marked for translation in the "platform" context
// (the GUI shows QCoreApplication::translate("platform", text)).
//
// Threads: read-only; any thread.

#include <QtGlobal>

namespace tarnwell::platform {

// The file source's error text when the window it should report to is not valid.
inline constexpr const char* kInvalidWindowHandleText =
    QT_TRANSLATE_NOOP("platform", "Invalid Window Handle");

}  // namespace tarnwell::platform
