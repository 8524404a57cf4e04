#pragma once
// What a playback site needs from the user interface without touching a widget: the message box
// for open failures, and the password check's dialog and remembered password. The view fills it
// (with app::PrompterPasswordPrompt over its Prompter); tests fill it with scripted answers.
//
// Threads: the GUI thread only (the site calls them from its own messages). Ownership: the
// pointers are borrowed; the view keeps what they point to alive as long as its sites.

#include <QString>
#include <functional>
#include <optional>
#include <string>

#include "ssf/crypto/password_check.h"

namespace tarnwell::playback {

struct SiteHooks {
    // A modal box with an OK button (the source's error text when a file cannot be opened).
    std::function<void(const QString& text)> showError;
    // The password dialog and the mismatch box; null refuses every protected file.
    ssf::PasswordPrompt* passwordPrompt = nullptr;
    // The password the view remembers across files; null: nothing is remembered.
    std::optional<std::string>* rememberedPassword = nullptr;
    // "DisableAudio" of the Options settings.
    bool disableAudio = false;
};

}  // namespace tarnwell::playback
