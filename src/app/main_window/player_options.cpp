/*
 * Pushes values from a settings record into the view, sites, session and video windows; it keeps
 * no state, so a later ApplyPlayerOptions call overwrites what an earlier one set.
 */
#include "app/main_window/player_options.h"

#include "app/main_view/main_view.h"
#include "app/main_view/player_session.h"
#include "app/main_view/player_sites.h"

namespace tarnwell::app {

void ApplyPlayerOptions(const ViewerSettings& settings, MainView& view, PlayerSites& sites,
                        PlayerSession& session) {
    // The session here and the view below both take disableAudio, so the two calls have to stay in
    // step.
    session.SetAudioDisabled(settings.disableAudio);
    sites.SetBufferMarks(settings.lowBufferMark_ms, settings.highBufferMark_ms);
    sites.SetShowLastFrame(settings.showLastFrame);
    for (int i = 0; i < PlayerSites::kWindows; ++i) {
        render::VideoWindow& window = sites.VideoWindowAt(i);
        window.SetOriginalRatio(settings.originalRatio);
        // "DeInterlacing" is on or off; on doubles the even field.
        window.SetDeinterlaceMode(settings.deinterlacing ? 1 : 0);
    }
    view.SetAudioOptions(settings.allAudio, settings.disableAudio);
    view.SetPosDisplay(settings.posDisplay);
}

void ApplyDrawingPath(const ViewerSettings& settings, PlayerSites& sites) {
    // Returning leaves the windows untouched, so a call with false does not undo an earlier true.
    if (!settings.directDraw) return;  // the software path is every window's default
    for (int i = 0; i < PlayerSites::kWindows; ++i) sites.VideoWindowAt(i).SetUseOpenGl(true);
}

}  // namespace tarnwell::app
