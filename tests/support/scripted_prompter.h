#pragma once
// ScriptedPrompter: a Prompter for tests. Answers are queued in the order the prompts are
// expected; every prompt asked is recorded with its kind, title and text. A prompt for which no
// answer of its kind is next in the queue is a failure: the failure handler is told what was
// asked, the prompt is answered as if cancelled (kNone, nullopt), and the code under test goes
// on, so a test never blocks. Answers still queued when the prompter is destroyed are a failure
// too (a prompt the test expected never came). A password prompt can be made to run a nested
// event loop before it answers, as the real dialog does, so that what goes on behind a dialog is
// seen by the test.
//
// Threads: the GUI thread, like every Prompter. Ownership: owns its queue and records.

#include <deque>
#include <functional>
#include <vector>

#include "base/prompts/prompter.h"

namespace tarnwell::app {

class ScriptedPrompter : public Prompter {
  public:
    enum class Kind { kMessage, kOpenFile, kOpenFolder, kSaveFile, kPassword };

    struct Asked {
        Kind kind;
        QString title;
        QString text;  // a message's or password prompt's text; a file prompt's directory
        PromptIcon icon = PromptIcon::kInformation;  // messages
        unsigned buttons = 0;                        // messages: PromptButton flags
        QStringList filters;                         // file prompts
    };

    // Told of every failure; the default writes it to stderr and aborts, so that a test which
    // forgot to set one still fails loudly.
    using FailureHandler = std::function<void(const QString& what)>;

    explicit ScriptedPrompter(FailureHandler onFailure = {});
    ~ScriptedPrompter() override;

    ScriptedPrompter& AnswerMessage(PromptButton button);
    ScriptedPrompter& AnswerOpenFile(std::optional<QString> path);
    ScriptedPrompter& AnswerOpenFolder(std::optional<QString> path);
    ScriptedPrompter& AnswerSaveFile(std::optional<SaveFileAnswer> answer);
    ScriptedPrompter& AnswerPassword(std::optional<QString> password);

    // While answering a password prompt, run a nested event loop until `done` returns true
    // (checked every few milliseconds; at most 30 s). Empty: answer at once.
    void SpinWhileAskingPassword(std::function<bool()> done) { m_spinUntil = std::move(done); }

    const std::vector<Asked>& AskedPrompts() const { return m_asked; }
    std::size_t PendingAnswers() const { return m_answers.size(); }

    PromptButton Message(QWidget* parent, const MessagePrompt& prompt) override;
    std::optional<QString> OpenFile(QWidget* parent, const FilePrompt& prompt) override;
    std::optional<QString> OpenFolder(QWidget* parent, const FolderPrompt& prompt) override;
    std::optional<SaveFileAnswer> SaveFile(QWidget* parent, const FilePrompt& prompt) override;
    std::optional<QString> Password(QWidget* parent, const PasswordPrompt& prompt) override;

    static QString KindName(Kind kind);

  private:
    // One queued answer; the field for its kind is the one used.
    struct Queued {
        Kind kind = Kind::kMessage;
        PromptButton button = PromptButton::kNone;
        std::optional<QString> path;  // a file, folder or password
        std::optional<SaveFileAnswer> save;
    };
    // Records the prompt; true with the next answer when it is of `asked.kind`, otherwise reports
    // the failure and gives none.
    bool Take(const Asked& asked, Queued* answer);

    FailureHandler m_onFailure;
    std::function<bool()> m_spinUntil;
    std::deque<Queued> m_answers;
    std::vector<Asked> m_asked;
};

}  // namespace tarnwell::app
