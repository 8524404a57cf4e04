#pragma once
// Prompter: every question the program puts to the user in a modal box — message boxes, the
// file, folder and save dialogs and the password entry — behind one interface, so that code
// which asks can be driven by a script in tests (ScriptedPrompter) instead of blocking in a
// dialog's event loop. WidgetPrompter (widget_prompter.h) shows the real dialogs.
//
// Texts are shown as plain text: a file name such as "<b>a</b>.ssf" appears as it is spelt.
//
// Threads: the GUI thread only; a worker that needs an answer posts to the GUI and waits for no
// reply on its own thread. Ownership: the parent widget is borrowed for the call; the prompter
// keeps nothing of a prompt after it returns.

#include <QString>
#include <QStringList>
#include <optional>

class QWidget;

namespace tarnwell::app {

enum class PromptIcon { kInformation, kWarning, kCritical, kQuestion };

// The buttons of a message box; also its answer.
enum class PromptButton : unsigned {
    kNone = 0,  // the box was closed without a button (and for a prompt nobody answered)
    kOk = 1u << 0,
    kCancel = 1u << 1,
    kYes = 1u << 2,
    kNo = 1u << 3,
};
constexpr unsigned operator|(PromptButton a, PromptButton b) {
    return static_cast<unsigned>(a) | static_cast<unsigned>(b);
}
constexpr unsigned operator|(unsigned a, PromptButton b) {
    return a | static_cast<unsigned>(b);
}

struct MessagePrompt {
    PromptIcon icon = PromptIcon::kInformation;
    QString title;
    QString text;
    unsigned buttons = static_cast<unsigned>(PromptButton::kOk);  // PromptButton flags
    PromptButton defaultButton = PromptButton::kOk;
};

// An open or save dialog. Filters are Qt file-dialog filters ("SSF File (*.ssf)").
struct FilePrompt {
    QString title;
    QString directory;  // where the dialog starts; a file name in it preselects that file
    QStringList filters;
    QString selectedFilter;  // one of filters; the first when empty
    // Save dialogs: whether the dialog itself asks before a chosen existing file is replaced.
    // Off where the caller changes the name (adds an extension) and asks for the real target.
    bool confirmOverwrite = true;
};

struct FolderPrompt {
    QString title;
    QString directory;
};

struct SaveFileAnswer {
    QString path;
    QString filter;  // the filter chosen in the dialog
};

struct PasswordPrompt {
    QString title;
    QString text;        // the line above the entry
    QString label;       // the entry's label
    int timeout_ms = 0;  // > 0: the dialog gives up (as Cancel) after this long
};

class Prompter {
  public:
    virtual ~Prompter() = default;

    // A message box; the button pressed, kNone when it was closed otherwise.
    virtual PromptButton Message(QWidget* parent, const MessagePrompt& prompt) = 0;
    // The chosen file or folder; nullopt on Cancel.
    virtual std::optional<QString> OpenFile(QWidget* parent, const FilePrompt& prompt) = 0;
    virtual std::optional<QString> OpenFolder(QWidget* parent, const FolderPrompt& prompt) = 0;
    virtual std::optional<SaveFileAnswer> SaveFile(QWidget* parent, const FilePrompt& prompt) = 0;
    // The entered password; nullopt on Cancel or time-out. The password is never logged.
    virtual std::optional<QString> Password(QWidget* parent, const PasswordPrompt& prompt) = 0;

    // The usual boxes: an OK box, and a question with Yes and No.
    void Inform(QWidget* parent, const QString& title, const QString& text);
    void Warn(QWidget* parent, const QString& title, const QString& text);
    bool AskYesNo(QWidget* parent, const QString& title, const QString& text);
};

}  // namespace tarnwell::app
