#pragma once
// PrompterPasswordPrompt: the password check's questions (ssf::PasswordPrompt) asked through a
// Prompter: the "Input file password" dialog with the "Receive TimeOut" time-out, and the
// mismatch box. The playback sites get it from the view, so a test scripts it with a
// ScriptedPrompter and the program shows PasswordDialog through WidgetPrompter.
//
// Threads: GUI thread. Ownership: borrows the prompter and the parent widget.

#include "base/prompts/prompter.h"
#include "ssf/crypto/password_check.h"

namespace tarnwell::app {

class PrompterPasswordPrompt : public ssf::PasswordPrompt {
  public:
    PrompterPasswordPrompt(Prompter& prompter, QWidget* parent,
                           int receiveTimeout_min = kDefaultReceiveTimeout_min);

    bool Ask(std::string& password, bool& save) override;
    void ShowMessage(int stringId, const char* text) override;

  private:
    Prompter& m_prompter;
    QWidget* m_parent;
    int m_receiveTimeout_min;
};

}  // namespace tarnwell::app
