/*
 * Turns the command line of an export into ExportOptions and a range in milliseconds, and an
 * export's progress, outcome and interruption into what the terminal user sees. ParseExportOptions
 * only checks the form of the times and keeps them as text; RangeInRecording reads them again once
 * the recording's start is known. The one shared state is the cancel flag, which the signal
 * handler sets and nothing here clears.
 */
#include "export_support.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "export/texts.h"
#include "platform/text_format.h"

namespace tarnwell::cli {
namespace {

std::atomic<bool> g_cancel{false};

// Does nothing but an atomic store, because a signal handler may interrupt any code and must not
// allocate, lock or print.
void OnInterrupt(int) {
    g_cancel.store(true);
}

}  // namespace

// Fills the options as it goes, so after a false return they hold what was read before the
// mistake.
bool ParseExportOptions(const Args& args, ExportOptions& o) {
    // Remembered during the loop and compared after it, since --lossless may come after the
    // options it conflicts with.
    bool aviOnly = false, losslessOnly = false;
    // Names the mistake; the caller prints the usage after it.
    auto mistake = [](const std::string& problem) {
        std::fprintf(stderr, "tarnwell-cli: %s\n", problem.c_str());
        return false;
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string& into) {
            // Takes the next argument whatever it begins with, so a password may start with '-'.
            if (i + 1 >= args.size()) return mistake(a + " needs a value");
            into = args[++i];
            return true;
        };
        if (a == "--lossless") {
            o.lossless = true;
        } else if (a == "--start") {
            if (!value(o.start)) return false;
        } else if (a == "--end") {
            if (!value(o.end)) return false;
        } else if (a == "-o") {
            if (!value(o.out)) return false;
        } else if (a == "--audio") {
            o.audio = aviOnly = true;
        } else if (a == "--realtime") {
            o.realTime = aviOnly = true;
        } else if (a == "--subtitles") {
            o.subtitles = aviOnly = true;
        } else if (a == "--part-mib") {
            std::string mib;
            char* end = nullptr;
            if (!value(mib)) return false;
            const unsigned long long n = std::strtoull(mib.c_str(), &end, 10);
            // strtoull accepts a minus sign and wraps the number round, so the sign is refused
            // separately. A number too large for the type comes back as its maximum and fails the
            // upper limit.
            if (mib.empty() || mib[0] == '-' || *end != '\0' || n == 0 || n > 4096)
                return mistake("--part-mib takes 1 to 4096, not '" + mib + "'");
            o.partLimit_bytes = n * 1024 * 1024;  // the writer keeps it under 4 GiB
            aviOnly = true;
        } else if (a == "--password") {
            if (!value(o.password)) return false;
            o.havePassword = losslessOnly = true;
        } else if (a == "--hour") {
            std::string h;
            char* end = nullptr;
            if (!value(h)) return false;
            const long v = std::strtol(h.c_str(), &end, 10);
            if (h.empty() || *end != '\0' || v < 0 || v > 23)
                return mistake("--hour takes 0 to 23, not '" + h + "'");
            o.hour = static_cast<int>(v);
            losslessOnly = true;
        } else if (o.path.empty() && !a.empty() && a[0] != '-') {
            o.path = a;
        } else {
            return mistake(!a.empty() && a[0] == '-' ? "unknown option '" + a + "'"
                                                     : "unexpected argument '" + a + "'");
        }
    }
    if (o.lossless ? aviOnly : losslessOnly) {
        return mistake(o.lossless ? "an option of the AVI export with --lossless"
                                  : "an option of the lossless export without --lossless");
    }
    // Times come as a pair (a folder takes none).
    std::uint32_t s = 0;
    // Both empty passes here. With only one given, the other is an empty string, which
    // ParseTimeOfDay refuses. The seconds in s are thrown away.
    if ((!o.start.empty() || !o.end.empty()) &&
        !(ParseTimeOfDay(o.start, s) && ParseTimeOfDay(o.end, s))) {
        return mistake("--start and --end take a time of day HH:MM:SS, both");
    }
    if (o.path.empty()) return mistake("no FILE given");
    if (o.out.empty()) return mistake("no -o given");
    return true;
}

bool RangeInRecording(const ExportOptions& o, std::uint32_t recording_s,
                      std::uint32_t& rangeStart_ms, std::uint32_t& rangeEnd_ms) {
    std::uint32_t start_s = 0, end_s = 0;
    if (ParseTimeOfDay(o.start, start_s) && ParseTimeOfDay(o.end, end_s) &&
        avi::RangeFromTimesOfDay(recording_s, start_s, end_s, rangeStart_ms, rangeEnd_ms)) {
        return true;
    }
    std::fprintf(stderr, "the range %s - %s is not inside the recording\n", o.start.c_str(),
                 o.end.c_str());
    return false;
}

int ExitStatusOf(avi::ExportOutcome outcome) {
    // There is no default label, so a compiler that checks enum switches can point out a new
    // outcome; one not listed would end in status 1.
    switch (outcome) {
        case avi::ExportOutcome::kComplete:
            return 0;
        case avi::ExportOutcome::kPartial:
            return kExitPartial;
        case avi::ExportOutcome::kCancelled:
            return kExitCancelled;
        case avi::ExportOutcome::kFailed:
        case avi::ExportOutcome::kNothing:
            break;
    }
    return 1;
}

bool ParseTimeOfDay(const std::string& text, std::uint32_t& seconds) {
    unsigned h = 0, m = 0, s = 0;
    char tail = 0;
    // The extra %c catches trailing text: "10:20:30x" converts four items instead of three and is
    // refused. "08:05:09" gives 28800 + 300 + 9 = 29109. On failure the caller's value is left
    // alone.
    if (std::sscanf(text.c_str(), "%u:%u:%u%c", &h, &m, &s, &tail) != 3 || h > 23 || m > 59 ||
        s > 59) {
        return false;
    }
    seconds = h * 3600 + m * 60 + s;
    return true;
}

void DrawBar(const avi::ExportProgress& p) {
    // An empty range counts as 1 to avoid dividing by zero. For 60000 to 120000 ms, position 75000
    // gives a share of 0.25: 10 of 40 marks and 25%.
    const double span = p.rangeEnd_ms > p.rangeStart_ms ? p.rangeEnd_ms - p.rangeStart_ms : 1;
    double share = (static_cast<double>(p.position_ms) - p.rangeStart_ms) / span;
    share = share < 0 ? 0 : share > 1 ? 1 : share;
    const int width = 40;
    const int filled = static_cast<int>(share * width);
    std::string status = p.status;
    if (p.part > 1) {
        if (!status.empty()) status.append(" ");
        status.append(platform::FormatText(avi::kTextPart, {std::to_string(p.part)}));
    }
    // The carriage return without a newline redraws the same line, and padding the status to 24
    // characters wipes out a longer one from before. The caller ends the line when the export is
    // over.
    std::fprintf(stderr, "\r[%s%s] %3d%% %-24s",
                 std::string(static_cast<std::size_t>(filled), '#').c_str(),
                 std::string(static_cast<std::size_t>(width - filled), ' ').c_str(),
                 static_cast<int>(share * 100), status.c_str());
}

std::atomic<bool>& InterruptFlag() {
    // Zeroed flags leave the handler installed after the first signal, so a second Ctrl-C only
    // sets the flag again, and leave out SA_RESTART, so a blocking system call may return early
    // with EINTR.
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    return g_cancel;
}

}  // namespace tarnwell::cli
