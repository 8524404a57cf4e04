#pragma once
// The subcommands of tarnwell-cli. Each takes its own arguments (after the command name) and
// returns the process exit status: 0 success, 1 a failure reported on stderr, 2 a usage error.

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

struct Command {
    const char* name;
    const char* usage;
    int (*run)(const Args& args);
};

}  // namespace tarnwell::cli
