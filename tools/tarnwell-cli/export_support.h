#pragma once
// What the export commands share: times of day on the command line, the progress bar, and
// Ctrl-C as a cancel.

#include <atomic>
#include <cstdint>
#include <string>

#include "export/export_worker.h"

namespace tarnwell::cli {

// The exit status of an export that kept a file which ends before the range does.
constexpr int kExitPartial = 3;
// The exit status of a cancelled export.
constexpr int kExitCancelled = 130;

// "HH:MM:SS" as seconds since midnight.
bool ParseTimeOfDay(const std::string& text, std::uint32_t& seconds);

// Draws the progress bar on stderr, over itself.
void DrawBar(const avi::ExportProgress& p);

// Makes SIGINT and SIGTERM set the returned flag.
std::atomic<bool>& InterruptFlag();

}  // namespace tarnwell::cli
