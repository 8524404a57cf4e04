#include "export_support.h"

#include <csignal>
#include <cstdio>

#include "export/texts.h"
#include "platform/text_format.h"

namespace tarnwell::cli {
namespace {

std::atomic<bool> g_cancel{false};

void OnInterrupt(int) {
    g_cancel.store(true);
}

}  // namespace

bool ParseTimeOfDay(const std::string& text, std::uint32_t& seconds) {
    unsigned h = 0, m = 0, s = 0;
    char tail = 0;
    if (std::sscanf(text.c_str(), "%u:%u:%u%c", &h, &m, &s, &tail) != 3 || h > 23 || m > 59 ||
        s > 59) {
        return false;
    }
    seconds = h * 3600 + m * 60 + s;
    return true;
}

void DrawBar(const avi::ExportProgress& p) {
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
    std::fprintf(stderr, "\r[%s%s] %3d%% %-24s",
                 std::string(static_cast<std::size_t>(filled), '#').c_str(),
                 std::string(static_cast<std::size_t>(width - filled), ' ').c_str(),
                 static_cast<int>(share * 100), status.c_str());
}

std::atomic<bool>& InterruptFlag() {
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    return g_cancel;
}

}  // namespace tarnwell::cli
