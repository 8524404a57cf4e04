#pragma once
// Application: the program's QApplication. It records the directory that was current when it was
// made (where the user's logo and print pictures are looked for), and Start brings the program
// up in this order: the displays, the settings store, the shared viewer resources (or "Image
// loading failure" and no start), the main window with the settings record read once (which
// writes "Use DDraw" = 0 before any channel reads it), the desktop integration, the command
// line's request, and the window shown.
//
// The request from the command line is handed on, not acted on: openRequested is emitted once
// from the event loop after Start, so whatever connects to it right after Start receives it, and
// PendingOpenRequest keeps it for whoever comes later.
//
// Threads: the GUI thread. Ownership: the application owns the settings store, the shared
// resources and the main window; the prompter is borrowed and must outlive the application.

#include <QApplication>
#include <functional>
#include <memory>

#include "app/command_line.h"
#include "app/display_info.h"
#include "base/viewer_resources.h"

class QMainWindow;

namespace tarnwell::app {

class Prompter;
class SettingsStore;
class StartupWindow;

class Application : public QApplication {
    Q_OBJECT
  public:
    struct StartOptions {
        CommandLine commandLine;
        // Install the desktop entry and MIME type under dataHome (when they changed).
        bool desktopIntegration = false;
        QString dataHome;
        // The settings file; empty: the user's store.
        QString settingsFile;
        // The built-in pictures; empty: the compiled-in ones.
        std::function<std::unique_ptr<media::BitmapPicture>(int id)> builtInPictures;
        // Makes the main window once the settings and resources are up; empty: the start-up
        // window, which only shows what was asked for.
        std::function<std::unique_ptr<QMainWindow>(Application& application)> makeWindow;
    };

    Application(int& argc, char** argv);
    ~Application() override;

    static Application* Instance() {
        return qobject_cast<Application*>(QCoreApplication::instance());
    }

    // The current directory when the application was made.
    const QString& StartDirectory() const { return m_startDirectory; }

    // True when the main window is up; false when the program must end.
    bool Start(Prompter& prompter, StartOptions options);

    const DisplayInfo& Display() const { return m_display; }
    // Null before Start and after a failed one.
    const ViewerResources* Resources() const { return m_resources.get(); }
    SettingsStore* Settings() const { return m_settings.get(); }
    // The prompter given to Start, for every message box and dialog the program shows.
    Prompter* Prompts() const { return m_prompter; }
    QMainWindow* MainWindow() const;
    const OpenRequest& PendingOpenRequest() const { return m_request; }

  signals:
    void openRequested(const tarnwell::app::OpenRequest& request);

  private:
    QString m_startDirectory;
    DisplayInfo m_display;
    Prompter* m_prompter = nullptr;
    std::unique_ptr<SettingsStore> m_settings;
    std::unique_ptr<ViewerResources> m_resources;
    std::unique_ptr<QMainWindow> m_window;
    OpenRequest m_request;
};

}  // namespace tarnwell::app
