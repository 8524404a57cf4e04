/*
 * Runs the password check against a scripted dialog, so that each case decides beforehand what the
 * user types, whether the dialog is confirmed and whether the password is to be kept. The check
 * gets the stored password, the remembered one by reference and the prompt; the tests then look at
 * the verdict, at what is remembered afterwards and at the messages the prompt recorded. The last
 * test covers only the step from a setting in minutes to a time-out in milliseconds.
 */
#include "ssf/crypto/password_check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarnwell::ssf {
namespace {

// Answers like a user at the dialog and records what the check showed.
class ScriptedPrompt : public PasswordPrompt {
  public:
    bool ok = true;
    std::string entry;
    bool save = true;

    int asked = 0;
    std::vector<std::pair<int, std::string>> messages;

    // A refused dialog returns before either output is written, so the matching entry of the
    // cancel case never reaches the check.
    bool Ask(std::string& password, bool& saveFlag) override {
        ++asked;
        if (!ok) return false;
        password = entry;
        saveFlag = save;
        return true;
    }
    void ShowMessage(int stringId, const char* text) override {
        messages.emplace_back(stringId, text);
    }
};

TEST(PasswordCheck, RememberedPasswordSkipsTheDialog) {
    // The prompt's entry stays empty, so acceptance can come only from the remembered value.
    std::optional<std::string> remembered = "gate7";
    ScriptedPrompt prompt;
    EXPECT_EQ(CheckFilePassword("gate7", remembered, prompt), PasswordVerdict::kAccepted);
    EXPECT_EQ(prompt.asked, 0);
}

TEST(PasswordCheck, AskedEntriesAreComparedByteForByte) {
    struct Row {
        const char* name;
        std::optional<std::string> remembered;
        bool ok;
        std::string entry;
        bool save;
        PasswordVerdict result;
        std::optional<std::string> rememberedAfter;
        bool incorrectShown;
    };
    const std::string stored = "gate7";
    constexpr auto kAccepted = PasswordVerdict::kAccepted;
    constexpr auto kRejected = PasswordVerdict::kRejected;
    const Row rows[] = {
        {"nothing remembered, right entry", std::nullopt, true, "gate7", true, kAccepted, "gate7",
         false},
        {"other password remembered", "old", true, "gate7", true, kAccepted, "gate7", false},
        {"case differs", std::nullopt, true, "Gate7", true, kRejected, std::nullopt, true},
        {"trailing space", "old", true, "gate7 ", true, kRejected, "old", true},
        {"prefix only", std::nullopt, true, "gate", true, kRejected, std::nullopt, true},
        {"empty entry", std::nullopt, true, "", true, kRejected, std::nullopt, true},
        {"cancel or time-out", "old", false, "gate7", true, kRejected, "old", false},
        {"accepted without save", std::nullopt, true, "gate7", false, kAccepted, std::nullopt,
         false},
    };
    for (const Row& r : rows) {
        // The check may change the remembered value, so each row works on a copy and the table
        // keeps its starting state.
        auto remembered = r.remembered;
        ScriptedPrompt prompt;
        prompt.ok = r.ok;
        prompt.entry = r.entry;
        prompt.save = r.save;
        EXPECT_EQ(CheckFilePassword(stored, remembered, prompt), r.result) << r.name;
        // No row starts with the right password remembered, so exactly one question is expected,
        // even after a wrong entry.
        EXPECT_EQ(prompt.asked, 1) << r.name;
        EXPECT_EQ(remembered, r.rememberedAfter) << r.name;
        if (r.incorrectShown) {
            // Stops here when the message is absent, because the next lines index the first
            // element.
            ASSERT_EQ(prompt.messages.size(), 1u) << r.name;
            EXPECT_EQ(prompt.messages[0].first, 112);
            EXPECT_EQ(prompt.messages[0].second,
                      "Password is incorrect. Please try again after checking the password.");
        } else {
            EXPECT_TRUE(prompt.messages.empty()) << r.name;
        }
    }
}

TEST(PasswordCheck, PasswordsWithBytesBeyondAscii) {
    const std::string stored("p\xE4\x00ss", 3);  // the stored text ends at its zero byte
    std::optional<std::string> remembered;
    ScriptedPrompt prompt;
    prompt.entry = std::string("p\xE4", 2);
    EXPECT_EQ(CheckFilePassword(stored.substr(0, 2), remembered, prompt),
              PasswordVerdict::kAccepted);
    prompt.entry = std::string("p\xC4", 2);
    // The accepted round above ran with save set; a value left here would be compared first and
    // could spare the second question.
    remembered.reset();
    EXPECT_EQ(CheckFilePassword(stored.substr(0, 2), remembered, prompt),
              PasswordVerdict::kRejected);
}

TEST(PasswordCheck, DialogTimeOutFromTheSetting) {
    // The expected values are minutes * 60000 - 5000: 1 gives 55000 and 60 gives 3595000. Zero and
    // negative settings give 0, not -5000.
    EXPECT_EQ(PasswordPrompt::Timeout_ms(PasswordPrompt::kDefaultReceiveTimeout_min), 295000);
    EXPECT_EQ(PasswordPrompt::Timeout_ms(1), 55000);
    EXPECT_EQ(PasswordPrompt::Timeout_ms(60), 3595000);
    EXPECT_EQ(PasswordPrompt::Timeout_ms(100000), 5999995000);  // no 32-bit overflow
    EXPECT_EQ(PasswordPrompt::Timeout_ms(0), 0);                // no time-out
    EXPECT_EQ(PasswordPrompt::Timeout_ms(-2), 0);
}

}  // namespace
}  // namespace tarnwell::ssf
