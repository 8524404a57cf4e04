// tarnwell: the player's GUI program. `tarnwell [FILE.ssf | FOLDER]`; --help and --version work
// without a display.

#include <QDir>
#include <cstdio>

#include "app/application.h"
#include "app/command_line.h"
#include "app/desktop/desktop_integration.h"
#include "app/main_window/player_window.h"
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
    if (!app.Start(prompter, std::move(options))) return 1;
    return app.exec();
}
