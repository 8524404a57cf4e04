#pragma once
// Runs the command-line programs under test (tarnwell-cli, ssfgen) and the ffmpeg command as a
// user would. A test target passes the paths of the programs it runs as compile definitions
// (CLI_PATH, SSFGEN_PATH); each call names the program it runs, so nothing here depends on them.
//
// Threads: any test thread. Ownership: the files a call writes lie in the given TempDir, which
// removes them.

#include <gtest/gtest.h>

#include <string>

#include "support/run_command.h"
#include "support/temp_dir.h"

namespace tarnwell::test {

// `text` as one shell word.
inline std::string ShellQuoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// Runs `program` with `arguments`, which are shell text (quote what needs it).
inline CommandResult RunTool(const std::string& program, const std::string& arguments,
                             const TempDir& dir) {
    return RunShell(ShellQuoted(program) + " " + arguments, dir);
}

// Writes `dir/name` with `ssfgen file NAME OPTIONS` and returns its path; a generator failure
// fails the test.
inline std::string SsfgenFile(const std::string& ssfgen, const TempDir& dir,
                              const std::string& name, const std::string& options) {
    const std::string path = (dir / name).string();
    const CommandResult r = RunTool(ssfgen, "file " + ShellQuoted(path) + " " + options, dir);
    EXPECT_EQ(r.status, 0) << r.err;
    return path;
}

// Decodes every stream of `path` with the ffmpeg command, keeping nothing: a file that plays
// cleanly exits with 0 and leaves standard error empty.
inline CommandResult FfmpegDecodeAll(const std::string& path, const TempDir& dir) {
    return RunShell("ffmpeg -v error -i " + ShellQuoted(path) + " -f null -", dir);
}

}  // namespace tarnwell::test
