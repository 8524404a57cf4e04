// tarnwell: the player's GUI program. `tarnwell [FILE.ssf | FOLDER]`; --help, --version and usage
// mistakes work without a display: the command line is read before the GUI starts.

#include <QCoreApplication>
#include <QDir>
#include <cstdio>

#include "app/application.h"
#include "app/command_line.h"
#include "app/desktop/desktop_integration.h"
#include "app/large_blocks.h"
#include "app/main_window/player_window.h"
#include "app/shutdown_signals.h"
#include "base/languages/language.h"
#include "base/prompts/widget_prompter.h"
#include "base/texts.h"

int main(int argc, char** argv) {
    using namespace tarnwell::app;
    GiveLargeBlocksBackToTheSystem();
    // The help, the version, a usage mistake and a missing display are told before the GUI
    // starts, in the user's language, with no display opened.
    const EarlyAction early = ReadEarlyAction(argc, argv);
    const bool mistake =
        early == EarlyAction::kNone &&
        !ParseCommandLine(ProgramArguments(argc, argv), QDir::currentPath()).usageError.isEmpty();
    if (early != EarlyAction::kNone || mistake || !DisplayNamed(argc, argv)) {
        QCoreApplication core(argc, argv);
        Translations translations;
        translations.Install(SystemLanguage());
        if (early == EarlyAction::kHelp) {
            std::fputs(qPrintable(HelpText()), stdout);
            return 0;
        }
        if (early == EarlyAction::kVersion) {
            std::fputs(qPrintable(VersionText()), stdout);
            return 0;
        }
        if (!mistake) {
            std::fprintf(stderr, "tarnwell: %s\n",
                         qPrintable(QCoreApplication::translate("app", kTextNoDisplay)));
            return 1;
        }
        const CommandLine parsed = ParseCommandLine(ProgramArguments(argc, argv), QString());
        std::fprintf(
            stderr, "tarnwell: %s\n%s\n", qPrintable(parsed.usageError),
            qPrintable(
                QCoreApplication::translate("app", kTextTryHelp).arg(QStringLiteral("tarnwell"))));
        return 2;
    }

    Application app(argc, argv);
    // The user's language (LANGUAGE, LC_ALL, LC_MESSAGES, LANG), before the first text is shown.
    Translations translations;
    translations.Install(SystemLanguage());
    Application::StartOptions options;
    options.commandLine = ParseCommandLine(app.arguments().mid(1), app.StartDirectory());
    options.desktopIntegration = DesktopIntegrationWanted(Application::applicationFilePath());
    options.dataHome = UserDataHome();

    WidgetPrompter prompter;
    options.makeWindow = [&prompter](Application& application) -> std::unique_ptr<QMainWindow> {
        auto window = std::make_unique<PlayerWindow>(*application.Settings(),
                                                     application.Resources(), prompter);
        PlayerWindow* player = window.get();
        QObject::connect(&application, &Application::openRequested, player,
                         [player](const OpenRequest& request) { player->Handle(request); });
        // Nothing asked for: the start-up search that "LastSearchType" says.
        if (application.PendingOpenRequest().kind == OpenRequest::Kind::kNone) {
            player->SearchAtStartup(application.StartDirectory());
        }
        return window;
    };
    // Made before the window, so that a signal during start-up is not lost either.
    ShutdownSignals endSignals;
    if (!app.Start(prompter, std::move(options))) return 1;
    // A signal to end closes the program as Power does, asking nothing (an export running is
    // cancelled, keeping what it wrote); a second one while closing is ignored.
    QObject::connect(&endSignals, &ShutdownSignals::shutdownRequested, &app, [&app] {
        if (auto* window = dynamic_cast<MainWindow*>(app.MainWindow())) {
            window->PowerWithoutAsking();
        } else if (app.MainWindow() != nullptr) {
            app.MainWindow()->close();
        }
    });
    return app.exec();
}
