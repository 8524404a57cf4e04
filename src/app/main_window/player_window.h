#pragma once
// PlayerWindow: the program's main window with everything it plays through: the 17 playback
// sites and their video windows (PlayerSites), the main view over them in the window's centre,
// and the session that opens backups into them.
//
// Threads: GUI thread. Ownership: owns the sites (through PlayerParts, made before and destroyed
// after the window's widgets, so the view gives the video windows back before the sites close
// and the windows go), the view (its central widget) and the session.

#include <functional>
#include <memory>

#include "app/main_window/main_window.h"
#include "base/settings/viewer_settings.h"

class QDialog;

namespace tarnwell::app {

class ChannelStills;
class PlayerDebugSource;
class MainView;
class PlayerSites;
class PlayerSession;
class Prompter;
struct ViewerResources;
struct OpenRequest;

// The parts that must exist before the main window's base is made.
struct PlayerParts {
    explicit PlayerParts(const ViewerResources* resources);
    ~PlayerParts();
    std::unique_ptr<PlayerSites> sites;
    MainView* view = nullptr;  // owned by the window (its central widget)
};

// No Q_OBJECT: moc wants the QObject base first, and the parts must come before it.
class PlayerWindow : private PlayerParts, public MainWindow {
  public:
    // `resources` may be null; it, the store and the prompter must outlive the window.
    PlayerWindow(SettingsStore& store, const ViewerResources* resources, Prompter& prompter);
    ~PlayerWindow() override;

    MainView& View() { return *view; }
    PlayerSites& Sites() { return *sites; }
    PlayerSession& Session() { return *m_session; }
    ChannelStills& Stills() { return *m_stills; }

    // The command line's request (a file or a folder to search).
    void Handle(const OpenRequest& request);
    // Start-up with nothing asked for: "LastSearchType" 0 (drive search) searches the drive
    // holding `startDirectory` once the window is up; 1 searches nothing.
    void SearchAtStartup(const QString& startDirectory);

    // Runs a modal dialog of the view's buttons (Option, About); true on OK. The default runs
    // it with exec().
    using DialogRunner = std::function<bool(QDialog& dialog)>;
    void SetDialogRunner(DialogRunner runner) { m_runDialog = std::move(runner); }
    // The settings record the player runs on: read at start, re-read after the Option dialog.
    const ViewerSettings& Settings() const { return m_settings; }

  private:
    // "Option": the Option dialog; its OK applies the new values at once.
    void ShowOptions();
    // "About": the program's information (not in full screen).
    void ShowAbout();
    // "Watermark": asks for an AVI file and tells whether it carries the watermark.
    void CheckWatermark();

    SettingsStore& m_store;
    Prompter& m_prompter;
    ViewerSettings m_settings;
    DialogRunner m_runDialog;
    PlayerSession* m_session = nullptr;
    std::unique_ptr<ChannelStills> m_stills;
    std::unique_ptr<PlayerDebugSource> m_debugSource;
};

}  // namespace tarnwell::app
