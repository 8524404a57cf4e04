#pragma once
// Fills the numbered places (%1 .. %9) of a message pattern, as QString::arg does, so that the
// engine's English patterns and their translations use the same places.
//
// Threads: any; no shared state. A place without an argument stays as it is; "%%" is not special.

#include <initializer_list>
#include <string>
#include <string_view>

namespace tarnwell::platform {

std::string FormatText(std::string_view pattern, std::initializer_list<std::string_view> args);

}  // namespace tarnwell::platform
