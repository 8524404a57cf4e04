/*
 * Turns the command table into the texts the program prints, and writes mistakes to stderr. Help
 * prose goes through Wrapped, which folds it; OptionLines builds the two-column option rows on top
 * of it, and ProgramHelp and CommandHelp join the pieces in printing order. The pieces bring their
 * own line ends, so they are joined without separators and one extra newline makes a blank line.
 */
#include "help_text.h"

#include <cctype>
#include <cstdio>
#include <sstream>

#ifndef TARNWELL_VERSION
#error "TARNWELL_VERSION must be defined by the build"
#endif

namespace tarnwell::cli {
namespace {

constexpr std::size_t kOptionColumn = 24;

// A name of up to 20 characters shares its line with the text: two spaces, the name and a gap of
// at least two make 24. A longer name pushes the text to the next line. The text needs at least
// one word, because substr cuts 24 columns of indent off the folded result.
std::string OptionLines(const OptionHelp& option) {
    std::string line(2, ' ');
    line.append(option.name);
    if (line.size() + 2 > kOptionColumn) {
        return line + "\n" + Wrapped(option.text, kOptionColumn);
    }
    line.resize(kOptionColumn, ' ');
    return line + Wrapped(option.text, kOptionColumn).substr(kOptionColumn);
}

}  // namespace

std::string Wrapped(const std::string& text, std::size_t indent, std::size_t width,
                    std::size_t hang) {
    std::string out;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find("\n\n", start);
        if (end == std::string::npos) end = text.size();
        // Reading word by word turns single line ends and runs of spaces into one space.
        std::istringstream words(text.substr(start, end - start));
        std::string word, line;
        if (!out.empty()) out += "\n";
        std::size_t margin = indent;
        while (words >> word) {
            // The margin counts toward the width: at margin 2 with 70 characters on the line, a
            // word of 6 gives 79 and stays, one of 7 moves on. A word wider than the line is not
            // split.
            if (!line.empty() && margin + line.size() + 1 + word.size() > width) {
                out += std::string(margin, ' ') + line + "\n";
                line.clear();
                margin = indent + hang;
            }
            if (!line.empty()) line.push_back(' ');
            line.append(word);
        }
        if (!line.empty()) out += std::string(margin, ' ') + line + "\n";
        // After the last paragraph this lands beyond text.size() and ends the loop.
        start = end + 2;
    }
    return out;
}

std::string UsageLines(const Command& command) {
    std::string out;
    std::istringstream forms(command.synopsis);
    std::string form;
    bool first = true;
    while (std::getline(forms, form)) {
        out += first ? "Usage: " : "       ";
        out += "tarnwell-cli " + std::string(command.name) + " " + form + "\n";
        first = false;
    }
    return out;
}

std::string ProgramHelp() {
    std::string out =
        "Usage: tarnwell-cli COMMAND [ARGUMENTS...] [--write-index]\n"
        "       tarnwell-cli [COMMAND] --help | --version\n"
        "Headless and batch work on the backups of CCTV video recorders (.ssf files).\n"
        "\nCommands:\n";
    for (const Command& c : Commands()) {
        std::istringstream forms(c.synopsis);
        std::string form;
        while (std::getline(forms, form)) {
            // The hang of 4 puts folded lines at column 6, level with the summary below.
            out += Wrapped(std::string(c.name) + " " + form, 2, 79, 4);
        }
        out += Wrapped(c.summary, 6);
    }
    out += "\nOptions of every command:\n";
    for (const OptionHelp& o : GlobalOptions()) out += OptionLines(o);
    out.push_back('\n');
    out += Wrapped(
        "Run 'tarnwell-cli COMMAND --help' for a command's options, and 'man "
        "tarnwell-cli' for the exit statuses and the files it writes.",
        0);
    return out;
}

std::string CommandHelp(const Command& command) {
    std::string out = UsageLines(command);
    std::string summary = command.summary;
    // The summary is stored as a lower-case phrase for the command list; here a copy becomes a
    // sentence. The cast matters because toupper is undefined for negative char values.
    summary[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(summary[0])));
    summary.push_back('.');
    out += Wrapped(summary, 0);
    out.push_back('\n');
    out += Wrapped(command.description, 0);
    out += "\nOptions:\n";
    for (const OptionHelp& o : command.options) out += OptionLines(o);
    for (const OptionHelp& o : GlobalOptions()) out += OptionLines(o);
    return out;
}

std::string VersionText() {
    return "tarnwell-cli " TARNWELL_VERSION "\n";
}

int UsageMistake(const std::string& problem, const std::string& hint) {
    // The format adds the last newline itself, so a hint that ends in one, as the UsageLines text
    // does, leaves no blank line.
    std::string line = hint.empty() ? "Try 'tarnwell-cli --help' for more information." : hint;
    while (!line.empty() && line.back() == '\n') line.pop_back();
    std::fprintf(stderr, "tarnwell-cli: %s\n%s\n", problem.c_str(), line.c_str());
    return 2;
}

std::string ArgumentProblem(const std::string& argument) {
    if (!argument.empty() && argument[0] == '-') return "unknown option '" + argument + "'";
    return "unexpected argument '" + argument + "'";
}

void ReportFileError(const std::string& path, const std::string& text) {
    std::string message = text;
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r')) {
        message.pop_back();
    }
    std::fprintf(stderr, "tarnwell-cli: %s: %s\n", path.c_str(), message.c_str());
}

}  // namespace tarnwell::cli
