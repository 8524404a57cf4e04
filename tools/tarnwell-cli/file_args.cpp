/*
 * Sorts a command's arguments into one path, --json and the flags its caller allows, in whatever
 * order they come.
 */
#include "file_args.h"

#include <cstdio>

namespace tarnwell::cli {

bool ParseFileArgs(const Args& args, const char* usage, FileArgs& out,
                   std::initializer_list<const char*> extraFlags) {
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
            // Clearing the path makes an unknown argument or a second path end in the same usage
            // message as a missing one.
            out.path.clear();
            break;
        }
    }
    if (out.path.empty()) {
        std::fputs(usage, stderr);
        return false;
    }
    return true;
}

}  // namespace tarnwell::cli
