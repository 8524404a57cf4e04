/*
 * Decides whether a file may play, asking at most once per call. A cancelled or wrong entry leaves
 * the remembered password as it was.
 */
#include "ssf/crypto/password_check.h"

#include <algorithm>

namespace tarnwell::ssf {
namespace {

// Overwrites a password copy that is about to be dropped.
void Wipe(std::string& text) {
    std::fill(text.begin(), text.end(), '\0');
    text.clear();
}

}  // namespace

std::int64_t PasswordPrompt::Timeout_ms(int receiveTimeout_min) {
    // 5 minutes give 295000; 0 minutes give -5000, returned as 0. The 64-bit cast keeps large
    // settings from overflowing int.
    const std::int64_t period = static_cast<std::int64_t>(receiveTimeout_min) * 60000 - 5000;
    return period > 0 ? period : 0;
}

PasswordPrompt::~PasswordPrompt() = default;

PasswordVerdict CheckFilePassword(std::string_view stored, std::optional<std::string>& remembered,
                                  PasswordPrompt& prompt) {
    if (remembered && *remembered == stored) return PasswordVerdict::kAccepted;

    std::string entered;
    bool save = false;
    if (!prompt.Ask(entered, save)) {
        Wipe(entered);
        return PasswordVerdict::kRejected;
    }
    if (entered != stored) {
        Wipe(entered);
        prompt.ShowMessage(kStrPasswordIncorrect, kTextPasswordIncorrect);
        return PasswordVerdict::kRejected;
    }
    if (save) {
        // A password still remembered here differed from the stored one, so the accepted entry
        // replaces it.
        if (remembered) Wipe(*remembered);
        remembered = std::move(entered);
    } else {
        Wipe(entered);
    }
    return PasswordVerdict::kAccepted;
}

}  // namespace tarnwell::ssf
