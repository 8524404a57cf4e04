/*
 * Answers prompts from a queue filled in advance instead of asking a user. The Answer calls append
 * to m_answers; each prompt method describes its request as an Asked record and passes it to Take,
 * which logs it and pops the front answer if the kinds agree. A prompt out of turn, or answers
 * left over at destruction, goes to the failure handler.
 */
#include "app/prompts/scripted_prompter.h"

#include <cstdio>
#include <cstdlib>

namespace tarnwell::app {

ScriptedPrompter::ScriptedPrompter(FailureHandler onFailure) : m_onFailure(std::move(onFailure)) {
    // With no handler given, a failure prints to stderr and aborts the process; the code after a
    // failure runs when a custom handler returns.
    if (!m_onFailure) {
        m_onFailure = [](const QString& what) {
            std::fprintf(stderr, "ScriptedPrompter: %s\n", qPrintable(what));
            std::abort();
        };
    }
}

ScriptedPrompter::~ScriptedPrompter() {
    if (m_answers.empty()) return;
    QString what = QStringLiteral("%1 answer(s) never asked for; the next was for a %2 prompt")
                       .arg(m_answers.size())
                       .arg(KindName(m_answers.front().kind));
    m_onFailure(what);
}

QString ScriptedPrompter::KindName(Kind kind) {
    switch (kind) {
        case Kind::kMessage:
            return QStringLiteral("message");
        case Kind::kOpenFile:
            return QStringLiteral("open-file");
        case Kind::kOpenFolder:
            return QStringLiteral("open-folder");
        case Kind::kSaveFile:
            return QStringLiteral("save-file");
        case Kind::kPassword:
            return QStringLiteral("password");
    }
    // Reached when kind holds a value outside the enumerators.
    return QStringLiteral("unknown");
}

ScriptedPrompter& ScriptedPrompter::AnswerMessage(PromptButton button) {
    m_answers.push_back({Kind::kMessage, button});
    return *this;
}

// An empty optional is itself an answer, the user's cancel, and still takes a place in the queue.
ScriptedPrompter& ScriptedPrompter::AnswerOpenFile(std::optional<QString> path) {
    m_answers.push_back({Kind::kOpenFile, std::move(path)});
    return *this;
}

ScriptedPrompter& ScriptedPrompter::AnswerOpenFolder(std::optional<QString> path) {
    m_answers.push_back({Kind::kOpenFolder, std::move(path)});
    return *this;
}

ScriptedPrompter& ScriptedPrompter::AnswerSaveFile(std::optional<SaveFileAnswer> answer) {
    m_answers.push_back({Kind::kSaveFile, std::move(answer)});
    return *this;
}

// Shares its value type with the open-file and open-folder answers; the stored kind is what keeps
// them apart.
ScriptedPrompter& ScriptedPrompter::AnswerPassword(std::optional<QString> password) {
    m_answers.push_back({Kind::kPassword, std::move(password)});
    return *this;
}

// The request is logged before the check, so refused prompts appear in m_asked too. Example: with
// answers for message then open-file queued, a password prompt fails, names message as next, and
// leaves both answers in place.
std::optional<ScriptedPrompter::Answer> ScriptedPrompter::Take(Asked asked) {
    m_asked.push_back(asked);
    if (!m_answers.empty() && m_answers.front().kind == asked.kind) {
        // Moved out before pop_front, which destroys the queue's element.
        Answer answer = std::move(m_answers.front().answer);
        m_answers.pop_front();
        return answer;
    }
    QString what = QStringLiteral("unexpected %1 prompt \"%2\": \"%3\"")
                       .arg(KindName(asked.kind), asked.title, asked.text);
    if (!m_answers.empty()) {
        what += QStringLiteral(" (the next answer is for a %1 prompt)")
                    .arg(KindName(m_answers.front().kind));
    }
    m_onFailure(what);
    return std::nullopt;
}

PromptButton ScriptedPrompter::Message(QWidget*, const MessagePrompt& prompt) {
    const auto answer =
        Take({Kind::kMessage, prompt.title, prompt.text, prompt.icon, prompt.buttons, {}});
    return answer ? std::get<PromptButton>(*answer) : PromptButton::kNone;
}

std::optional<QString> ScriptedPrompter::OpenFile(QWidget*, const FilePrompt& prompt) {
    // The directory goes in the field Message uses for its text, so a failure report shows it
    // there.
    const auto answer = Take({Kind::kOpenFile, prompt.title, prompt.directory,
                              PromptIcon::kInformation, 0, prompt.filters});
    // The outer optional says whether the script had a matching answer, the inner whether a path
    // was chosen; the caller sees nullopt when either is empty.
    return answer ? std::get<std::optional<QString>>(*answer) : std::nullopt;
}

std::optional<QString> ScriptedPrompter::OpenFolder(QWidget*, const FolderPrompt& prompt) {
    const auto answer =
        Take({Kind::kOpenFolder, prompt.title, prompt.directory, PromptIcon::kInformation, 0, {}});
    return answer ? std::get<std::optional<QString>>(*answer) : std::nullopt;
}

std::optional<SaveFileAnswer> ScriptedPrompter::SaveFile(QWidget*, const FilePrompt& prompt) {
    const auto answer = Take({Kind::kSaveFile, prompt.title, prompt.directory,
                              PromptIcon::kInformation, 0, prompt.filters});
    return answer ? std::get<std::optional<SaveFileAnswer>>(*answer) : std::nullopt;
}

std::optional<QString> ScriptedPrompter::Password(QWidget*, const PasswordPrompt& prompt) {
    const auto answer =
        Take({Kind::kPassword, prompt.title, prompt.text, PromptIcon::kInformation, 0, {}});
    return answer ? std::get<std::optional<QString>>(*answer) : std::nullopt;
}

}  // namespace tarnwell::app
