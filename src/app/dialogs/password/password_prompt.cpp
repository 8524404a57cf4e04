/*
 * Translates the password check's two questions into calls on the borrowed Prompter. Ask builds a
 * prompt and hands the answer back through its reference parameters, while ShowMessage shows a
 * warning box.
 */
#include "app/dialogs/password/password_prompt.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace tarnwell::app {

PrompterPasswordPrompt::PrompterPasswordPrompt(Prompter& prompter, QWidget* parent,
                                               int receiveTimeout_min)
    : m_prompter(prompter), m_parent(parent), m_receiveTimeout_min(receiveTimeout_min) {}

bool PrompterPasswordPrompt::Ask(std::string& password, bool& save) {
    // The namespace is needed: inside this class the plain name PasswordPrompt means the base
    // class, ssf::PasswordPrompt.
    app::PasswordPrompt prompt;
    prompt.title = QCoreApplication::translate("PasswordDialog", "Input file password");
    prompt.text = QCoreApplication::translate("PasswordDialog", "This file requires a password.");
    // Several channels may ask in turn: the name says which file this one is.
    if (!m_file.isEmpty()) prompt.text.append(QLatin1Char('\n') + QFileInfo(m_file).fileName());
    prompt.label = QCoreApplication::translate("PasswordDialog", "Password :");
    prompt.timeout_ms = static_cast<int>(Timeout_ms(m_receiveTimeout_min));
    const std::optional<QString> answer = m_prompter.Password(m_parent, prompt);
    // Without an answer both parameters keep their values. An empty password that was entered
    // still counts as an answer and returns true.
    if (!answer) return false;
    password = answer->toStdString();
    save = true;  // the dialog's box is hidden and checked
    return true;
}

// The id is ignored; the text itself is the translation key and appears unchanged when there is no
// translation.
void PrompterPasswordPrompt::ShowMessage(int, const char* text) {
    m_prompter.Warn(m_parent, QStringLiteral("Tarnwell"), QCoreApplication::translate("ssf", text));
}

}  // namespace tarnwell::app
