// tarnwell: the player's GUI program. `tarnwell [FILE.ssf | FOLDER]`; --help and --version work
// without a display.

#include <QDir>
#include <cstdio>

#include "app/application.h"
#include "app/command_line.h"
#include "app/desktop/desktop_integration.h"
#include "app/main_window/player_window.h"
#include "app/shutdown_signals.h"
#include "base/languages/language.h"
#include "base/prompts/widget_prompter.h"

int main(int argc, char** argv) {
    using namespace tarnwell::app;
    switch (ReadEarlyAction(argc, argv)) {
        case EarlyAction::kHelp:
            std::fputs(qPrintable(HelpText()), stdout);
            return 0;
        case EarlyAction::kVersion:
            std::fputs(qPrintable(VersionText()), stdout);
            return 0;
        case EarlyAction::kNone:
            break;
    }

    Application app(argc, argv);
    // The user's language (LANGUAGE, LC_ALL, LC_MESSAGES, LANG), before the first text is shown.
    Translations translations;
    translations.Install(SystemLanguage());
    Application::StartOptions options;
    options.commandLine = ParseCommandLine(app.arguments().mid(1), app.StartDirectory());
    if (!options.commandLine.usageError.isEmpty()) {
        std::fprintf(stderr, "tarnwell: %s\n\n%s", qPrintable(options.commandLine.usageError),
                     qPrintable(HelpText()));
        return 2;
    }
    options.desktopIntegration = DesktopIntegrationWanted(Application::applicationFilePath());
    options.dataHome = UserDataHome();

    WidgetPrompter prompter;
    options.makeWindow = [&prompter](Application& application) -> std::unique_ptr<QMainWindow> {
        auto window = std::make_unique<PlayerWindow>(*application.Settings(),
                                                     application.Resources(), prompter);
        PlayerWindow* player = window.get();
        QObject::connect(&application, &Application::openRequested, player,
                         [player](const OpenRequest& request) { player->Handle(request); });
        return window;
    };
    // Made before the window, so that a signal during start-up is not lost either.
    ShutdownSignals endSignals;
    if (!app.Start(prompter, std::move(options))) return 1;
    // A signal to end closes the program as Power does; a second one while closing is ignored.
    QObject::connect(&endSignals, &ShutdownSignals::shutdownRequested, &app, [&app] {
        if (auto* window = dynamic_cast<MainWindow*>(app.MainWindow())) {
            window->Power();
        } else if (app.MainWindow() != nullptr) {
            app.MainWindow()->close();
        }
    });
    return app.exec();
}
