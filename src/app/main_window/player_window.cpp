#include "app/main_window/player_window.h"

#include "app/main_view/main_view.h"
#include "app/main_view/player_session.h"
#include "app/main_view/player_sites.h"

namespace tarnwell::app {

PlayerParts::PlayerParts(const ViewerResources* resources)
    : sites(std::make_unique<PlayerSites>(resources)), view(new MainView(*sites)) {}

PlayerParts::~PlayerParts() = default;

PlayerWindow::PlayerWindow(SettingsStore& store, const ViewerResources* resources,
                           Prompter& prompter)
    : PlayerParts(resources), MainWindow(view, *view, store, false) {
    m_session = new PlayerSession(*view, *sites, prompter, this);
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
