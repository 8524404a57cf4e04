/*
 * Copies a pattern in one pass, replacing numbered places with arguments. Inserted text is not
 * scanned again, so a %1 inside an argument stays literal.
 */
#include "platform/text_format.h"

#include <vector>

namespace tarnwell::platform {

std::string FormatText(std::string_view pattern, std::initializer_list<std::string_view> args) {
    const std::vector<std::string_view> values(args);
    std::string out;
    out.reserve(pattern.size() + 64);
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '%' && i + 1 < pattern.size() && pattern[i + 1] >= '1' &&
            pattern[i + 1] <= '9') {
            // Only one digit counts: "%12" is the first argument followed by "2".
            const std::size_t n = static_cast<std::size_t>(pattern[i + 1] - '1');
            if (n < values.size()) {
                out.append(values[n]);
                ++i;
                continue;
            }
        }
        out.push_back(pattern[i]);
    }
    return out;
}

}  // namespace tarnwell::platform
