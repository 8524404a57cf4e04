#pragma once
// PlayerDebugSource: what the debug panel shows, read from the real program — each site's
// published state (atomics, and the video queue's count under its own lock), each video window's
// no-recorded-data mark, the group's global time and the view's channel mode.
//
// Threads: Read on the GUI thread (the panel's timer); it only loads what the playback threads
// publish. Ownership: the sites and the view are borrowed and outlive this.

#include "app/dialogs/debug_panel/debug_source.h"

namespace tarnwell::app {

class MainView;
class PlayerSites;

class PlayerDebugSource : public DebugSource {
  public:
    PlayerDebugSource(PlayerSites& sites, const MainView& view);
    DebugState Read() const override;

  private:
    PlayerSites& m_sites;
    const MainView& m_view;
};

}  // namespace tarnwell::app
