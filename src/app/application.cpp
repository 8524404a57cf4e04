#include "app/application.h"

#include <QDir>
#include <QMainWindow>
#include <QTimer>
#include <cstdio>

#include "app/desktop/desktop_integration.h"
#include "app/startup_window.h"
#include "base/pictures/pictures.h"
#include "base/prompts/prompter.h"
#include "base/settings/settings_store.h"
#include "base/settings/viewer_settings.h"
#include "base/texts.h"

namespace tarnwell::app {

// The directory is read once here, so a later change of the current directory does not move where
// Start looks.
Application::Application(int& argc, char** argv)
    : QApplication(argc, argv), m_startDirectory(QDir::currentPath()) {
    setOrganizationName(QStringLiteral("ZEV"));
    setApplicationName(QStringLiteral("Tarnwell"));
    setApplicationVersion(QStringLiteral(TARNWELL_VERSION));
    setDesktopFileName(QStringLiteral("tarnwell"));
}

// All three go while the QApplication base still exists, which a widget needs until it is
// destroyed.
Application::~Application() {
    // The window goes first: whatever it shows may use the shared resources.
    m_window.reset();
    m_resources.reset();
    m_settings.reset();
}

QMainWindow* Application::MainWindow() const {
    return m_window.get();
}

bool Application::Start(Prompter& prompter, StartOptions options) {
    m_prompter = &prompter;
    const QString title = translate("app", kTextProgramTitle);

    m_display = ReadDisplayInfo();

    m_settings = options.settingsFile.isEmpty()
                     ? std::make_unique<SettingsStore>()
                     : std::make_unique<SettingsStore>(options.settingsFile);
    // A settings fault is told once the event loop runs, not in the middle of a write.
    m_settings->SetFaultReporter([this, title](const QString& text) {
        // The line on stderr appears at once, the box later. The lambda copies `text` because the
        // reference ends with this call, and MainWindow() is asked only when the timer fires, so a
        // fault from before the window exists can still get a parent.
        std::fprintf(stderr, "tarnwell: %s\n", qPrintable(text));
        QTimer::singleShot(0, this,
                           [this, title, text] { m_prompter->Warn(MainWindow(), title, text); });
    });

    ResourceSources sources;
    sources.startDirectory = m_startDirectory;
    {
        ViewerSettings settings;
        settings.LoadValues(*m_settings);
        sources.fontSize = settings.fontSize;
    }
    sources.builtIn = std::move(options.builtInPictures);
    sources.cursor = [](int id) { return LoadCursor(id); };
    m_resources = BuildViewerResources(sources, prompter);
    if (!m_resources) {
        prompter.Warn(nullptr, title, translate("app", kTextImageLoadingFailure));
        return false;
    }

    setWindowIcon(ApplicationIcon());
    // Stored before the window is made, so a factory can already read PendingOpenRequest.
    m_request = options.commandLine.request;
    if (options.makeWindow) {
        m_window = options.makeWindow(*this);
    } else {
        auto startup = std::make_unique<StartupWindow>();
        startup->ShowRequest(m_request);
        m_window = std::move(startup);
    }
    // The main window reads the settings record once when it is made; the read writes
    // "Use DDraw" = 0 before any channel is created.
    ViewerSettings{}.Load(*m_settings);

    if (options.desktopIntegration) {
        (void)InstallDesktopIntegration(options.dataHome, applicationFilePath());
    }

    if (m_request.kind != OpenRequest::Kind::kNone) {
        QTimer::singleShot(0, this, [this] { emit openRequested(m_request); });
    }
    if (!options.commandLine.pathProblem.isEmpty()) {
        const QString problem = options.commandLine.pathProblem;
        std::fprintf(stderr, "tarnwell: %s\n", qPrintable(problem));
        QTimer::singleShot(
            0, this, [this, title, problem] { m_prompter->Warn(MainWindow(), title, problem); });
    }

    m_window->show();
    return true;
}

}  // namespace tarnwell::app
