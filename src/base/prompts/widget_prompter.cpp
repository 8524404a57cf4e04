/*
 * Answers each prompt with a real Qt dialog. Every method builds its dialog on the stack, runs it
 * modally and translates the outcome into the interface's own types, so nothing of the dialog
 * outlives the call. The three file and folder methods set up the mode and leave the running and
 * the reading of the result to RunFileDialog.
 */
#include "base/prompts/widget_prompter.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>
#include <QVBoxLayout>

#include "base/prompts/password_dialog.h"

namespace tarnwell::app {
namespace {

// Read in both directions: from requested flags to Qt buttons, and from the pressed Qt button back
// to the answer. A new PromptButton needs a row here, or it is neither shown nor reported.
constexpr std::pair<PromptButton, QMessageBox::StandardButton> kButtons[] = {
    {PromptButton::kOk, QMessageBox::Ok},
    {PromptButton::kCancel, QMessageBox::Cancel},
    {PromptButton::kYes, QMessageBox::Yes},
    {PromptButton::kNo, QMessageBox::No},
};

QMessageBox::Icon BoxIcon(PromptIcon icon) {
    switch (icon) {
        case PromptIcon::kInformation:
            return QMessageBox::Information;
        case PromptIcon::kWarning:
            return QMessageBox::Warning;
        case PromptIcon::kCritical:
            return QMessageBox::Critical;
        case PromptIcon::kQuestion:
            return QMessageBox::Question;
    }
    // Only a value outside the enumeration gets here.
    return QMessageBox::NoIcon;
}

// A file dialog object rather than the static helpers: it is Qt's own dialog on every desktop,
// and a test can find it as the active modal widget and answer it.
std::optional<QString> RunFileDialog(QFileDialog& dialog, const FilePrompt& prompt,
                                     QString* chosenFilter) {
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // Folder prompts carry no filters and skip this. Otherwise an empty selectedFilter means the
    // first one in the list.
    if (!prompt.filters.isEmpty()) {
        dialog.setNameFilters(prompt.filters);
        dialog.selectNameFilter(prompt.selectedFilter.isEmpty() ? prompt.filters.first()
                                                                : prompt.selectedFilter);
    }
    // The second test guards the first() below, which needs a non-empty list.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    // Written only on acceptance; callers that have no use for the filter pass nullptr.
    if (chosenFilter != nullptr) *chosenFilter = dialog.selectedNameFilter();
    return dialog.selectedFiles().first();
}

}  // namespace

PromptButton WidgetPrompter::Message(QWidget* parent, const MessagePrompt& prompt) {
    QMessageBox box(parent);
    box.setTextFormat(Qt::PlainText);
    box.setIcon(BoxIcon(prompt.icon));
    box.setWindowTitle(prompt.title);
    box.setText(prompt.text);
    QMessageBox::StandardButtons buttons;
    for (const auto& [ours, theirs] : kButtons) {
        // A Yes/No prompt has the flags 4 | 8 = 12, so the rows for 4 and 8 match and those for 1
        // and 2 do not.
        if ((prompt.buttons & static_cast<unsigned>(ours)) != 0) buttons |= theirs;
    }
    // A prompt without any known flag still gets an OK button, so the user has something to press.
    box.setStandardButtons(buttons == QMessageBox::NoButton ? QMessageBox::Ok : buttons);
    for (const auto& [ours, theirs] : kButtons) {
        // The default is set only if its button is among those requested; otherwise the choice is
        // left to Qt.
        if (ours == prompt.defaultButton && (buttons & theirs)) box.setDefaultButton(theirs);
    }
    box.exec();
    // With no clicked button this yields NoButton, which matches no row and ends as kNone.
    const QMessageBox::StandardButton pressed = box.standardButton(box.clickedButton());
    for (const auto& [ours, theirs] : kButtons) {
        if (theirs == pressed) return ours;
    }
    return PromptButton::kNone;
}

std::optional<QString> WidgetPrompter::OpenFile(QWidget* parent, const FilePrompt& prompt) {
    QFileDialog dialog(parent, prompt.title, prompt.directory);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    return RunFileDialog(dialog, prompt, nullptr);
}

std::optional<QString> WidgetPrompter::OpenFolder(QWidget* parent, const FolderPrompt& prompt) {
    QFileDialog dialog(parent, prompt.title, prompt.directory);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    // The title and directory are already in the dialog; what matters to RunFileDialog here is the
    // empty filter list.
    return RunFileDialog(dialog, FilePrompt{prompt.title, prompt.directory, {}, {}}, nullptr);
}

std::optional<SaveFileAnswer> WidgetPrompter::SaveFile(QWidget* parent, const FilePrompt& prompt) {
    QFileDialog dialog(parent, prompt.title, prompt.directory);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // AnyFile lets the user name a file that does not exist yet.
    dialog.setFileMode(QFileDialog::AnyFile);
    // The Qt option is the negative of ours: confirmOverwrite true must leave DontConfirmOverwrite
    // off.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !prompt.confirmOverwrite);
    QString filter;
    std::optional<QString> path = RunFileDialog(dialog, prompt, &filter);
    if (!path) return std::nullopt;
    return SaveFileAnswer{*path, filter};
}

std::optional<QString> WidgetPrompter::Password(QWidget* parent, const PasswordPrompt& prompt) {
    PasswordDialog dialog(parent, prompt.title, prompt.text, prompt.label, prompt.timeout_ms);
    // Cancel and the time-out both arrive as a rejection. OK with nothing typed is different: it
    // returns an empty string, not nullopt.
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.Password();
}

}  // namespace tarnwell::app
