#pragma once
// The check a playback site runs before it plays a file that asks for its password.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "ssf/texts.h"  // kStrPasswordIncorrect, kTextPasswordIncorrect

namespace tarnwell::ssf {

// What the check needs from the user interface: the password dialog and a message box.
class PasswordPrompt {
  public:
    // "Receive TimeOut" (section "Options") when the setting is absent.
    static constexpr int kDefaultReceiveTimeout_min = 5;

    // The dialog closes itself as Cancel after this many milliseconds: the setting's minutes
    // times 60 000, less 5000. 0 means no time-out (a setting of 0 minutes or less).
    static std::int64_t Timeout_ms(int receiveTimeout_min);

    virtual ~PasswordPrompt();

    // Shows the dialog. True on OK, with the entered text and the save flag; false on Cancel or
    // when the dialog timed out.
    virtual bool Ask(std::string& password, bool& save) = 0;
    // A modal message box with an OK button; `text` is the English form of string `stringId`.
    virtual void ShowMessage(int stringId, const char* text) = 0;
};

enum class [[nodiscard]] PasswordVerdict{
    kAccepted,  // play the file
    kRejected,  // do not: cancelled, timed out, or the entry did not match
};

// Accepts or rejects playing a file whose stored password is `stored`. A remembered
// password equal to it is accepted without asking; otherwise the prompt asks, a mismatch shows
// string 112 and rejects, and an accepted entry becomes the remembered password when the dialog
// asked to save it. Compares bytes exactly.
PasswordVerdict CheckFilePassword(std::string_view stored, std::optional<std::string>& remembered,
                                  PasswordPrompt& prompt);

}  // namespace tarnwell::ssf
