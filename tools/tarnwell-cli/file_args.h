#pragma once
// The argument shape most commands share: one FILE (or FOLDER), --json, and a few flags of the
// command's own.

#include <initializer_list>
#include <set>
#include <string>

#include "commands.h"

namespace tarnwell::cli {

struct FileArgs {
    std::string path;
    bool json = false;
    std::set<std::string> flags;  // those of `extraFlags` that were given
};

// False after naming the mistake and printing `usage` ("usage: tarnwell-cli NAME FILE ...") to
// stderr when an argument is unknown or the path is missing.
bool ParseFileArgs(const Args& args, const char* usage, FileArgs& out,
                   std::initializer_list<const char*> extraFlags = {});

}  // namespace tarnwell::cli
