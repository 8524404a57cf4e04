#pragma once
// StartupWindow: the program's main window until the main form exists — its title, and in its
// status line what the command line asked to open. It opens nothing itself.
//
// Threads: the GUI thread. Ownership: the application owns it.

#include <QMainWindow>

#include "app/command_line.h"

class QLabel;

namespace tarnwell::app {

class StartupWindow : public QMainWindow {
    Q_OBJECT
  public:
    explicit StartupWindow(QWidget* parent = nullptr);

    // Shows the request in the status line.
    void ShowRequest(const OpenRequest& request);
    QString StatusText() const;

  private:
    QLabel* m_status;
};

}  // namespace tarnwell::app
