/*
 * Builds one debug snapshot from the view's layout state, the group's clock and the sites with
 * their video windows. Multi-channel mode gives sixteen rows, for windows 0 to 15; single-channel
 * mode gives one row, for window 16.
 */
#include "app/main_view/player_debug_source.h"

#include "app/main_view/main_view.h"
#include "app/main_view/player_sites.h"

namespace tarnwell::app {

PlayerDebugSource::PlayerDebugSource(PlayerSites& sites, const MainView& view)
    : m_sites(sites), m_view(view) {}

DebugState PlayerDebugSource::Read() const {
    DebugState state;
    state.multiChannel = m_view.Layout().State().multiChannel;
    state.globalTime_s = m_sites.Group().Clock().Second();
    // In single-channel mode the loop visits window 16 alone, so the row's place in the list (0)
    // is then not its window number.
    const int first = state.multiChannel ? 0 : kSingleWindow;
    const int count = state.multiChannel ? kMultiWindows : 1;
    for (int i = first; i < first + count; ++i) {
        playback::ChannelSite& site = m_sites.Site(i);
        DebugChannelRow row;
        row.alive = site.Alive();
        // A site can be alive without a source; such a row shows as alive but not as playing a
        // file.
        row.playsFile = row.alive && site.Source() != nullptr;
        row.paused = site.Paused();
        row.internalPause = site.InternalPause();
        row.bufferCount = site.BufferedFrames();
        row.firstOfFile = site.FirstOfFile();
        row.endOfFile = site.EndOfFile();
        row.noRecordedData = m_sites.VideoWindowAt(i).NoRecordedData();
        row.waitCount = m_sites.VideoWindowAt(i).WaitCount();
        row.fileIndex = site.FileIndex();
        row.lastDrawTime_s = site.LastDrawTime();
        row.volume = site.Volume();
        row.flushPending = site.FlushPending();
        row.command = site.Command();
        row.speed = site.SpeedCode();
        state.channels.push_back(row);
    }
    return state;
}

}  // namespace tarnwell::app
