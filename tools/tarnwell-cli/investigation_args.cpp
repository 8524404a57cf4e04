/*
 * Sorts an argument list in one pass into the shared options, the options the calling command
 * names, and a single path. The first argument that fits nowhere ends the pass and brings up the
 * usage text; `out` may be partly filled by then.
 */
#include "investigation_args.h"

#include <cstdio>

namespace tarnwell::cli {

bool ParseInvestigationArgs(const Args& args, const char* usage, InvestigationArgs& out,
                            std::initializer_list<const char*> valued,
                            std::initializer_list<const char*> flags) {
    auto among = [](const std::string& a, std::initializer_list<const char*> names) {
        for (const char* n : names)
            if (a == n) return true;
        return false;
    };
    bool ok = true;
    for (std::size_t i = 0; ok && i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--json") {
            out.json = true;
        } else if (a == "--no-cache") {
            out.noCache = true;
        } else if (among(a, flags)) {
            out.flags.insert(a);
        } else if (a == "--password" || among(a, valued)) {
            if (i + 1 >= args.size()) {
                ok = false;
            } else if (a == "--password") {
                // The next argument is taken as it is, even with a leading dash: "--password
                // --json" sets the password to "--json".
                out.password = args[++i];
            } else {
                // A repeated option keeps its last value.
                out.values[a] = args[++i];
            }
        } else if (out.path.empty() && !a.empty() && a[0] != '-') {
            // Only the first plain argument is the path; a second one is an error.
            out.path = a;
        } else {
            ok = false;
        }
    }
    if (!ok || out.path.empty()) {
        std::fputs(usage, stderr);
        return false;
    }
    return true;
}

}  // namespace tarnwell::cli
