#pragma once
// ChannelGroup: the 16 multi-channel sites, the single-channel site, the global time with its
// heartbeat, and the play controls fanned out to the sites with the global-time rule of each
// control. Once a second it re-anchors the global time where recorded data is, so stretches that
// nobody recorded are skipped rather than played in real time. The main view owns one and wires
// its buttons, sliders and messages to it.
//
// Threads: GUI thread for everything but the heartbeat (see heartbeat.h). Destruction stops the
// heartbeat before the sites close.
// Ownership: owns the sites, the clock and the heartbeat; displays and hooks are borrowed (set on
// each site).

#include <QObject>
#include <QTimer>
#include <array>
#include <memory>

#include "playback/channel_site.h"
#include "playback/global_clock.h"
#include "playback/heartbeat.h"
#include "playback/single_channel_site.h"

namespace tarnwell::playback {

class ChannelGroup : public QObject {
    Q_OBJECT

  public:
    static constexpr int kChannels = 16;
    static constexpr int kReanchor_ms = 1000;
    static constexpr int kMuteBelowPosition = 7150;  // volume slider positions that count as mute

    explicit ChannelGroup(QObject* parent = nullptr);
    ~ChannelGroup() override;

    ChannelSite& Site(int index) { return *m_sites[static_cast<std::size_t>(index)]; }
    SingleChannelSite& Single() { return *m_single; }
    GlobalClock& Clock() { return m_clock; }
    Heartbeat& Beat() { return *m_heartbeat; }

    // Starts the heartbeat and the re-anchoring timer.
    bool Start();
    // Stops the heartbeat first, then closes every site.
    void Shutdown();

    void SetMultiChannelMode(bool multi);
    bool MultiChannelMode() const { return m_heartbeat->MultiChannelMode(); }
    void SetSelectedChannel(int index) { m_selected = index; }
    void SetVolumePosition(int position) { m_volumePosition = position; }

    // The play controls.
    void Play();
    void Pause();
    void PlayBackward();
    void StepForward();
    void StepBackward();
    void SetSpeedPosition(int position);
    // The search slider: every site seeks to the recording second.
    void SeekToTime(std::int64_t recordingSecond);

    // A site just opened takes the speed the slider shows.
    void TakeSpeed(ChannelSite& site);
    // Opens a neighbouring file a site asked for (the view's answer to openNextFile and
    // openPreviousFile) and moves the global time as the other channels allow: forward to the new
    // file's start when no other channel is earlier, backward to its end when none is later.
    bool OpenNeighbour(int channelIndex, const ChannelOpenRecord& record);
    // Opens an earlier file for a step back that went past the start of a channel's file: the
    // cell shows the new file's last picture, and the global time goes back to it unless it is
    // already earlier.
    bool OpenForStepBack(int channelIndex, const ChannelOpenRecord& record);

    // The once-a-second re-anchoring (the timer calls it; tests may too).
    void Reanchor();

  private:
    std::vector<ChannelSite*> ActiveSites();
    // Sets the global time to the middle of the pictures the active sites show (those within the
    // drift allowance of the time line, else all), so that cells a picture or two apart are each
    // within one of it; false when none shows one of its current position.
    bool SetTimeToShownPictures();
    // Returns once no heartbeat tick is moving the clocks (call after stopping the play state).
    void WaitOutTick() const;
    // Paused: the clocks of the paused channels near the global time stand on the one furthest
    // in the play direction, and the global time with them; false when there is none.
    bool StandClocksTogether(bool forward);
    // Gives the decode threads a moment to draw what is due on the stood clocks, so that the
    // cells agree when the pause returns (bounded: a stalled cell does not stall the view).
    void WaitForDuePictures();
    // Play: every open channel's clock starts from the global time.
    void ClocksToGlobalTime();
    int VolumeFor(int channelIndex) const;

    GlobalClock m_clock;
    std::array<std::unique_ptr<ChannelSite>, kChannels> m_sites;
    std::unique_ptr<SingleChannelSite> m_single;
    std::unique_ptr<Heartbeat> m_heartbeat;
    QTimer m_reanchorTimer;
    int m_selected = 0;
    int m_volumePosition = 10000;
};

}  // namespace tarnwell::playback
