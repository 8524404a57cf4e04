#pragma once
// The desktop entry and MIME type files of res/desktop, compiled in (desktop_templates.cpp is
// generated from them). The entry's "{EXEC}" is replaced by the program's path.
//
// Threads: read-only; any thread.

namespace tarnwell::app {

extern const char* const kDesktopEntryTemplate;
extern const char* const kMimePackageText;

}  // namespace tarnwell::app
