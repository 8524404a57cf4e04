/*
 * Builds the page as one string, section by section in the order a reader sees it, from the .TH
 * heading down to SEE ALSO. Command names, forms and options come from Commands() and
 * GlobalOptions(), while the exit statuses, files and examples are tables here. Prose and option
 * texts pass through Roff, directly or by way of Paragraphs and Item, which add the requests
 * around them. Headings, requests and the few literals holding font or dash escapes are already
 * roff and go straight to the stream; sending them through Roff would turn their backslashes into
 * printed ones.
 */
#include "manual_page.h"

#include <cctype>
#include <sstream>

#include "commands.h"

#ifndef TARNWELL_VERSION
#error "TARNWELL_VERSION must be defined by the build"
#endif

namespace tarnwell::cli {
namespace {

// Text as roff: backslashes kept, a dash that starts an option typed as a minus sign, and no
// line that roff would take for a request.
std::string Roff(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\\') {
            // A bare backslash would start a roff escape and swallow what follows; \e prints one.
            out += "\\e";
        } else if (c == '-' && (i == 0 || text[i - 1] == ' ' || text[i - 1] == '-' ||
                                text[i - 1] == '(' || text[i - 1] == '[' || text[i - 1] == '|')) {
            // In "--folder DIR" the first dash is at the start and the second follows a dash, so
            // both become \-; in "key-frame" the dash follows a letter and stays a hyphen. The
            // test looks back at the input, not at out, so escapes already written do not disturb
            // it.
            out += "\\-";
        } else {
            out += c;
        }
        // A line that begins with a dot or an apostrophe is a request to roff, and \& is a
        // zero-width character that hides it. A newline at the very end has no next character to
        // look at.
        if (c == '\n' && i + 1 < text.size() && (text[i + 1] == '.' || text[i + 1] == '\'')) {
            out += "\\&";
        }
    }
    // The first line has no newline before it, so the loop cannot catch it.
    if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out.insert(0, "\\&");
    return out;
}

// Paragraphs separated by blank lines, each after .PP.
std::string Paragraphs(const std::string& text) {
    std::string out;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find("\n\n", start);
        // The last paragraph has no blank line after it and runs to the end; start then lands
        // beyond the size and ends the loop. For "a\n\nb" the pieces are at 0 and 3.
        if (end == std::string::npos) end = text.size();
        out += ".PP\n" + Roff(text.substr(start, end - start)) + "\n";
        start = end + 2;
    }
    return out;
}

// .TP takes the next line as the tag and what follows as its indented text, so a name must stay on
// one line. Exit statuses and the environment variable are also laid out this way.
std::string Item(const OptionHelp& o) {
    return ".TP\n.B " + Roff(o.name) + "\n" + Roff(o.text) + "\n";
}

const char* const kExitStatus[][2] = {
    {"0", "The command did what was asked."},
    {"1",
     "A failure, reported on standard error: a file that cannot be read or written, a "
     "recording that does not hold the range, a verified file that is not original or "
     "differs from its manifest."},
    {"2",
     "A usage mistake (an unknown command or option, a missing argument), reported on "
     "standard error with a hint; for verify also a file that cannot be read or that no "
     "manifest lists."},
    {"3",
     "An export kept a file that ends before the range does: the recording could not be "
     "read past the clock time named on standard error."},
    {"130", "An export was interrupted (Ctrl-C or SIGTERM); what was written is kept."},
};

// Plain text, not roff: a blank line ("\n\n") starts a new paragraph and backslashes would be
// printed.
const char* const kFiles =
    "tarnwell-cli reads backups and never writes anything beside them: no index, no settings, "
    "no temporary file. Only with --write-index is a key-frame index it had to build saved "
    "beside the backup as NAME.inx, as the player does.\n\n"
    "It reads no settings file; the player's settings (~/.config/ZEV/Tarnwell.conf) are "
    "neither read nor written.\n\n"
    "The files it writes are those named on its command line: export writes OUT.avi (and "
    "OUT_2.avi, OUT_3.avi, ...), or OUT.mkv, or one YYYYMMDD[_HH]_CHnn.mkv per channel in "
    "OUTDIR, with the hash manifest OUT.sha256 and the frames table OUT.frames.csv beside "
    "them, and with --subtitles OUT.srt beside each AVI file; decode writes OUT.yuv or PNG "
    "files in DIR; audio writes OUT.wav.";

// The command line first, its explanation second; the page prints them the other way round.
const char* const kExamples[][2] = {
    {"tarnwell-cli info 2024-05-01/10000000.ssf --json",
     "The header values of a backup file as JSON."},
    {"tarnwell-cli search --folder /media/backup",
     "The dates and hours of the backups in a folder."},
    {"tarnwell-cli export cam.ssf --start 10:15:00 --end 10:20:00 --audio -o clip.avi",
     "Five minutes as an AVI file with sound."},
    {"tarnwell-cli export 2024-05-01 --lossless --hour 10 -o evidence",
     "Hour 10 of every channel of a date folder, copied losslessly."},
    {"cd evidence && sha256sum -c 20240501_10.sha256", "The manifest checked with the usual tool."},
    {"tarnwell-cli verify clip.avi", "Whether the AVI file is original and matches its frames."},
};

}  // namespace

std::string ManualPage() {
    std::ostringstream m;
    // TARNWELL_VERSION is joined to the literals beside it, so the build has to define it as a
    // quoted string.
    m << ".TH TARNWELL\\-CLI 1 \"\" \"Tarnwell " TARNWELL_VERSION "\" \"User Commands\"\n"
      << ".nh\n.ad l\n.SH NAME\ntarnwell\\-cli \\- play, search, export and verify CCTV recorder "
         "backups "
         "without a display\n"
      << ".SH SYNOPSIS\n";
    for (const Command& c : Commands()) {
        // A synopsis may hold several forms, one per line; each becomes its own entry with the
        // program and command name repeated in bold.
        std::istringstream forms(c.synopsis);
        std::string form;
        while (std::getline(forms, form)) {
            m << ".br\n.B tarnwell\\-cli " << c.name << "\n" << Roff(form) << "\n";
        }
    }
    m << ".br\n.B tarnwell\\-cli\n[\\fICOMMAND\\fR] \\-\\-help | \\-\\-version\n"
      << ".SH DESCRIPTION\n"
      << Paragraphs(
             "tarnwell-cli does the player's work on the backups of CCTV digital video "
             "recorders (.ssf files, one per camera channel and hour, under date-named "
             "folders) from a terminal or a script: it reads and plays them as the player "
             "tarnwell(1) does, and exports and verifies time ranges.\n\n"
             "Errors name the file they concern, as \"tarnwell-cli: PATH: File not found !\".")
      << ".SH COMMANDS\n";
    for (const Command& c : Commands()) {
        m << ".SS " << c.name << "\n";
        std::istringstream forms(c.synopsis);
        std::string form;
        bool first = true;
        while (std::getline(forms, form)) {
            // No break before the first form, since the .SS heading has just ended its line; later
            // forms need one or roff would run them together.
            m << (first ? "" : ".br\n") << ".B tarnwell\\-cli " << c.name << "\n"
              << Roff(form) << "\n";
            first = false;
        }
        // A copy, because the table is read-only and its summaries carry neither capital nor full
        // stop. Joined before Paragraphs splits the text, the summary opens the description's
        // first paragraph instead of standing alone.
        std::string summary = c.summary;
        summary[0] = static_cast<char>(std::toupper(summary[0]));
        m << Paragraphs(summary + ". " + c.description);
        for (const OptionHelp& o : c.options) m << Item(o);
    }
    m << ".SH OPTIONS\nThese are taken by every command.\n";
    for (const OptionHelp& o : GlobalOptions()) m << Item(o);
    m << ".SH EXIT STATUS\n";
    for (const auto& s : kExitStatus) m << Item({s[0], s[1]});
    m << ".SH FILES\n" << Paragraphs(kFiles);
    m << ".SH ENVIRONMENT\n"
      << Item({"QT_QPA_PLATFORM",
               "export draws the clock with Qt; without a display it uses the offscreen "
               "platform by itself."});
    m << ".SH EXAMPLES\n";
    for (const auto& e : kExamples) {
        // Between .EX and .EE roff does not fill lines, so a command is shown as it would be
        // typed.
        m << ".PP\n" << Roff(e[1]) << "\n.PP\n.RS 4\n.EX\n" << Roff(e[0]) << "\n.EE\n.RE\n";
    }
    m << ".SH SEE ALSO\n.BR tarnwell (1),\n.BR sha256sum (1)\n";
    return m.str();
}

}  // namespace tarnwell::cli
