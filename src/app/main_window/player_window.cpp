/*
 * Assembles the player and connects the view's buttons to what they do. The constructor builds the
 * sites and view first, then the session, the debug source and the stills on top of them, and
 * finally loads the settings and pushes them into the parts. Later requests reach lambdas that ask
 * through the prompter or run a dialog through m_runDialog. Destruction runs the other way:
 * session, then view, then the sites in the base class.
 */
#include "app/main_window/player_window.h"

#include <QCoreApplication>
#include <QDialog>
#include <filesystem>

#include "app/dialogs/about/about_dialog.h"
#include "app/dialogs/debug_panel/debug_panel.h"
#include "app/dialogs/play_options/play_options_dialog.h"
#include "app/main_view/channel_stills.h"
#include "app/main_view/main_view.h"
#include "app/main_view/player_debug_source.h"
#include "app/main_view/player_session.h"
#include "app/main_view/player_sites.h"
#include "app/main_window/player_options.h"
#include "base/prompts/prompter.h"
#include "base/strings/string_table.h"
#include "base/texts.h"
#include "export/avi/watermark.h"
#include "export/texts.h"

namespace tarnwell::app {
namespace {

// The MainWindow base needs this flag while m_settings, a member, does not exist yet, so the store
// is read into a temporary record.
bool UseDebugPanel(const SettingsStore& store) {
    ViewerSettings settings;
    settings.LoadValues(store);
    return settings.useDebugPanel;
}

}  // namespace

// The view is built from *sites, so sites must stay declared before view: members initialise in
// declaration order, whatever this list says.
PlayerParts::PlayerParts(const ViewerResources* resources)
    : sites(std::make_unique<PlayerSites>(resources)), view(new MainView(*sites)) {}

PlayerParts::~PlayerParts() = default;

PlayerWindow::PlayerWindow(SettingsStore& store, const ViewerResources* resources,
                           Prompter& prompter)
    : PlayerParts(resources),
      MainWindow(view, *view, store, UseDebugPanel(store)),
      m_store(store),
      m_prompter(prompter),
      m_runDialog([](QDialog& dialog) { return dialog.exec() == QDialog::Accepted; }) {
    SetPrompter(&prompter);
    m_session = new PlayerSession(*view, *sites, prompter, this);
    m_session->SetSettingsStore(&store);
    m_debugSource = std::make_unique<PlayerDebugSource>(*sites, *view);
    // The factory captures this and reads m_debugSource when it is called, so the source has to be
    // alive whenever a panel is made.
    SetPanelFactory([this](QWidget* parent) -> QWidget* {
        return new ::tarnwell::app::DebugPanel(*m_debugSource, parent);
    });
    m_stills = std::make_unique<ChannelStills>(*sites, prompter, store, resources);
    // The lookup goes through m_session at call time, so it must not run once the destructor has
    // cleared that pointer.
    m_stills->SetSourceLookup([this](int window) { return m_session->OpenPath(window); });
    connect(view, &MainView::saveImageRequested, this,
            [this](int window) { m_stills->SaveImage(view, window); });
    connect(view, &MainView::printRequested, this,
            [this](int window) { m_stills->Print(view, window); });
    connect(view, &MainView::powerRequested, this, &MainWindow::Power);
    connect(view, &MainView::minimizeRequested, this, &MainWindow::Minimize);
    connect(view, &MainView::maximizeRequested, this, &MainWindow::ToggleMaximize);
    connect(this, &MainWindow::maximizedChanged, view,
            [this](bool maximized) { view->SetMaximizedLook(maximized); });
    connect(view, &MainView::optionRequested, this, [this] { ShowOptions(); });
    connect(view, &MainView::aboutRequested, this, [this] { ShowAbout(); });
    connect(view, &MainView::watermarkRequested, this, [this] { CheckWatermark(); });
    // The closing count is shown in the single-channel question alone; the multi-channel text has
    // no place for it.
    view->SetModeSwitchConfirm([this](bool toMulti, int closing) {
        const QString text =
            toMulti ? QCoreApplication::translate(
                          "MainView", "The multi-channel mode closes the file playing. Switch?")
                    : QCoreApplication::translate(
                          "MainView",
                          "The single-channel mode closes the channels playing (%1). "
                          "Switch?")
                          .arg(closing);
        return m_prompter.AskYesNo(view, QCoreApplication::translate("app", kTextProgramTitle),
                                   text);
    });
    connect(view, &MainView::keyboardHelpRequested, this, [this] {
        m_prompter.Inform(view, QCoreApplication::translate("MainView", "Keyboard and mouse"),
                          MainView::KeyboardHelpText());
    });

    m_settings.LoadValues(store);
    ApplyDrawingPath(m_settings, *sites);
    ApplyPlayerOptions(m_settings, *view, *sites, *m_session);
}

void PlayerWindow::ShowOptions() {
    PlayOptionsDialog dialog(m_store, view);
    // A cancelled dialog returns before the reload, leaving m_settings and the running player as
    // they were.
    if (!m_runDialog(dialog)) return;
    m_settings.ReloadAfterOptions(m_store);
    // Taken from the play options after the reload, so this value wins over whatever the reload
    // left in the field.
    m_settings.deinterlacing = ReadPlayOptions(m_store).deinterlace;
    ApplyPlayerOptions(m_settings, *view, *sites, *m_session);
}

void PlayerWindow::ShowAbout() {
    if (IsFullScreen()) return;
    AboutDialog dialog(view);
    m_runDialog(dialog);
}

void PlayerWindow::CheckWatermark() {
    FilePrompt prompt;
    prompt.filters = {
        QCoreApplication::translate("tarnwell::app::AviExportController", "AVI File (*.avi)")};
    const std::optional<QString> file = m_prompter.OpenFile(view, prompt);
    if (!file) return;
    const QString title = StringText(kStrVerifyWatermark);
    switch (avi::VerifyWatermark(std::filesystem::path(file->toStdString()))) {
        case avi::WatermarkResult::kOriginal:
            m_prompter.Inform(view, title, StringText(kStrWatermarkOriginal));
            break;
        case avi::WatermarkResult::kNotOriginal:
            m_prompter.Warn(view, title, StringText(kStrWatermarkNotOriginal));
            break;
        case avi::WatermarkResult::kUnreadable:
            // Told rather than dropped: the user asked about this file.
            m_prompter.Warn(
                view, title,
                QCoreApplication::translate("avi", exporting::kTextCannotRead).arg(*file));
            break;
    }
}

PlayerWindow::~PlayerWindow() {
    // The session and the view go while the sites still exist; the view gives the video windows
    // back to them.
    delete m_session;
    m_session = nullptr;
    view->CloseAllChannels();
    // takeCentralWidget hands ownership to the caller, so the view is deleted here, after its
    // channels are closed, and not later by the base window's destructor.
    delete takeCentralWidget();
}

void PlayerWindow::Handle(const OpenRequest& request) {
    m_session->Handle(request);
}

void PlayerWindow::SearchAtStartup(const QString& startDirectory) {
    // The session is called either way: type 0 passes the folder, and any other value passes an
    // empty string.
    m_session->SearchDriveAtStartup(m_settings.lastSearchType == 0 ? startDirectory : QString());
}

}  // namespace tarnwell::app
