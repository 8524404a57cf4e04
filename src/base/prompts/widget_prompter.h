#pragma once
// WidgetPrompter: the real dialogs — QMessageBox with plain text, Qt's own file and folder
// dialogs, and a small masked password dialog that can give up after a time.
//
// Threads: the GUI thread only; each call runs a modal event loop until the user answers.

#include "base/prompts/prompter.h"

namespace tarnwell::app {

class WidgetPrompter : public Prompter {
  public:
    PromptButton Message(QWidget* parent, const MessagePrompt& prompt) override;
    std::optional<QString> OpenFile(QWidget* parent, const FilePrompt& prompt) override;
    std::optional<QString> OpenFolder(QWidget* parent, const FolderPrompt& prompt) override;
    std::optional<SaveFileAnswer> SaveFile(QWidget* parent, const FilePrompt& prompt) override;
    std::optional<QString> Password(QWidget* parent, const PasswordPrompt& prompt) override;
};

}  // namespace tarnwell::app
