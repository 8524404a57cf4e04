#pragma once
// The arguments the investigation commands share: FILE or FOLDER, --json, --password TEXT,
// --no-cache, and options of the command's own, each with a value.

#include <map>
#include <optional>
#include <set>
#include <string>

#include "commands.h"

namespace tarnwell::cli {

struct InvestigationArgs {
    std::string path;
    bool json = false;
    bool noCache = false;
    std::optional<std::string> password;
    std::map<std::string, std::string> values;  // of `valued`
    std::set<std::string> flags;                // of `flags`
};

// False after printing `usage` to stderr when an argument is unknown, a value or the path is
// missing.
bool ParseInvestigationArgs(const Args& args, const char* usage, InvestigationArgs& out,
                            std::initializer_list<const char*> valued = {},
                            std::initializer_list<const char*> flags = {});

}  // namespace tarnwell::cli
