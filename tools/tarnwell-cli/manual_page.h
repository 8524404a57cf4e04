#pragma once
// The manual page tarnwell-cli(1) in roff, made from the table of commands and the texts only
// the manual has (exit statuses, files, examples).
//
// Threads: any. Ownership: a plain value.

#include <string>

namespace tarnwell::cli {

std::string ManualPage();

}  // namespace tarnwell::cli
