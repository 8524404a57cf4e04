#pragma once
// The subcommands of tarnwell-cli. Each takes its own arguments (after the command name) and
// returns the process exit status: 0 success, 1 a failure reported on stderr, 2 a usage error.
//
// The table of commands (Commands()) is the one source of the program's --help, each command's
// --help and the manual page: a new command is one entry there.
//
// Threads: the main thread only. Ownership: the table is static and never changes.

#include <span>
#include <string>
#include <vector>

namespace tarnwell::cli {

using Args = std::vector<std::string>;

int InfoCommand(const Args& args);
int FramesCommand(const Args& args);
int IndexCommand(const Args& args);
int ExportCommand(const Args& args);
int VerifyCommand(const Args& args);
int SearchCommand(const Args& args);
int RangeCommand(const Args& args);
int RdxCommand(const Args& args);
int DecodeCommand(const Args& args);
int AudioCommand(const Args& args);
// The investigation commands.
int ActivityCommand(const Args& args);
int PosCommand(const Args& args);
int MotionCommand(const Args& args);
int IndexBuildCommand(const Args& args);  // index FOLDER --build
int SheetCommand(const Args& args);

// An option or argument of a command, as its help and the manual list it.
struct OptionHelp {
    const char* name;  // "--start HH:MM:SS", "FILE"
    const char* text;  // one sentence or a few
};

struct Command {
    const char* name;
    // The arguments after the name, one form per line.
    const char* synopsis;
    // What it does, in one line (the program's --help).
    const char* summary;
    // More, for the command's --help and the manual: paragraphs separated by blank lines.
    const char* description;
    std::vector<OptionHelp> options;
    int (*run)(const Args& args);
};

// Every command, in the order the help lists them.
std::span<const Command> Commands();
const Command* FindCommand(const std::string& name);

// The options every command takes, handled before the command runs.
std::span<const OptionHelp> GlobalOptions();

}  // namespace tarnwell::cli
