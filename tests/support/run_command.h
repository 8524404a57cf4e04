#pragma once
// Runs a shell command as a user would, collecting its exit status, standard output and
// standard error (through a file in `dir`).

#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "support/temp_dir.h"

namespace tarnwell::test {

struct CommandResult {
    int status = -1;  // the exit status, or 128 + the signal that ended it
    std::string out;
    std::string err;
};

inline CommandResult RunShell(const std::string& command, const TempDir& dir) {
    const auto errPath = dir / "stderr.txt";
    CommandResult r;
    FILE* p = popen((command + " 2>" + errPath.string()).c_str(), "r");
    if (p == nullptr) return r;
    char buf[4096];
    std::size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
    const int status = pclose(p);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    r.err = ReadText(errPath);
    return r;
}

}  // namespace tarnwell::test
