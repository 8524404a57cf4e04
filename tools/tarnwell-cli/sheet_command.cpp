// tarnwell-cli sheet FILE --every SECONDS -o OUT.jpg [--password TEXT]
// A contact sheet of the recording: a picture every SECONDS, each captioned with its recorded
// time.

#include <sys/stat.h>
#include <unistd.h>

#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "commands.h"
#include "investigation/contact_sheet.h"
#include "investigation_args.h"

namespace tarnwell::cli {

int SheetCommand(const Args& args) {
    const char* const usage =
        "usage: tarnwell-cli sheet FILE --every SECONDS -o OUT.jpg [--password TEXT]\n";
    InvestigationArgs a;
    if (!ParseInvestigationArgs(args, usage, a, {"--every", "-o"})) return 2;
    char* end = nullptr;
    const std::string every = a.values.count("--every") ? a.values["--every"] : "";
    const double seconds = std::strtod(every.c_str(), &end);
    if (every.empty() || *end != '\0' || !(seconds >= 0.001 && seconds <= 86400) ||
        !a.values.count("-o")) {
        std::fputs(usage, stderr);
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        const std::string runtime = "/tmp/runtime-" + std::to_string(::getuid());
        ::mkdir(runtime.c_str(), 0700);
        qputenv("XDG_RUNTIME_DIR", runtime.c_str());
    }
    int argc = 1;
    char name[] = "tarnwell-cli";
    char* argv[] = {name, nullptr};
    QGuiApplication app(argc, argv);

    investigation::SheetOptions options;
    options.every_ms = static_cast<std::uint32_t>(seconds * 1000.0);
    QImage sheet;
    std::vector<investigation::SheetPicture> pictures;
    std::string error;
    if (!investigation::MakeContactSheet(a.path, a.password, options, sheet, pictures, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    const std::string out = a.values["-o"];
    if (!investigation::WriteSheet(sheet, out)) {
        std::fprintf(stderr, "cannot write %s\n", out.c_str());
        return 1;
    }
    std::printf("%s: %zu pictures\n", out.c_str(), pictures.size());
    for (const auto& p : pictures) std::printf("  %s\n", p.caption.c_str());
    return 0;
}

}  // namespace tarnwell::cli
