/*
 * Plays the user's part from a queue filled beforehand: the Answer... methods append to it, and
 * each overridden prompt method packs what it was asked into a record and hands it to Take, which
 * takes answers off the front. An entry is matched on its kind only, so titles and texts are for
 * the test to check in the recorded prompts. A mismatch leaves the queue untouched, so one
 * unexpected prompt can make later ones fail too.
 */
#include "support/scripted_prompter.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

namespace tarnwell::app {

ScriptedPrompter::ScriptedPrompter(FailureHandler onFailure) : m_onFailure(std::move(onFailure)) {
    // Replacing an empty handler here lets the later calls go unchecked; calling an empty
    // std::function would throw.
    if (!m_onFailure) {
        m_onFailure = [](const QString& what) {
            std::fprintf(stderr, "ScriptedPrompter: %s\n", qPrintable(what));
            std::abort();
        };
    }
}

ScriptedPrompter::~ScriptedPrompter() {
    // The handler runs inside a destructor, which is noexcept, so a handler that throws here ends
    // the program. Whatever it captures must outlive the prompter.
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
    return QStringLiteral("unknown");
}

ScriptedPrompter& ScriptedPrompter::AnswerMessage(PromptButton button) {
    m_answers.push_back({Kind::kMessage, button, std::nullopt, std::nullopt});
    return *this;
}

ScriptedPrompter& ScriptedPrompter::AnswerOpenFile(std::optional<QString> path) {
    // A nullopt path is still an answer: it is taken from the queue as a cancelled dialog, without
    // a failure.
    m_answers.push_back({Kind::kOpenFile, PromptButton::kNone, std::move(path), std::nullopt});
    return *this;
}

ScriptedPrompter& ScriptedPrompter::AnswerOpenFolder(std::optional<QString> path) {
    m_answers.push_back({Kind::kOpenFolder, PromptButton::kNone, std::move(path), std::nullopt});
    return *this;
}

ScriptedPrompter& ScriptedPrompter::AnswerSaveFile(std::optional<SaveFileAnswer> answer) {
    m_answers.push_back({Kind::kSaveFile, PromptButton::kNone, std::nullopt, std::move(answer)});
    return *this;
}

ScriptedPrompter& ScriptedPrompter::AnswerPassword(std::optional<QString> password) {
    // The password travels in the path field, where Password reads it back.
    m_answers.push_back({Kind::kPassword, PromptButton::kNone, std::move(password), std::nullopt});
    return *this;
}

bool ScriptedPrompter::Take(const Asked& asked, Queued* answer) {
    // Recorded before the match, so an unexpected prompt is listed as well.
    m_asked.push_back(asked);
    if (!m_answers.empty() && m_answers.front().kind == asked.kind) {
        *answer = std::move(m_answers.front());
        m_answers.pop_front();
        return true;
    }
    // The three-argument arg() substitutes in one pass, so a "%1" inside a title or text stays as
    // it is.
    QString what = QStringLiteral("unexpected %1 prompt \"%2\": \"%3\"")
                       .arg(KindName(asked.kind), asked.title, asked.text);
    if (!m_answers.empty()) {
        what += QStringLiteral(" (the next answer is for a %1 prompt)")
                    .arg(KindName(m_answers.front().kind));
    }
    m_onFailure(what);
    return false;
}

PromptButton ScriptedPrompter::Message(QWidget*, const MessagePrompt& prompt) {
    Queued answer;
    if (!Take({Kind::kMessage, prompt.title, prompt.text, prompt.icon, prompt.buttons, {}},
              &answer)) {
        return PromptButton::kNone;
    }
    return answer.button;
}

std::optional<QString> ScriptedPrompter::OpenFile(QWidget*, const FilePrompt& prompt) {
    Queued answer;
    // The icon and the 0 only fill their positions so that the filters land in the last field.
    if (!Take({Kind::kOpenFile, prompt.title, prompt.directory, PromptIcon::kInformation, 0,
               prompt.filters},
              &answer)) {
        return std::nullopt;
    }
    return answer.path;
}

std::optional<QString> ScriptedPrompter::OpenFolder(QWidget*, const FolderPrompt& prompt) {
    Queued answer;
    if (!Take({Kind::kOpenFolder, prompt.title, prompt.directory, PromptIcon::kInformation, 0, {}},
              &answer)) {
        return std::nullopt;
    }
    return answer.path;
}

std::optional<SaveFileAnswer> ScriptedPrompter::SaveFile(QWidget*, const FilePrompt& prompt) {
    Queued answer;
    if (!Take({Kind::kSaveFile, prompt.title, prompt.directory, PromptIcon::kInformation, 0,
               prompt.filters},
              &answer)) {
        return std::nullopt;
    }
    return answer.save;
}

std::optional<QString> ScriptedPrompter::Password(QWidget*, const PasswordPrompt& prompt) {
    // The wait comes before Take, so events handled meanwhile can still queue the answer, and the
    // prompt is not yet recorded. The condition stays set for later password prompts.
    if (m_spinUntil) {
        // As a modal dialog does: the caller's thread goes on handling events meanwhile.
        constexpr int kPoll_ms = 5;
        constexpr qint64 kLimit_ms = 30000;
        QEventLoop loop;
        QElapsedTimer elapsed;
        elapsed.start();
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            // First checked after about 5 ms, even if already true. Past the limit the loop just
            // quits and the queued answer is used.
            if (m_spinUntil() || elapsed.elapsed() > kLimit_ms) loop.quit();
        });
        poll.start(kPoll_ms);
        loop.exec();
    }
    Queued answer;
    if (!Take({Kind::kPassword, prompt.title, prompt.text, PromptIcon::kInformation, 0, {}},
              &answer)) {
        return std::nullopt;
    }
    return answer.path;
}

}  // namespace tarnwell::app
