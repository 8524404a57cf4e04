#include "playback/channel_group.h"

#include <algorithm>
#include <chrono>
#include <limits>
#include <thread>
#include <vector>

#include "playback/speed.h"

namespace tarnwell::playback {
namespace {

constexpr std::int64_t kNone = std::numeric_limits<std::int64_t>::min();
constexpr int kDriftSeconds = 3;
// A paused clock further than this from the global time is left where it is (a channel in a gap,
// or at its end).
constexpr std::int64_t kStandTogether_ms = 500;
// The longest a pause waits for the cells to draw their due pictures.
constexpr auto kDueDrawWait = std::chrono::milliseconds(250);

std::int64_t GlobalMs(const GlobalClock::Time& t) {
    return t.second * 1000 + t.fine * 1000 / GlobalClock::kFinePerSecond;
}

// The time of the picture `site` shows, in ms of the recording seconds' scale; false when it has
// none of its current position. A feed that does not report what is shown stands on the picture
// last taken.
bool PictureMoment(const ChannelSite& site, std::int64_t& moment_ms) {
    std::int64_t ms = site.ShownPictureTime_ms();
    if (ms < 0) ms = site.PictureTime_ms();
    if (ms < 0 || site.StartSecond() == 0) return false;
    moment_ms = site.StartSecond() * 1000 + ms;
    return true;
}

}  // namespace

// The heartbeat is given plain pointers to the clock and the sites, so they are created before it.
// In the class it is declared after them and is therefore destroyed first.
ChannelGroup::ChannelGroup(QObject* parent) : QObject(parent) {
    std::vector<ChannelSite*> multi;
    for (int i = 0; i < kChannels; ++i) {
        m_sites[static_cast<std::size_t>(i)] =
            std::make_unique<ChannelSite>(i, ChannelSite::Kind::kMulti);
        m_sites[static_cast<std::size_t>(i)]->SetGlobalClock(&m_clock);
        multi.push_back(m_sites[static_cast<std::size_t>(i)].get());
    }
    m_single = std::make_unique<SingleChannelSite>();
    m_single->SetGlobalClock(&m_clock);
    m_heartbeat = std::make_unique<Heartbeat>(m_clock, std::move(multi), m_single.get());
    m_reanchorTimer.setInterval(kReanchor_ms);
    connect(&m_reanchorTimer, &QTimer::timeout, this, [this] { Reanchor(); });
}

ChannelGroup::~ChannelGroup() {
    Shutdown();
}

bool ChannelGroup::Start() {
    m_reanchorTimer.start();
    return m_heartbeat->Start();
}

void ChannelGroup::Shutdown() {
    // The heartbeat reads the sites: it goes first, with no site lock held.
    m_heartbeat->Stop();
    m_reanchorTimer.stop();
    // The first argument marks a reopening, which keeps the sites from emitting channelClosed
    // while the group goes down.
    for (auto& site : m_sites) site->CloseChannel(true, false, false);
    m_single->CloseChannel(true, false, false);
}

void ChannelGroup::SetMultiChannelMode(bool multi) {
    m_heartbeat->SetMultiChannelMode(multi);
}

// In multi-channel mode the list also holds sites with no open file. PlayCommand returns 0 for
// those, so callers test Alive() only where they read a site's picture second.
std::vector<ChannelSite*> ChannelGroup::ActiveSites() {
    std::vector<ChannelSite*> out;
    if (MultiChannelMode()) {
        for (auto& site : m_sites) out.push_back(site.get());
    } else {
        out.push_back(m_single.get());
    }
    return out;
}

int ChannelGroup::VolumeFor(int channelIndex) const {
    const bool selected = MultiChannelMode() ? channelIndex == m_selected
                                             : channelIndex == SingleChannelSite::kChannelIndex;
    // The result is -1 (mute) unless the channel is the selected one, the speed is normal and the
    // slider is above the mute range: 7150 gives -1, 7151 gives 7151.
    if (!selected || m_heartbeat->SpeedPosition() != kNormalSpeedPosition ||
        m_volumePosition <= kMuteBelowPosition) {
        return -1;
    }
    return m_volumePosition;
}

void ChannelGroup::Play() {
    const int position = m_heartbeat->SpeedPosition();
    // Out of a pause or steps the time line goes on from the pictures shown, not from where the
    // pause or the last step left it (a step only moves it to the next whole second).
    if (m_heartbeat->GetPlayState() == PlayState::kStopped) SetTimeToShownPictures();
    for (ChannelSite* site : ActiveSites()) {
        site->ClearNotice();
        const bool forward = site->Command() == kPlayForward;
        if (site->Paused() && forward) {
            site->PlayCommand(MultiChannelMode() ? kPlayForward : kPauseToggle);
        } else {
            site->PlayCommand(position >= 5 ? kPlayFastForward : kPlayForward);
        }
        site->SetVolume(VolumeFor(site->ChannelIndex()));
    }
    if (MultiChannelMode()) ClocksToGlobalTime();
    m_heartbeat->SetPlayState(PlayState::kForward);
    if (!MultiChannelMode()) {
        const std::int64_t k = m_single->CurrentFrameSecond();
        if (k != 0 && k != -1) m_clock.SetSecond(k + 1);
    }
}

void ChannelGroup::ClocksToGlobalTime() {
    const std::int64_t global = GlobalMs(m_clock.Now());
    for (auto& site : m_sites) {
        if (!site->Alive() || site->StartSecond() == 0) continue;
        // Before the file's start too: the channel waits there for the time line.
        site->SetClock(global - site->StartSecond() * 1000);
    }
}

void ChannelGroup::WaitOutTick() const {
    // A tick is a few microseconds of arithmetic; the bound only guards against a stuck timer.
    for (int i = 0; i < 100000 && (m_heartbeat->TickSequence() & 1) != 0; ++i) {
        std::this_thread::yield();
    }
}

bool ChannelGroup::StandClocksTogether(bool forward) {
    const std::int64_t global = GlobalMs(m_clock.Now());
    std::vector<ChannelSite*> near;
    std::int64_t lead = 0;
    for (ChannelSite* site : ActiveSites()) {
        if (!site->Alive() || !site->Paused() || site->StartSecond() == 0) continue;
        const std::int64_t at = site->StartSecond() * 1000 + site->ClockMs();
        if (at - global > kStandTogether_ms || global - at > kStandTogether_ms) continue;
        lead = near.empty() ? at : (forward ? std::max(lead, at) : std::min(lead, at));
        near.push_back(site);
    }
    if (near.empty()) return false;
    for (ChannelSite* site : near) {
        site->SetClock(lead - site->StartSecond() * 1000);
    }
    const std::int64_t second = lead >= 0 ? lead / 1000 : (lead - 999) / 1000;
    const std::int64_t rest_ms = lead - second * 1000;
    m_clock.Set({second, static_cast<std::uint32_t>(rest_ms * GlobalClock::kFinePerSecond / 1000)});
    return true;
}

void ChannelGroup::WaitForDuePictures() {
    const auto until = std::chrono::steady_clock::now() + kDueDrawWait;
    for (;;) {
        bool all = true;
        for (ChannelSite* site : ActiveSites()) all = all && site->DrewDuePicture();
        if (all || std::chrono::steady_clock::now() >= until) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void ChannelGroup::Pause() {
    const PlayState was = m_heartbeat->GetPlayState();
    // The time line stops first, for every channel at once: paused one by one while the heartbeat
    // went on, the later channels ran a picture further than the earlier ones.
    m_heartbeat->SetPlayState(PlayState::kStopped);
    WaitOutTick();
    std::int64_t earliest = kNone;
    for (ChannelSite* site : ActiveSites()) {
        site->PlayCommand(kPauseToggle);
        site->SetVolume(-1);
        if (site->Alive() && site->CurrentFrameSecond() != 0 &&
            (earliest == kNone || site->CurrentFrameSecond() < earliest)) {
            earliest = site->CurrentFrameSecond();
        }
    }
    // Every cell then shows the picture due at that one time.
    if (was != PlayState::kStopped && StandClocksTogether(was == PlayState::kForward)) {
        WaitForDuePictures();
        // The time line then stands on the pictures drawn: at the key-frame speeds they lie
        // up to a key frame's distance behind the clocks.
        SetTimeToShownPictures();
        return;
    }
    // The paused time is that of the pictures shown, to the picture rather than to its second:
    // the cells stay on the time line.
    if (!SetTimeToShownPictures() && earliest != kNone) m_clock.SetSecond(earliest);
}

bool ChannelGroup::SetTimeToShownPictures() {
    const GlobalClock::Time now = m_clock.Now();
    const std::int64_t now_ms = now.MillisecondsSince(0);
    const std::int64_t near_ms = kDriftSeconds * 1000;
    std::vector<std::int64_t> all;
    std::vector<std::int64_t> onTimeLine;
    for (ChannelSite* site : ActiveSites()) {
        std::int64_t t = 0;
        if (!PictureMoment(*site, t)) continue;
        all.push_back(t);
        if (t - now_ms <= near_ms && now_ms - t <= near_ms) onTimeLine.push_back(t);
    }
    // A cell left far from the time line (its file has no data there) does not move it.
    const std::vector<std::int64_t>& moments = onTimeLine.empty() ? all : onTimeLine;
    if (moments.empty()) return false;
    const auto [low, high] = std::minmax_element(moments.begin(), moments.end());
    // Rounded up, here and in the fraction, so that the picture at the middle is the one due.
    const std::int64_t middle_ms = (*low + *high + 1) / 2;
    const std::int64_t second = middle_ms / 1000;
    const std::int64_t rest_ms = middle_ms - second * 1000;
    m_clock.Set(
        {second, static_cast<std::uint32_t>((rest_ms * GlobalClock::kFinePerSecond + 999) / 1000)});
    return true;
}

void ChannelGroup::PlayBackward() {
    for (ChannelSite* site : ActiveSites()) {
        site->ClearNotice();
        site->PlayCommand(kPlayBackward);
    }
    m_heartbeat->SetPlayState(PlayState::kBackward);
    // Only the single site moves the clock here, to one second before its picture. In
    // multi-channel mode Reanchor corrects it later if it has drifted.
    if (!MultiChannelMode()) {
        const std::int64_t l = m_single->CurrentFrameSecond();
        if (l != 0) m_clock.SetSecond(l - 1);
    }
}

void ChannelGroup::StepForward() {
    // As for Pause: no clock moves while the channels take their step.
    m_heartbeat->SetPlayState(PlayState::kStopped);
    WaitOutTick();
    std::int64_t latest = kNone;
    for (ChannelSite* site : ActiveSites()) {
        if (!site->Alive() || site->WaitingForData() || site->EndOfFile()) continue;
        site->ClearNotice();
        site->PlayCommand(kStepForward);
        latest = std::max(latest, site->CurrentFrameSecond());
    }
    if (latest != kNone && latest != 0) m_clock.SetSecond(latest + 1);
}

void ChannelGroup::StepBackward() {
    m_heartbeat->SetPlayState(PlayState::kStopped);
    WaitOutTick();
    std::int64_t latest = kNone;
    for (ChannelSite* site : ActiveSites()) {
        if (site->Alive() && !site->FirstOfFile()) {
            site->ClearNotice();
            latest = std::max(latest, site->CurrentFrameSecond());
        }
        site->PlayCommand(kStepBackward);
    }
    if (latest != kNone && latest != 0) m_clock.SetSecond(latest - 1);
}

void ChannelGroup::SetSpeedPosition(int position) {
    position = std::clamp(position, 0, kSpeedCodeCount - 1);
    // The heartbeat gets the position first because VolumeFor reads it from there. In the loop
    // SetSpeed comes before SetVolume, since a site ignores an audible volume while its own speed
    // code is not normal.
    m_heartbeat->SetSpeedPosition(position);
    for (ChannelSite* site : ActiveSites()) {
        site->SetSpeed(SpeedCodeOfPosition(position));
        site->SetVolume(VolumeFor(site->ChannelIndex()));
    }
}

void ChannelGroup::TakeSpeed(ChannelSite& site) {
    const int speed = m_heartbeat->SpeedPosition();
    if (speed != kNormalSpeedPosition) site.SetSpeed(SpeedCodeOfPosition(speed));
}

void ChannelGroup::SeekToTime(std::int64_t recordingSecond) {
    m_clock.SetSecond(recordingSecond);
    m_heartbeat->SkipOnce();
    if (MultiChannelMode()) {
        for (auto& site : m_sites) site->SeekToTime(recordingSecond);
    } else if (m_single->Alive()) {
        // Recording seconds become a file position in milliseconds: start 1000 and target 1012
        // give 12000. A target before the start of the file gives 0.
        const std::int64_t offset = (recordingSecond - m_single->StartSecond()) * 1000;
        m_single->PlayCommand(kSeek, offset > 0 ? static_cast<std::uint32_t>(offset) : 0);
    }
}

bool ChannelGroup::OpenNeighbour(int channelIndex, const ChannelOpenRecord& record) {
    if (channelIndex < 0 || channelIndex >= kChannels) return false;
    ChannelSite& site = Site(channelIndex);
    const PlayState state = m_heartbeat->GetPlayState();
    const int speed = m_heartbeat->SpeedPosition();
    if (state == PlayState::kStopped && site.Command() == kStepBackward) {
        return OpenForStepBack(channelIndex, record);
    }
    if (!site.OpenChannel(record)) return false;
    TakeSpeed(site);
    std::int64_t earliestOther = kNone;
    std::int64_t latestOther = kNone;
    for (auto& other : m_sites) {
        if (other.get() == &site || !other->Alive() || other->CurrentFrameSecond() == 0) continue;
        if (other->EndOfFile() && other->BufferedFrames() == 0) continue;
        if (other->FirstOfFile() && other->BufferedFrames() == 0) continue;
        const std::int64_t second = other->CurrentFrameSecond();
        if (earliestOther == kNone || second < earliestOther) earliestOther = second;
        if (latestOther == kNone || second > latestOther) latestOther = second;
    }
    const std::int64_t start = site.StartSecond();
    if (state == PlayState::kBackward) {
        // Backward play goes on from the end of the earlier file.
        const std::int64_t end = start + site.EndPosition() / 1000;
        if (latestOther == kNone || end > latestOther) m_clock.SetSecond(end);
        site.SeekToTime(end);
        site.PlayCommand(kPlayBackward);
        return true;
    }
    if (earliestOther == kNone || start < earliestOther) m_clock.SetSecond(start);
    if (state == PlayState::kForward) {
        site.PlayCommand(speed >= 5 ? kPlayFastForward : kPlayForward);
        site.SetVolume(VolumeFor(channelIndex));
    }
    return true;
}

bool ChannelGroup::OpenForStepBack(int channelIndex, const ChannelOpenRecord& record) {
    if (channelIndex < 0 || channelIndex >= kChannels) return false;
    ChannelSite& site = Site(channelIndex);
    if (!site.OpenChannel(record)) return false;
    TakeSpeed(site);
    site.StepBackFromEnd();
    const std::int64_t last = site.StartSecond() + site.EndPosition() / 1000;
    if (m_clock.Second() > last) m_clock.SetSecond(last);
    return true;
}

void ChannelGroup::Reanchor() {
    const PlayState state = m_heartbeat->GetPlayState();
    if (state == PlayState::kStopped) return;
    const bool forward = state == PlayState::kForward;
    const std::int64_t g = m_clock.Second();
    if (!MultiChannelMode()) {
        ChannelSite& s = *m_single;
        if (!s.Alive()) return;
        const std::int64_t k = s.CurrentFrameSecond();
        if (forward) {
            // The limit is strict: with the picture at 100 a clock at 103 is left alone, and one
            // at 104 goes to 101. A site waiting for data moves the clock whatever the distance.
            if (s.WaitingForData() ||
                (k != 0 && (g - k > kDriftSeconds || k - g > kDriftSeconds))) {
                if (k != 0) m_clock.SetSecond(k + 1);
            }
        } else if (k != 0 &&
                   (s.WaitingForData() || g - k > kDriftSeconds || k - g > kDriftSeconds)) {
            // Backward as forward: a drift of more than 3 s either way brings the time line
            // back to the picture, not only the no-recorded-data mark.
            m_clock.SetSecond(k - 1);
        }
        return;
    }
    bool allWaiting = true;
    bool anyAlive = false;
    std::int64_t earliestWithData = kNone;
    std::int64_t latestWithData = kNone;
    std::int64_t earliestPlaying = kNone;
    std::int64_t latestBackward = kNone;
    for (auto& site : m_sites) {
        if (!site->Alive()) continue;
        anyAlive = true;
        const bool atEnd =
            (site->EndOfFile() || site->FirstOfFile()) && site->BufferedFrames() == 0;
        const bool waiting = site->WaitingForData();
        // One channel that is neither waiting nor played out is enough to keep the clock from
        // jumping over a gap.
        if (!waiting && !atEnd) allWaiting = false;
        const std::int64_t second = site->CurrentFrameSecond();
        if (second == 0) continue;
        const bool hasData = site->BufferedFrames() > 0 || waiting;
        if (hasData) {
            earliestWithData =
                earliestWithData == kNone ? second : std::min(earliestWithData, second);
            latestWithData = std::max(latestWithData, second);
        }
        if (hasData && !atEnd && !waiting) {
            earliestPlaying = earliestPlaying == kNone ? second : std::min(earliestPlaying, second);
        }
        if (!waiting && site->BufferedFrames() >= 11) {
            latestBackward = std::max(latestBackward, second);
        }
    }
    if (!anyAlive) return;
    if (allWaiting) {
        // When no channel can play now, the clock jumps to the nearest data. Going forward with
        // pictures at 500 and 620 it lands on 501, going backward with the same two on 619. If the
        // channels are just played out, it stays.
        if (forward && earliestWithData != kNone) m_clock.SetSecond(earliestWithData + 1);
        if (!forward && latestWithData != kNone) m_clock.SetSecond(latestWithData - 1);
        return;
    }
    // Only a clock that has run ahead of the slowest playing channel is pulled back, for example
    // from 110 to 101 for a picture at 100. The backward case below mirrors this with the latest
    // picture.
    if (forward && earliestPlaying != kNone && g - earliestPlaying > kDriftSeconds) {
        m_clock.SetSecond(earliestPlaying + 1);
    }
    if (!forward && latestBackward != kNone && g - latestBackward < -kDriftSeconds) {
        m_clock.SetSecond(latestBackward - 1);
    }
}

}  // namespace tarnwell::playback
