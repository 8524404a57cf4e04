// Both programs' command-line conventions, run with no display: where the help, the version, a
// usage mistake and a file error go, with which exit status, and what they say first.

#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/cli_runner.h"

namespace tarnwell::test {
namespace {

// Starts the command-line program, the graphical program and the recording generator through a
// shell in a temporary folder, and checks exit status, output stream and opening text. Tables of
// cases drive the first two tests: an entry gives the arguments, the stream that must carry the
// text and the expected status. The third test takes its cases from the program's own help, so a
// command listed there is checked without being added here. Status 0 goes with help and version on
// stdout, while failures write to stderr with 1 or 2.
enum class Stream { kOut, kErr };

CommandResult RunWithoutDisplay(const char* program, const std::string& arguments,
                                const TempDir& dir) {
    return RunShell("cd " + ShellQuoted(dir.Path().string()) +
                        " && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM " +
                        ShellQuoted(program) + " " + arguments,
                    dir);
}

// A final newline does not produce an extra empty line: "a\nb\n" gives two lines and an empty text
// gives none. The check for exactly two lines of a usage mistake relies on this.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST(CommandLineConventions, HelpVersionMistakesAndFileErrorsOfBothPrograms) {
    TempDir dir;
    const std::string cliUsage = "Usage: tarnwell-cli COMMAND [ARGUMENTS...] [--write-index]";
    const std::string guiUsage = "Usage: tarnwell [FILE.ssf | FOLDER]";
    const std::string kNoDisplay =
        "tarnwell: no display to open: neither DISPLAY nor WAYLAND_DISPLAY is set (tarnwell-cli "
        "works without one)";
    // None of the recordings named in the cases is created. A mistake such as "info a.ssf --bogus"
    // must therefore be found before the file is opened, or the status would be 1 for the missing
    // file instead of 2. The help cases also show precedence: "export x.ssf -h --bogus" prints
    // help although an unknown option follows.
    const struct {
        const char* program;
        std::string arguments;
        Stream stream;
        int status;
        std::string firstLine;
    } cases[] = {
        {CLI_PATH, "--help", Stream::kOut, 0, cliUsage},
        {CLI_PATH, "-h", Stream::kOut, 0, cliUsage},
        {CLI_PATH, "--version", Stream::kOut, 0, "tarnwell-cli " TARNWELL_VERSION},
        {CLI_PATH, "info --help", Stream::kOut, 0, "Usage: tarnwell-cli info FILE [--json]"},
        {CLI_PATH, "rdx --version", Stream::kOut, 0, "tarnwell-cli " TARNWELL_VERSION},
        {CLI_PATH, "export x.ssf -h --bogus", Stream::kOut, 0,
         "Usage: tarnwell-cli export FILE --start HH:MM:SS --end HH:MM:SS [--audio] "
         "[--realtime] [--part-mib N] [--subtitles] -o OUT.avi"},
        {CLI_PATH, "", Stream::kErr, 2, "tarnwell-cli: no command given"},
        {CLI_PATH, "--x", Stream::kErr, 2, "tarnwell-cli: unknown option '--x'"},
        {CLI_PATH, "play a.ssf", Stream::kErr, 2, "tarnwell-cli: unknown command 'play'"},
        {CLI_PATH, "info", Stream::kErr, 2, "tarnwell-cli: no FILE given"},
        {CLI_PATH, "rdx", Stream::kErr, 2, "tarnwell-cli: no FOLDER given"},
        {CLI_PATH, "info a.ssf --bogus", Stream::kErr, 2, "tarnwell-cli: unknown option '--bogus'"},
        {CLI_PATH, "range a.ssf b.ssf", Stream::kErr, 2,
         "tarnwell-cli: unexpected argument 'b.ssf'"},
        {CLI_PATH, "search --folder", Stream::kErr, 2, "tarnwell-cli: --folder needs a value"},
        {CLI_PATH, "decode a.ssf --count x --framemd5", Stream::kErr, 2,
         "tarnwell-cli: --count takes a number of pictures, not 'x'"},
        {CLI_PATH, "audio a.ssf", Stream::kErr, 2, "tarnwell-cli: no -o OUT.wav given"},
        {CLI_PATH, "export a.ssf --start 08:00:00 --end 08:00:01 --bogus -o a.avi", Stream::kErr, 2,
         "tarnwell-cli: unknown option '--bogus'"},
        {CLI_PATH, "export a.ssf --start 08:00:00 --end 08:00:01 --lossless --audio -o a.mkv",
         Stream::kErr, 2, "tarnwell-cli: an option of the AVI export with --lossless"},
        {CLI_PATH, "export a.ssf -o a.avi", Stream::kErr, 2,
         "tarnwell-cli: no --start and --end given"},
        {CLI_PATH, "export a.ssf --lossless --hour 8 -o a.mkv", Stream::kErr, 2,
         "tarnwell-cli: a file takes --start and --end, not --hour"},
        {CLI_PATH, "verify", Stream::kErr, 2, "tarnwell-cli: no FILE given"},
        {CLI_PATH, "info none.ssf", Stream::kErr, 1, "tarnwell-cli: none.ssf: File not found !"},
        {CLI_PATH, "frames none.ssf --write-index", Stream::kErr, 1,
         "tarnwell-cli: none.ssf: File not found !"},
        {CLI_PATH, "index none.ssf", Stream::kErr, 1, "tarnwell-cli: none.ssf: File not found !"},
        {CLI_PATH, "decode none.ssf --framemd5", Stream::kErr, 1,
         "tarnwell-cli: none.ssf: File not found !"},
        {CLI_PATH, "audio none.ssf -o a.wav", Stream::kErr, 1,
         "tarnwell-cli: none.ssf: File not found !"},
        {CLI_PATH, "export none.ssf --start 08:00:00 --end 08:00:01 -o a.avi", Stream::kErr, 1,
         "tarnwell-cli: none.ssf: File not found !"},
        {CLI_PATH, "export none.ssf --start 08:00:00 --end 08:00:01 --lossless -o a.mkv",
         Stream::kErr, 1, "tarnwell-cli: none.ssf: File not found !"},
        {CLI_PATH, "range none.ssf", Stream::kErr, 1,
         "tarnwell-cli: none.ssf: cannot read the time range"},
        {CLI_PATH, "verify none.avi", Stream::kErr, 2, "tarnwell-cli: none.avi: cannot read"},
        {TARNWELL_PATH, "--help", Stream::kOut, 0, guiUsage},
        {TARNWELL_PATH, "-platform xcb -h", Stream::kOut, 0, guiUsage},
        {TARNWELL_PATH, "--version", Stream::kOut, 0, "Tarnwell v" TARNWELL_VERSION},
        {TARNWELL_PATH, "--bogus", Stream::kErr, 2, "tarnwell: unknown option '--bogus'"},
        {TARNWELL_PATH, "-platform offscreen -style=fusion --reverse -x", Stream::kErr, 2,
         "tarnwell: unknown option '-x'"},
        {TARNWELL_PATH, "a.ssf b.ssf", Stream::kErr, 2, "tarnwell: give one file or folder"},
        {TARNWELL_PATH, "-- a.ssf -x", Stream::kErr, 2, "tarnwell: give one file or folder"},
        // Qt would abort without a display; the program says what is missing.
        {TARNWELL_PATH, "", Stream::kErr, 1, kNoDisplay},
        {TARNWELL_PATH, "-style fusion -- a.ssf", Stream::kErr, 1, kNoDisplay},
    };
    // All cases share one folder, so a file left by one of them would still be there for the
    // checks after the loop.
    for (const auto& c : cases) {
        const std::string what = std::string(c.program) + " " + c.arguments;
        const CommandResult r = RunWithoutDisplay(c.program, c.arguments, dir);
        // Both outputs go into the failure text, since a wrong status is usually explained by what
        // the program printed.
        EXPECT_EQ(r.status, c.status) << what << "\n" << r.out << r.err;
        const std::string& shown = c.stream == Stream::kOut ? r.out : r.err;
        const std::string& other = c.stream == Stream::kOut ? r.err : r.out;
        const std::vector<std::string> lines = Lines(shown);
        // Fatal, because front() needs at least one line. It ends the whole test, so the remaining
        // cases are not run.
        ASSERT_FALSE(lines.empty()) << what;
        EXPECT_EQ(lines.front(), c.firstLine) << what;
        // The unused stream must be completely empty, so that help sent through a pipe carries no
        // warnings beside it and errors leave stdout clear.
        EXPECT_EQ(other, "") << what;
        // A usage mistake is one line that names it and one that says where to look.
        if (c.status == 2 && c.firstLine.find(": cannot read") == std::string::npos) {
            // "verify none.avi" also exits with 2, but it is an unreadable file and not a usage
            // mistake, so the condition above exempts it by its text. The size check is fatal
            // because lines[1] is read next.
            ASSERT_EQ(lines.size(), 2u) << what << "\n" << shown;
            // regex_match must cover the whole line, so the pointer to the help has to start the
            // line in one of the two forms.
            EXPECT_TRUE(std::regex_match(lines[1], std::regex("(Try '.*--help'.*|usage: .*)")))
                << what << ": " << lines[1];
        }
    }
    // These three names are the -o targets of the refused or failed commands above. A command that
    // opened its output before checking its arguments or input would leave one behind.
    EXPECT_FALSE(std::filesystem::exists(dir / "a.avi"));
    EXPECT_FALSE(std::filesystem::exists(dir / "a.mkv"));
    EXPECT_FALSE(std::filesystem::exists(dir / "a.wav"));
}

// The generator of test recordings: asked for help it shows it; an option where the output
// path belongs is a mistake, never a folder or file of that name.
TEST(CommandLineConventions, SsfgenHelpAndAnOptionInPlaceOfThePath) {
    TempDir dir;
    // In "set --channels 2" and "file --codec h264" an option stands where the path belongs, and
    // "set" has no path at all.
    const struct {
        std::string arguments;
        int status;
        Stream stream;
    } cases[] = {
        {"--help", 0, Stream::kOut},
        {"set --help", 0, Stream::kOut},
        {"file -h", 0, Stream::kOut},
        {"set --channels 2", 2, Stream::kErr},
        {"file --codec h264", 2, Stream::kErr},
        {"set", 2, Stream::kErr},
    };
    for (const auto& c : cases) {
        const CommandResult r = RunWithoutDisplay(SSFGEN_PATH, c.arguments, dir);
        EXPECT_EQ(r.status, c.status) << c.arguments << "\n" << r.out << r.err;
        const std::string& shown = c.stream == Stream::kOut ? r.out : r.err;
        // Help and mistakes both open with the same line here, so the status and the stream are
        // what tell them apart.
        EXPECT_EQ(Lines(shown).front(), "usage:") << c.arguments;
    }
    // The generator ran inside this folder, so an option wrongly used as a relative path would
    // show up here under its own name.
    for (const char* name : {"--help", "-h", "--channels", "--codec"}) {
        EXPECT_FALSE(std::filesystem::exists(dir / name)) << "ssfgen made " << name;
    }
}

TEST(CommandLineConventions, EveryCommandTheHelpListsHasItsOwnHelp) {
    TempDir dir;
    const CommandResult help = RunWithoutDisplay(CLI_PATH, "--help", dir);
    ASSERT_EQ(help.status, 0);
    // Matches exactly two spaces, a lower-case word and a space: "  info FILE" yields "info".
    // Lines indented further do not match, and a command name with a digit or hyphen would be
    // skipped.
    const std::regex command("^  ([a-z]+) .*");
    for (const std::string& line : Lines(help.out)) {
        // The match refers into line, which stays unchanged for the rest of the loop body.
        std::smatch m;
        if (!std::regex_match(line, m, command)) continue;
        const CommandResult own = RunWithoutDisplay(CLI_PATH, m[1].str() + " --help", dir);
        EXPECT_EQ(own.status, 0) << m[1];
        // rfind with position 0 can match only at the start, so this is a prefix test. The space
        // after the name keeps a longer command name from passing.
        EXPECT_EQ(own.out.rfind("Usage: tarnwell-cli " + m[1].str() + " ", 0), 0u) << own.out;
        EXPECT_NE(own.out.find("--write-index"), std::string::npos) << m[1];
        EXPECT_EQ(own.err, "");
    }
    // The loop above checks just the lines it recognises and would pass on a help text with none.
    // This fixed list makes sure that the known commands are there in the layout the pattern
    // expects.
    for (const char* name : {"info", "frames", "index", "export", "verify", "search", "range",
                             "rdx", "decode", "audio"}) {
        EXPECT_NE(help.out.find(std::string("\n  ") + name + " "), std::string::npos) << name;
    }
}

}  // namespace
}  // namespace tarnwell::test
