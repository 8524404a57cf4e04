// tarnwell-cli sheet FILE --every SECONDS -o OUT.jpg [--password TEXT]
// A contact sheet of the recording: a picture every SECONDS, each captioned with its recorded
// time; from the cached index's pictures when they serve (nothing decoded), else from the file.

#include <cstdio>
#include <cstdlib>
#include <string>

#include "commands.h"
#include "headless_qt.h"
#include "investigation/contact_sheet.h"
#include "investigation_args.h"
#include "investigation_cache.h"

namespace tarnwell::cli {

int SheetCommand(const Args& args) {
    const char* const usage =
        "usage: tarnwell-cli sheet FILE --every SECONDS -o OUT.jpg [--password TEXT] "
        "[--no-cache]\n";
    InvestigationArgs a;
    if (!ParseInvestigationArgs(args, usage, a, {"--every", "-o"})) return 2;
    char* end = nullptr;
    // Kept in a variable because end points into its characters when they are checked below.
    const std::string every = a.values.count("--every") ? a.values["--every"] : "";
    const double seconds = std::strtod(every.c_str(), &end);
    // An empty string has to be tested apart, as it also leaves end on a terminator. The range is
    // written as a negated "inside" test so that NaN, which fails each comparison, is refused too.
    if (every.empty() || *end != '\0' || !(seconds >= 0.001 && seconds <= 86400) ||
        !a.values.count("-o")) {
        std::fputs(usage, stderr);
        return 2;
    }
    // Qt needs the application object to draw text such as the captions, so it is held until the
    // function returns.
    const auto app = MakeHeadlessGuiApplication();

    investigation::SheetOptions options;
    // Fractions of a millisecond are cut off: 1.5 gives 1500. The limits above keep the result
    // between 1 and 86400000, so it is not zero and fits 32 bits.
    options.every_ms = static_cast<std::uint32_t>(seconds * 1000.0);
    QImage sheet;
    std::vector<investigation::SheetPicture> pictures;
    std::string error;
    bool failed = false;
    const auto cache = CacheFor(a);
    const std::optional<investigation::FileIndex> index =
        investigation::CachedOnly(a.path, a.password, cache.get(), error, failed);
    // Only a failed lookup stops here. Having no cached index is normal and passes a null pointer
    // below, which leaves the file as the source of the pictures.
    if (failed) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    bool fromIndex = false;
    if (!investigation::MakeContactSheet(a.path, a.password, options, sheet, pictures, error,
                                         index ? &*index : nullptr, &fromIndex)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    const std::string out = a.values["-o"];
    if (!investigation::WriteSheet(sheet, out)) {
        std::fprintf(stderr, "cannot write %s\n", out.c_str());
        return 1;
    }
    // Printed only once the sheet is written, so this line and the captions after it mean the file
    // is there.
    std::printf("%s: %zu pictures%s\n", out.c_str(), pictures.size(),
                fromIndex ? " (from the index)" : "");
    for (const auto& p : pictures) std::printf("  %s\n", p.caption.c_str());
    return 0;
}

}  // namespace tarnwell::cli
