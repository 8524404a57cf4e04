/*
 * Builds the common message boxes on the virtual Message call, so each implementation of the
 * interface gets them without further code.
 */
#include "base/prompts/prompter.h"

namespace tarnwell::app {

void Prompter::Inform(QWidget* parent, const QString& title, const QString& text) {
    (void)Message(parent, {PromptIcon::kInformation, title, text,
                           static_cast<unsigned>(PromptButton::kOk), PromptButton::kOk});
}

void Prompter::Warn(QWidget* parent, const QString& title, const QString& text) {
    (void)Message(parent, {PromptIcon::kWarning, title, text,
                           static_cast<unsigned>(PromptButton::kOk), PromptButton::kOk});
}

// Only Yes counts as consent: No and a box closed without a button (kNone) both give false.
bool Prompter::AskYesNo(QWidget* parent, const QString& title, const QString& text) {
    return Message(parent, {PromptIcon::kQuestion, title, text,
                            PromptButton::kYes | PromptButton::kNo, PromptButton::kYes}) ==
           PromptButton::kYes;
}

}  // namespace tarnwell::app
