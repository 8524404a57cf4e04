// `cmake --install` into a temporary prefix lays out the programs, their manual pages and shell
// completion, the desktop entry, the metainfo, the MIME type, the icons, the translations and
// the package's documents, and the installed program runs from there.

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>
#include <string>

#include "support/cli_runner.h"
#include "support/temp_dir.h"

namespace tarnwell::test {
namespace {

namespace fs = std::filesystem;

// Puts the bare program name in place of both marks. Each search starts at the beginning again and
// still ends, because the inserted name contains no mark. The order of the marks does not matter:
// "{EXEC}" does not occur inside "{TRYEXEC}", where no brace stands before EXEC.
std::string ReplaceExec(std::string text) {
    for (const std::string mark : {"{EXEC}", "{TRYEXEC}"}) {
        for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark))
            text.replace(at, mark.size(), "tarnwell");
    }
    return text;
}

// Asks the shell whether it can find the tool, so tests can leave out checks whose program is not
// installed. The name goes into the command unquoted and must be a plain word.
bool Have(const std::string& tool) {
    TempDir dir;
    return RunShell("command -v " + tool + " >/dev/null", dir).status == 0;
}

// The long options (--name) and single-letter ones (-h) a text names, roff's "\-" read as "-".
std::set<std::string> OptionsIn(std::string text) {
    // The pattern matches a backslash followed by a hyphen, so roff's \-\-help becomes --help and
    // compares equal to the help text.
    text = std::regex_replace(text, std::regex(R"(\\-)"), "-");
    std::set<std::string> options;
    // An option counts only at the start of the text or after a space, bracket, bar, comma or
    // quote. The hyphen in tarnwell-cli is therefore not taken for one. From "[--fps N|-h]" the
    // second group yields --fps and -h, and the set drops repeats.
    const std::regex option(R"((^|[\s\[(|,"'])(--?[a-z][a-z0-9-]*))");
    for (std::sregex_iterator i(text.begin(), text.end(), option), end; i != end; ++i)
        options.insert((*i)[2].str());
    return options;
}

// The installation runs once for the whole suite and the tests read its result. Each test asserts
// the exit status first, so a failed install ends it with the error text instead of a series of
// missing files. Tests that need to change data do so outside the installed prefix.
class Install : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        s_dir = new TempDir;
        // The spaces make a path that is not quoted somewhere fail, so every shell command built
        // from the prefix has to go through ShellQuoted.
        s_prefix = s_dir->Path() / "prefix with space";
        s_result = new CommandResult(RunShell(ShellQuoted(CMAKE_COMMAND) + " --install " +
                                                  ShellQuoted(BUILD_DIR) + " --prefix " +
                                                  ShellQuoted(s_prefix.string()),
                                              *s_dir));
    }
    static void TearDownTestSuite() {
        delete s_result;
        delete s_dir;
    }
    // Static, because GoogleTest makes a new fixture object for each test while the suite's set-up
    // runs once without an object.
    static TempDir* s_dir;
    static fs::path s_prefix;
    static CommandResult* s_result;
};
TempDir* Install::s_dir = nullptr;
fs::path Install::s_prefix;
CommandResult* Install::s_result = nullptr;

TEST_F(Install, LaysOutTheProgramsAndTheDesktopFiles) {
    ASSERT_EQ(s_result->status, 0) << s_result->out << s_result->err;
    for (const char* program : {"bin/tarnwell", "bin/tarnwell-cli"}) {
        const fs::path path = s_prefix / program;
        ASSERT_TRUE(fs::is_regular_file(path)) << program;
        EXPECT_NE(fs::status(path).permissions() & fs::perms::owner_exec, fs::perms::none);
    }
    const fs::path entry = s_prefix / "share/applications/tarnwell.desktop";
    // The installed entry must equal the template with its marks filled in, so a change to the
    // template needs no change here.
    EXPECT_EQ(ReadText(entry),
              ReplaceExec(ReadText(fs::path(SOURCE_DIR) / "res/desktop/tarnwell.desktop.in")));
    const CommandResult valid =
        RunShell("desktop-file-validate " + ShellQuoted(entry.string()), *s_dir);
    EXPECT_EQ(valid.status, 0) << valid.out << valid.err;
    EXPECT_EQ(ReadText(s_prefix / "share/mime/packages/tarnwell.xml"),
              ReadText(fs::path(SOURCE_DIR) / "res/desktop/tarnwell-mime.xml"));
    // The leading line break ties each text to the start of a line, so "Name[ja]=" is not
    // satisfied by "GenericName[ja]=".
    const std::string text = ReadText(entry);
    for (const char* line :
         {"\nTryExec=tarnwell\n", "\nStartupWMClass=Tarnwell\n", "\nName[ja]=", "\nName[ko]=",
          "\nGenericName[ja]=", "\nGenericName[ko]=", "\nComment[ja]=", "\nComment[ko]="}) {
        EXPECT_NE(text.find(line), std::string::npos) << line;
    }

    const fs::path metainfo = s_prefix / "share/metainfo/com.zev.tarnwell.metainfo.xml";
    const std::string info = ReadText(metainfo);
    EXPECT_NE(info.find("<launchable type=\"desktop-id\">tarnwell.desktop</launchable>"),
              std::string::npos);
    EXPECT_NE(info.find("<mediatype>application/x-tarnwell-ssf</mediatype>"), std::string::npos);
    // The version macro is joined to its neighbours as one string literal. The closing quote is
    // part of the search, so 1.2 would not be satisfied by an entry for 1.2.1.
    EXPECT_NE(info.find("<release version=\"" TARNWELL_VERSION "\""), std::string::npos);
    if (Have("appstreamcli")) {
        const CommandResult r =
            RunShell("appstreamcli validate --no-net " + ShellQuoted(metainfo.string()), *s_dir);
        EXPECT_EQ(r.status, 0) << r.out << r.err;
    }
}

// The MIME type knows a backup by its header too: renamed, the file is still one, and a file
// with another header under the name is still recognised by the name.
TEST_F(Install, ABackupIsRecognisedByItsHeaderUnderAnyName) {
    ASSERT_EQ(s_result->status, 0) << s_result->err;
    if (!Have("update-mime-database") || !Have("gio")) GTEST_SKIP() << "no shared-mime-info";
    TempDir dir;
    const fs::path data = dir / "data";
    // The type is registered in a private data folder, so building the MIME database touches
    // neither the user's data nor the installed prefix.
    fs::create_directories(data / "mime/packages");
    fs::copy_file(s_prefix / "share/mime/packages/tarnwell.xml",
                  data / "mime/packages/tarnwell.xml");
    ASSERT_EQ(RunShell("update-mime-database " + ShellQuoted((data / "mime").string()), dir).status,
              0);
    // The backup gets the ending .bin, so its name gives no hint and only its content can identify
    // it.
    const std::string backup = (dir / "recording.bin").string();
    const CommandResult made = RunShell(ShellQuoted(SSFGEN_PATH) + " file " + ShellQuoted(backup) +
                                            " --codec mjpeg --size 64x48 --fps 4 --duration-ms 500",
                                        dir);
    ASSERT_EQ(made.status, 0) << made.err;
    // The counterpart with the same ending but 64 equal bytes as content. If it were recognised
    // too, the ending and not the header would have decided.
    dir.Write("other.bin", std::vector<std::uint8_t>(64, 0x41));
    // The private folder comes first, and /usr/share stays in the list so that the system's
    // ordinary types remain known.
    const std::string env = "env XDG_DATA_HOME=" + ShellQuoted(data.string()) +
                            " XDG_DATA_DIRS=" + ShellQuoted(data.string() + ":/usr/share");
    // The sed part prints just the type after the attribute's name, with its line break, which is
    // why the expected text ends in one. The status is that of the last command in the pipe, so
    // only the output is used.
    auto typeOf = [&](const std::string& path) {
        return RunShell(env + " gio info -a standard::content-type " + ShellQuoted(path) +
                            " | sed -n 's/.*standard::content-type: //p'",
                        dir)
            .out;
    };
    EXPECT_EQ(typeOf(backup), "application/x-tarnwell-ssf\n");
    EXPECT_NE(typeOf((dir / "other.bin").string()), "application/x-tarnwell-ssf\n");
}

// Both manual pages are installed, and each names every command and option its program's
// --help names, and no other option.
TEST_F(Install, TheManualPagesAgreeWithTheHelp) {
    ASSERT_EQ(s_result->status, 0) << s_result->err;
    for (const char* program : {"tarnwell", "tarnwell-cli"}) {
        const fs::path page = s_prefix / "share/man/man1" / (std::string(program) + ".1.gz");
        ASSERT_TRUE(fs::is_regular_file(page)) << page;
        const CommandResult manual = RunShell("gzip -dc " + ShellQuoted(page.string()), *s_dir);
        ASSERT_EQ(manual.status, 0);
        // The display variables are removed, so the graphical program has to print its help
        // without a session to connect to.
        const CommandResult help =
            RunShell("env -u DISPLAY -u WAYLAND_DISPLAY " +
                         ShellQuoted((s_prefix / "bin" / program).string()) + " --help",
                     *s_dir);
        ASSERT_EQ(help.status, 0) << help.err;
        // Qt's own options are named in both as examples, not as the program's.
        std::set<std::string> inHelp = OptionsIn(help.out), inManual = OptionsIn(manual.out);
        for (const char* qt : {"-platform", "-style", "-reverse"}) {
            inHelp.erase(qt);
            inManual.erase(qt);
        }
        inManual.erase("-c");  // sha256sum's, in the examples
        // Comparing the sets for equality finds both an option missing from the manual and one
        // that the help does not name.
        EXPECT_EQ(inManual, inHelp) << program;
        if (std::string(program) == "tarnwell-cli") {
            // A command is a lower-case word indented by two spaces at the start of a help line. A
            // line "  info ..." gives "info", and the manual must then have a line ".SS info".
            const std::regex command("\n  ([a-z]+) ");
            for (std::sregex_iterator i(help.out.begin(), help.out.end(), command), end; i != end;
                 ++i) {
                EXPECT_NE(manual.out.find(".SS " + (*i)[1].str() + "\n"), std::string::npos)
                    << (*i)[1];
            }
        }
        if (Have("man")) {
            // The order of the redirections matters: stderr is first sent to the captured output,
            // then stdout alone is discarded. What remains is the warnings without the page.
            const CommandResult warnings = RunShell(
                "man --warnings -l " + ShellQuoted(page.string()) + " 2>&1 >/dev/null", *s_dir);
            EXPECT_EQ(warnings.out, "") << program;
        }
    }
}

// bash completes the commands and a command's options from the installed program; zsh's
// function is installed where zsh looks and parses.
TEST_F(Install, BashCompletesTheCommandsAndTheirOptions) {
    ASSERT_EQ(s_result->status, 0) << s_result->err;
    const fs::path script = s_prefix / "share/bash-completion/completions/tarnwell-cli";
    ASSERT_TRUE(fs::is_regular_file(script));
    EXPECT_TRUE(fs::is_regular_file(s_prefix / "share/bash-completion/completions/tarnwell"));
    const fs::path zsh = s_prefix / "share/zsh/vendor-completions/_tarnwell-cli";
    EXPECT_TRUE(fs::is_regular_file(zsh));
    if (Have("zsh")) {
        // With -n zsh reads the script and reports syntax errors without running it.
        const CommandResult parsed = RunShell("zsh -n " + ShellQuoted(zsh.string()), *s_dir);
        EXPECT_EQ(parsed.status, 0) << parsed.err;
    }
    const fs::path library = "/usr/share/bash-completion/bash_completion";
    // The skip comes after the checks on installed files, so those still count on a machine
    // without the library.
    if (!fs::exists(library)) GTEST_SKIP() << "no bash-completion";
    // Sets the variables that bash would set on a Tab press and calls the completion function with
    // the command, the current word and the one before it. "tarnwell-cli in" gives two words, so
    // the index is 1 and the current word is "in". The line must hold no single quote, and must
    // end in a begun word, because read drops a trailing space and makes no empty last word.
    auto complete = [&](const std::string& line) {
        return RunShell(
                   "PATH=" + ShellQuoted((s_prefix / "bin").string()) + ":$PATH bash -c " +
                       ShellQuoted(
                           ". " + library.string() + "; . " + ShellQuoted(script.string()) +
                           "; COMP_LINE='" + line +
                           "'; COMP_POINT=${#COMP_LINE}; read -ra COMP_WORDS <<< \"$COMP_LINE\"; "
                           "COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); "
                           "_tarnwell_cli tarnwell-cli \"${COMP_WORDS[COMP_CWORD]}\" "
                           "\"${COMP_WORDS[COMP_CWORD-1]}\"; "
                           "printf '%s\\n' \"${COMPREPLY[@]}\" | sort"),
                   *s_dir)
            .out;
    };
    EXPECT_EQ(complete("tarnwell-cli in"), "index\ninfo\n");
    EXPECT_EQ(complete("tarnwell-cli frames x.ssf --b"), "--backward\n");
    EXPECT_EQ(complete("tarnwell-cli export x.ssf --su"), "--subtitles\n");
}

TEST_F(Install, PutsEachApplicationIconInItsHicolorSizeAndTheTranslationsBesideTheData) {
    ASSERT_EQ(s_result->status, 0) << s_result->err;
    const std::regex iconName("app_icon_([0-9]+)(@2x)?\\.png");
    int icons = 0;
    const fs::path pictures = fs::path(SOURCE_DIR) / "res/pictures";
    if (fs::exists(pictures)) {
        for (const auto& file : fs::directory_iterator(pictures)) {
            std::smatch m;
            const std::string name = file.path().filename().string();
            if (!std::regex_match(name, m, iconName)) continue;
            const std::string folder = m[1].str() + "x" + m[1].str() + (m[2].matched ? "@2" : "");
            const fs::path installed =
                s_prefix / "share/icons/hicolor" / folder / "apps/tarnwell.png";
            EXPECT_EQ(ReadAll(installed), ReadAll(file.path())) << name;
            ++icons;
        }
    }
    // Nothing else is put into the icon theme.
    int installedIcons = 0;
    if (fs::exists(s_prefix / "share/icons")) {
        for (const auto& file : fs::recursive_directory_iterator(s_prefix / "share/icons")) {
            if (file.is_regular_file()) ++installedIcons;
        }
    }
    // Each source icon was compared above, so equal counts rule out an additional file. Without a
    // pictures folder both counts must be 0.
    EXPECT_EQ(installedIcons, icons);

    const fs::path translations = s_prefix / "share/tarnwell/translations";
    EXPECT_TRUE(fs::is_directory(translations));
    const fs::path built = fs::path(BUILD_DIR) / "res/translations";
    // Translations are compared only if the build produced them, whereas the installed folder
    // itself has to exist in either case.
    if (fs::exists(built)) {
        for (const auto& file : fs::directory_iterator(built)) {
            if (file.path().extension() != ".qm") continue;
            EXPECT_EQ(ReadAll(translations / file.path().filename()), ReadAll(file.path()))
                << file.path();
        }
    }
}

TEST_F(Install, TheInstalledProgramRunsAndLeavesTheUsersDesktopFilesAlone) {
    ASSERT_EQ(s_result->status, 0) << s_result->err;
    const std::string tarnwell = ShellQuoted((s_prefix / "bin/tarnwell").string());
    // Neither a display nor a platform plugin is named, so the version must be printed without
    // opening a window.
    const CommandResult version = RunShell(
        "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM " + tarnwell + " --version", *s_dir);
    EXPECT_EQ(version.status, 0) << version.err;
    EXPECT_EQ(version.out, "Tarnwell v" TARNWELL_VERSION "\n");

    // Installed with its own entry, the program does not add one for the user.
    const fs::path home = s_dir->Path() / "home";
    // The program runs on the offscreen platform with its configuration and data folders moved
    // below the test's home. The integration variable is removed so that a value inherited from
    // the test run cannot affect the outcome.
    const CommandResult started =
        RunShell("cd " + ShellQuoted(s_dir->Path().string()) +
                     " && env -u TARNWELL_NO_DESKTOP_INTEGRATION QT_QPA_PLATFORM=offscreen "
                     "XDG_CONFIG_HOME=" +
                     ShellQuoted((home / "config").string()) + " XDG_DATA_HOME=" +
                     ShellQuoted((home / "data").string()) + " timeout -s TERM 4 " + tarnwell,
                 *s_dir);
    // timeout returns 124 when it had to end the program after 4 seconds. Any other status means
    // that the program stopped by itself before that.
    EXPECT_EQ(started.status, 124) << started.err;
    // The settings file proves that the program got as far as using the redirected folders, which
    // gives the missing data folder below its meaning.
    EXPECT_TRUE(fs::exists(home / "config/ZEV/Tarnwell.conf")) << started.err;
    EXPECT_FALSE(fs::exists(home / "data"));
}

}  // namespace
}  // namespace tarnwell::test
