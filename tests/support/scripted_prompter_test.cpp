// The scripted prompter answers in order, records what was asked, and turns every surprise into
// a failure without blocking.

#include "support/scripted_prompter.h"

#include <gtest/gtest.h>

namespace tarnwell::app {
namespace {

// Queues answers on a prompter, calls the prompts as application code would, and compares the
// results with the script and with the recorded list of prompts. Mismatches arrive as text through
// the handler passed to the constructor, which appends them to a local list. That list is declared
// outside the inner block holding the prompter, because the destructor also reports through the
// handler and the final counts are read after it has run.
TEST(ScriptedPrompter, AnswersInOrderAndRecordsEveryPrompt) {
    QStringList failures;
    {
        ScriptedPrompter prompter([&](const QString& what) { failures.append(what); });
        prompter.AnswerMessage(PromptButton::kNo)
            .AnswerOpenFile(QString("/srv/a.ssf"))
            .AnswerOpenFolder(std::nullopt)
            .AnswerSaveFile(SaveFileAnswer{"/tmp/x.avi", "AVI (*.avi)"})
            .AnswerPassword(QString("secret"));

        EXPECT_FALSE(prompter.AskYesNo(nullptr, "Tarnwell", "Close all channels?"));
        EXPECT_EQ(prompter.OpenFile(nullptr, {"Open", "/srv", {"SSF File (*.ssf)"}, {}}),
                  QString("/srv/a.ssf"));
        // The queued nullopt is a scripted cancel, so it counts as a matching answer and adds no
        // failure.
        EXPECT_EQ(prompter.OpenFolder(nullptr, {"Select search folder", "/srv"}), std::nullopt);
        const auto saved = prompter.SaveFile(nullptr, {"Save", "/tmp", {"AVI (*.avi)"}, {}});
        // Fatal, because the next lines dereference the optional.
        ASSERT_TRUE(saved.has_value());
        EXPECT_EQ(saved->path, "/tmp/x.avi");
        EXPECT_EQ(saved->filter, "AVI (*.avi)");
        EXPECT_EQ(
            prompter.Password(nullptr, {"Input file password", "This file requires a password.",
                                        "Password :", 295000}),
            QString("secret"));

        // Fatal, because the checks below index up to asked[4].
        ASSERT_EQ(prompter.AskedPrompts().size(), 5u);
        const auto& asked = prompter.AskedPrompts();
        EXPECT_EQ(asked[0].kind, ScriptedPrompter::Kind::kMessage);
        EXPECT_EQ(asked[0].icon, PromptIcon::kQuestion);
        // AskYesNo arrives as an ordinary message prompt with both buttons, and the scripted kNo
        // comes back as false.
        EXPECT_EQ(asked[0].buttons, PromptButton::kYes | PromptButton::kNo);
        EXPECT_EQ(asked[0].text, "Close all channels?");
        EXPECT_EQ(asked[1].kind, ScriptedPrompter::Kind::kOpenFile);
        EXPECT_EQ(asked[1].filters, QStringList{"SSF File (*.ssf)"});
        EXPECT_EQ(asked[2].title, "Select search folder");
        EXPECT_EQ(asked[3].kind, ScriptedPrompter::Kind::kSaveFile);
        EXPECT_EQ(asked[4].kind, ScriptedPrompter::Kind::kPassword);
        EXPECT_EQ(asked[4].text, "This file requires a password.");
        EXPECT_EQ(prompter.PendingAnswers(), 0u);
    }
    EXPECT_TRUE(failures.isEmpty()) << failures.join("; ").toStdString();
}

TEST(ScriptedPrompter, AnUnexpectedPromptFailsAndIsAnsweredAsCancelled) {
    QStringList failures;
    {
        ScriptedPrompter prompter([&](const QString& what) { failures.append(what); });
        // Nothing queued at all.
        prompter.Warn(nullptr, "Tarnwell", "Image loading failure");
        ASSERT_EQ(failures.size(), 1);
        EXPECT_TRUE(failures[0].contains("message")) << failures[0].toStdString();
        EXPECT_TRUE(failures[0].contains("Image loading failure"));

        // An answer of another kind is next: it stays queued for its own prompt.
        prompter.AnswerOpenFolder(QString("/srv"));
        // The folder answer is at the head of the queue, so this prompt gets the cancelled result
        // and one failure that names both the kind asked for and the kind waiting.
        EXPECT_EQ(prompter.OpenFile(nullptr, {"Open", "/", {}, {}}), std::nullopt);
        ASSERT_EQ(failures.size(), 2);
        EXPECT_TRUE(failures[1].contains("open-file"));
        EXPECT_TRUE(failures[1].contains("open-folder"));
        // Still blocked by the folder answer. The result is kNone although kYes is among the
        // arguments, so a surprise question is not taken as agreed.
        EXPECT_EQ(
            prompter.Message(nullptr, {PromptIcon::kQuestion, "t", "q",
                                       PromptButton::kYes | PromptButton::kNo, PromptButton::kYes}),
            PromptButton::kNone);
        // The folder answer outlived two mismatches and is delivered here, which leaves the
        // failure count at 3.
        EXPECT_EQ(prompter.OpenFolder(nullptr, {"Select", "/"}), QString("/srv"));
        EXPECT_EQ(failures.size(), 3);
        // Refused prompts are recorded as well: the warning, open-file, message and open-folder
        // make 4.
        EXPECT_EQ(prompter.AskedPrompts().size(), 4u);
    }
    EXPECT_EQ(failures.size(), 3);
}

TEST(ScriptedPrompter, AnAnswerNeverAskedForFailsWhenThePrompterEnds) {
    QStringList failures;
    {
        ScriptedPrompter prompter([&](const QString& what) { failures.append(what); });
        // Inform uses up the message answer, which leaves the password answer in the queue.
        prompter.AnswerMessage(PromptButton::kOk).AnswerPassword(QString("pw"));
        prompter.Inform(nullptr, "Tarnwell", "done");
        // A waiting answer is no failure while the prompter lives, since its prompt could still
        // come.
        EXPECT_TRUE(failures.isEmpty());
    }
    ASSERT_EQ(failures.size(), 1);
    EXPECT_TRUE(failures[0].contains("password")) << failures[0].toStdString();
}

}  // namespace
}  // namespace tarnwell::app
