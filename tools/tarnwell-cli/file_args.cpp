/*
 * Sorts each argument into the command's own flags, --json or the single path. Anything else, a
 * second path included, prints the usage and returns false.
 */
#include "file_args.h"

#include <cstdio>
#include <cstring>

#include "help_text.h"

namespace tarnwell::cli {

bool ParseFileArgs(const Args& args, const char* usage, FileArgs& out,
                   std::initializer_list<const char*> extraFlags) {
    // The usage text itself tells which word the message about a missing path should use.
    const char* what = std::strstr(usage, " FOLDER") != nullptr ? "FOLDER" : "FILE";
    for (const std::string& a : args) {
        bool flag = false;
        for (const char* f : extraFlags) flag = flag || a == f;
        if (flag) {
            out.flags.insert(a);
        } else if (a == "--json") {
            out.json = true;
        } else if (out.path.empty() && !a.empty() && a[0] != '-') {
            out.path = a;
        } else {
            UsageMistake(ArgumentProblem(a), usage);
            return false;
        }
    }
    if (out.path.empty()) {
        UsageMistake(std::string("no ") + what + " given", usage);
        return false;
    }
    return true;
}

}  // namespace tarnwell::cli
