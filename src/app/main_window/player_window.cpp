#include "app/main_window/player_window.h"

#include "app/dialogs/debug_panel/debug_panel.h"
#include "app/main_view/channel_stills.h"
#include "app/main_view/main_view.h"
#include "app/main_view/player_debug_source.h"
#include "app/main_view/player_session.h"
#include "app/main_view/player_sites.h"
#include "base/settings/viewer_settings.h"

namespace tarnwell::app {
namespace {

bool UseDebugPanel(const SettingsStore& store) {
    ViewerSettings settings;
    settings.LoadValues(store);
    return settings.useDebugPanel;
}

}  // namespace

PlayerParts::PlayerParts(const ViewerResources* resources)
    : sites(std::make_unique<PlayerSites>(resources)), view(new MainView(*sites)) {}

PlayerParts::~PlayerParts() = default;

PlayerWindow::PlayerWindow(SettingsStore& store, const ViewerResources* resources,
                           Prompter& prompter)
    : PlayerParts(resources), MainWindow(view, *view, store, UseDebugPanel(store)) {
    m_session = new PlayerSession(*view, *sites, prompter, this);
    m_session->SetSettingsStore(&store);
    m_debugSource = std::make_unique<PlayerDebugSource>(*sites, *view);
    SetPanelFactory([this](QWidget* parent) -> QWidget* {
        return new ::tarnwell::app::DebugPanel(*m_debugSource, parent);
    });
    m_stills = std::make_unique<ChannelStills>(*sites, prompter, store, resources);
    connect(view, &MainView::saveImageRequested, this,
            [this](int window) { m_stills->SaveImage(view, window); });
    connect(view, &MainView::printRequested, this,
            [this](int window) { m_stills->Print(view, window); });
    connect(view, &MainView::powerRequested, this, &MainWindow::Power);
    connect(view, &MainView::minimizeRequested, this, &MainWindow::Minimize);
    connect(view, &MainView::maximizeRequested, this, &MainWindow::ToggleMaximize);
}

PlayerWindow::~PlayerWindow() {
    // The session and the view go while the sites still exist; the view gives the video windows
    // back to them.
    delete m_session;
    m_session = nullptr;
    view->CloseAllChannels();
    delete takeCentralWidget();
}

void PlayerWindow::Handle(const OpenRequest& request) {
    m_session->Handle(request);
}

}  // namespace tarnwell::app
