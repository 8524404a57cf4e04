// tarnwell-cli: headless and batch work on backups. The commands are in command_table.cpp.

#include <cstdio>
#include <exception>
#include <string>

#include "commands.h"
#include "help_text.h"
#include "ssf/index/frame_index.h"

namespace {

using tarnwell::cli::Command;

bool IsHelp(const std::string& arg) {
    return arg == "--help" || arg == "-h";
}

}  // namespace

// Handles the options that need no command, finds the command, then takes out the global options
// and hands the rest to it. The command's return value becomes the exit status.
int main(int argc, char** argv) {
    using namespace tarnwell::cli;
    if (argc < 2) return UsageMistake("no command given");
    const std::string name = argv[1];
    if (IsHelp(name)) {
        std::fputs(ProgramHelp().c_str(), stdout);
        return 0;
    }
    if (name == "--version") {
        std::fputs(VersionText().c_str(), stdout);
        return 0;
    }
    const Command* command = FindCommand(name);
    if (command == nullptr) {
        // The empty name is tested before name[0] is looked at. A name with a dash is reported as
        // an unknown option.
        return UsageMistake(name.empty() || name[0] != '-' ? "unknown command '" + name + "'"
                                                           : ArgumentProblem(name));
    }
    // Backups are often evidence: a read from the command line changes nothing beside them
    // unless asked to.
    Args args;
    bool writeIndex = false;
    // --help and --version win at any position, even as the value of another option, and the
    // command is then not run.
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        if (IsHelp(arg)) {
            std::fputs(CommandHelp(*command).c_str(), stdout);
            return 0;
        }
        if (arg == "--version") {
            std::fputs(VersionText().c_str(), stdout);
            return 0;
        }
        if (arg == "--write-index") {
            writeIndex = true;
        } else {
            args.push_back(arg);
        }
    }
    // The setting holds for the whole process, so it must be made before the command opens a file.
    tarnwell::ssf::FrameIndex::SetProcessCompanionWrites(writeIndex);
    // Exceptions a command lets through end as a message and status 1, not as an abort.
    try {
        return command->run(args);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tarnwell-cli: %s\n", e.what());
        return 1;
    }
}
