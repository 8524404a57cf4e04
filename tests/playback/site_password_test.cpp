// Protected files: the password asked through the scripted prompt, wrong, right and cancelled.

#include "app/dialogs/password/password_prompt.h"
#include "playback_fixture.h"
#include "support/scripted_prompter.h"

namespace tarnwell::test {
namespace {

using namespace std::chrono_literals;

// Plays one password-protected recording on site 5 three times, with a wrong, a cancelled and a
// right answer, then once more on site 6 with no answer scripted. Each pass builds its own
// prompter, prompt and hooks, and gives the hooks to the site before opening the channel.
// `remembered` is shared by all passes: the two failing ones must leave it empty, the right one
// fills it, and the last part relies on that.
class SitePassword : public PlaybackFixture {};

TEST_F(SitePassword, WrongRightAndCancelledThroughTheScriptedPrompt) {
    const std::string path =
        Recording("p.ssf", "--encryption 0x11 --key 0a0b0c0d --password s3cret --duration-ms 2000");
    struct Case {
        const char* name;
        std::optional<QString> answer;
        bool opens;
        bool mismatchBox;
    };
    // The right answer has to come last: nothing in the loop resets `remembered`, so a failing
    // pass after it would find the password still there.
    const Case cases[] = {
        {"wrong", QStringLiteral("guess"), false, true},
        {"cancelled", std::nullopt, false, false},
        {"right", QStringLiteral("s3cret"), true, false},
    };
    std::optional<std::string> remembered;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList failures;
        app::ScriptedPrompter prompter([&](const QString& what) { failures << what; });
        prompter.AnswerPassword(c.answer);
        // Only the wrong answer leads to a second prompt. Cancelling ends with the same status
        // text but no message box, so no button is scripted for it.
        if (c.mismatchBox) prompter.AnswerMessage(app::PromptButton::kOk);
        app::PrompterPasswordPrompt prompt(prompter, nullptr, 5);
        playback::SiteHooks hooks;
        hooks.passwordPrompt = &prompt;
        hooks.rememberedPassword = &remembered;
        auto& site = group.Site(5);
        auto& display = displays[5];
        site.SetHooks(hooks);
        // Fresh counters for each pass. The lambdas hold them by reference, so both connections
        // are cut before the pass ends.
        int opened = 0, closed = 0;
        auto a = QObject::connect(&site, &playback::ChannelSite::channelOpened,
                                  [&](int, const playback::ChannelOpenRecord&) { ++opened; });
        auto b =
            QObject::connect(&site, &playback::ChannelSite::channelClosed, [&](int) { ++closed; });
        ASSERT_TRUE(site.OpenChannel(Record(path)));
        site.PlayCommand(playback::kPlayForward);
        if (c.opens) {
            ASSERT_TRUE(WaitUntil([&] { return display.ShownCount() > 0; }, 10s));
            // Reported opened twice: the open, then the accepted password.
            EXPECT_EQ(opened, 2);
            EXPECT_EQ(remembered, std::optional<std::string>("s3cret"));
        } else {
            ASSERT_TRUE(WaitUntil([&] { return !site.Alive(); }, 10s));
            // Gives a late picture or a second close signal time to arrive, so that the exact
            // counts below would catch it.
            Spin(50ms);
            EXPECT_EQ(display.ShownCount(), 0u);
            EXPECT_EQ(display.Status(), QStringLiteral("Password is incorrect"));
            EXPECT_EQ(opened, 1);  // never told the password was accepted
            EXPECT_EQ(closed, 1);
            EXPECT_FALSE(remembered.has_value());
        }
        ASSERT_FALSE(prompter.AskedPrompts().empty());
        EXPECT_EQ(prompter.AskedPrompts()[0].kind, app::ScriptedPrompter::Kind::kPassword);
        EXPECT_EQ(prompter.AskedPrompts()[0].title, QStringLiteral("Input file password"));
        if (c.mismatchBox) {
            ASSERT_EQ(prompter.AskedPrompts().size(), 2u);
            EXPECT_EQ(prompter.AskedPrompts()[1].text,
                      QStringLiteral("Password is incorrect. Please try again after checking the "
                                     "password."));
        }
        EXPECT_TRUE(failures.isEmpty()) << failures.join("; ").toStdString();
        site.CloseChannel();
        QObject::disconnect(a);
        QObject::disconnect(b);
        // The hooks point at this pass's `prompt`, which goes with the loop body, so the site must
        // let go of them first.
        site.SetHooks({});
    }
    // The remembered password opens the next protected file without asking.
    app::ScriptedPrompter silent;
    app::PrompterPasswordPrompt prompt(silent, nullptr, 5);
    playback::SiteHooks hooks;
    hooks.passwordPrompt = &prompt;
    hooks.rememberedPassword = &remembered;
    group.Site(6).SetHooks(hooks);
    ASSERT_TRUE(group.Site(6).OpenChannel(Record(path)));
    group.Site(6).PlayCommand(playback::kPlayForward);
    EXPECT_TRUE(WaitUntil([&] { return displays[6].ShownCount() > 0; }, 10s));
    // A prompt was hooked up and could have been asked, so an empty list together with a shown
    // picture means the password came from `remembered`.
    EXPECT_TRUE(silent.AskedPrompts().empty());
}

}  // namespace
}  // namespace tarnwell::test
