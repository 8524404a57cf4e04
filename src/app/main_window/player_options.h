#pragma once
// What the "Options" settings change in a running player, applied at start and again after the
// Option dialog's OK, without a restart: the view's sound ("AllAudio", "DisableAudio") and POS
// rule ("Use POS Display"), every video window's aspect ratio ("Use Original Ratio") and
// deinterlacing ("DeInterlacing"), the sites' disable-audio switch, their read-ahead (the buffer
// marks of "BufTime") and whether closed windows keep their last pictures ("ShowLastFrame"). The
// drawing path ("DirectDraw": OpenGL when usable) is chosen once, at start.
//
// Threads: GUI thread. Ownership: borrows everything it is given for the call.

#include "base/settings/viewer_settings.h"

namespace tarnwell::app {

class MainView;
class PlayerSession;
class PlayerSites;

void ApplyPlayerOptions(const ViewerSettings& settings, MainView& view, PlayerSites& sites,
                        PlayerSession& session);
// The drawing path of every window, at start.
void ApplyDrawingPath(const ViewerSettings& settings, PlayerSites& sites);

}  // namespace tarnwell::app
