#pragma once
// The help texts of tarnwell-cli, made from the table of commands: the program's --help, a
// command's --help, the version, and the report of a usage mistake or a file error.
//
// Threads: the main thread. Ownership: plain values.

#include <string>

#include "commands.h"

namespace tarnwell::cli {

std::string ProgramHelp();
std::string CommandHelp(const Command& command);
std::string VersionText();

// "Usage: tarnwell-cli NAME SYNOPSIS" for each form of the command, one a line.
std::string UsageLines(const Command& command);

// The paragraphs of `text` (separated by blank lines) folded to `width` columns after `indent`,
// each paragraph's lines after its first `hang` columns further in.
std::string Wrapped(const std::string& text, std::size_t indent, std::size_t width = 79,
                    std::size_t hang = 0);

// A usage mistake: "tarnwell-cli: PROBLEM" and a one-line hint on stderr (by default, where
// the help is); returns 2, the exit status of a usage mistake.
int UsageMistake(const std::string& problem, const std::string& hint = {});
// What is wrong with an argument a command does not take: "unknown option '--x'" or
// "unexpected argument 'x'".
std::string ArgumentProblem(const std::string& argument);

// A file that cannot be used: "tarnwell-cli: PATH: TEXT" on stderr (TEXT without its trailing
// line ends, the system's own message kept as it is).
void ReportFileError(const std::string& path, const std::string& text);

}  // namespace tarnwell::cli
