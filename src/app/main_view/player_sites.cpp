#include "app/main_view/player_sites.h"

#include <QTimeZone>

#include "playback/speed.h"

namespace tarnwell::app {

namespace {
constexpr int kSingle = playback::SingleChannelSite::kChannelIndex;
}  // namespace

PlayerSites::PlayerSites(const ViewerResources* resources)
    : m_group(std::make_unique<playback::ChannelGroup>()) {
    for (int i = 0; i < kWindows; ++i) {
        m_windows[Slot(i)] = std::make_unique<render::VideoWindow>(i, resources);
        m_windows[Slot(i)]->SetChannelMode(i == kSingle ? 0 : 1);
        Site(i).SetDisplay(m_windows[Slot(i)].get());
    }
}

PlayerSites::~PlayerSites() {
    m_group->Shutdown();
    m_group.reset();
}

playback::ChannelSite& PlayerSites::Site(int index) {
    return index == kSingle ? static_cast<playback::ChannelSite&>(m_group->Single())
                            : m_group->Site(index);
}

const playback::ChannelSite& PlayerSites::SiteAt(int index) const {
    return const_cast<PlayerSites*>(this)->Site(index);
}

void PlayerSites::StartHeartbeat() {
    if (m_started) return;
    m_started = m_group->Start();
}

QWidget* PlayerSites::Window(int index) {
    if (index < 0 || index >= kWindows) return nullptr;
    return m_windows[Slot(index)].get();
}

bool PlayerSites::IsOpen(int index) const {
    return SiteAt(index).Alive();
}

bool PlayerSites::IsPlaying(int index) const {
    return SiteAt(index).Alive() && !SiteAt(index).Paused();
}

bool PlayerSites::IsPaused(int index) const {
    return SiteAt(index).Paused();
}

bool PlayerSites::HasAudio(int index) const {
    // Known from the header on, before the first sound starts: the channel that is selected
    // while it opens gets its volume.
    return SiteAt(index).AudioActive() || SiteAt(index).HasSound();
}

QSize PlayerSites::PictureSize(int index) const {
    return m_windows[Slot(index)]->PictureSize();
}

QDateTime PlayerSites::StreamStart(int index) const {
    const playback::ChannelSite& site = SiteAt(index);
    if (!site.Alive() || site.StartSecond() <= 0) return {};
    return QDateTime::fromSecsSinceEpoch(site.StartSecond(), QTimeZone::utc());
}

void PlayerSites::SetMinuteMap(int cell, std::span<const std::uint8_t> minutes) {
    if (cell < 0 || cell >= playback::ChannelGroup::kChannels) return;
    m_minuteMaps[Slot(cell)].assign(minutes.begin(), minutes.end());
}

std::span<const std::uint8_t> PlayerSites::MinuteMap(int index) const {
    if (index < 0 || index >= playback::ChannelGroup::kChannels) return {};
    return m_minuteMaps[Slot(index)];
}

int PlayerSites::FirstOpen(bool multi) const {
    if (!multi) return SiteAt(kSingle).Alive() ? kSingle : -1;
    for (int i = 0; i < playback::ChannelGroup::kChannels; ++i) {
        if (SiteAt(i).Alive()) return i;
    }
    return -1;
}

void PlayerSites::PlayCommand(int index, int command) {
    const bool multi = index != kSingle;
    if (index != FirstOpen(multi)) return;  // the group has already reached this site
    m_group->SetMultiChannelMode(multi);
    switch (command) {
        case playback::kPauseToggle:
            m_group->Pause();
            break;
        case playback::kPlayForward:
            m_group->Play();
            break;
        case playback::kPlayBackward:
            m_group->PlayBackward();
            break;
        case playback::kStepForward:
            m_group->StepForward();
            break;
        case playback::kStepBackward:
            m_group->StepBackward();
            break;
        default:
            Site(index).PlayCommand(command);
            break;
    }
}

void PlayerSites::SetSpeed(int index, int speedCode) {
    Site(index).SetSpeed(speedCode);
    if (index == FirstOpen(index != kSingle)) {
        m_group->Beat().SetSpeedPosition(6 - speedCode);
    }
}

void PlayerSites::SetVolume(int index, int volume) {
    Site(index).SetVolume(volume);
}

void PlayerSites::SetHighlight(int index, bool on) {
    m_windows[Slot(index)]->SetSelected(on);
    if (on && index != kSingle) m_group->SetSelectedChannel(index);
}

void PlayerSites::SetZoom(int index, bool on) {
    m_windows[Slot(index)]->SetDigitalZoom(on);
}

bool PlayerSites::IsZoomed(int index) const {
    return m_windows[Slot(index)]->DigitalZoom();
}

void PlayerSites::SeekTo(bool multiChannel, int position) {
    m_group->SetMultiChannelMode(multiChannel);
    if (multiChannel) {
        // A minute of the hour the cells play: the earliest open channel's hour.
        std::int64_t hourStart = 0;
        for (int i = 0; i < playback::ChannelGroup::kChannels; ++i) {
            const playback::ChannelSite& site = SiteAt(i);
            if (!site.Alive() || site.StartSecond() <= 0) continue;
            const std::int64_t h = site.StartSecond() - site.StartSecond() % 3600;
            if (hourStart == 0 || h < hourStart) hourStart = h;
        }
        if (hourStart == 0) return;
        m_group->SeekToTime(hourStart + static_cast<std::int64_t>(position) * 60);
    } else {
        playback::SingleChannelSite& single = m_group->Single();
        if (!single.Alive()) return;
        m_group->SeekToTime(single.StartSecond() + position / 1000);
    }
}

void PlayerSites::CloseAll(bool multiChannel) {
    const int first = multiChannel ? 0 : kSingle;
    const int last = multiChannel ? playback::ChannelGroup::kChannels : kWindows;
    for (int i = first; i < last; ++i) {
        // A closed window's zoom goes with its channel.
        m_windows[Slot(i)]->SetDigitalZoom(false);
        Site(i).CloseChannel(false, true, m_showLastFrame);
    }
}

void PlayerSites::SetBufferMarks(int low_ms, int high_ms) {
    for (int i = 0; i < kWindows; ++i) Site(i).SetBufferMarks(low_ms, high_ms);
}

void PlayerSites::SetPosShown(int index, bool shown, bool clear) {
    if (index < 0 || index >= kWindows) return;
    Site(index).SetPosDisplayOn(shown);
    render::VideoWindow& window = *m_windows[Slot(index)];
    if (clear || !shown) window.ClearPosLines();
    window.SetPosDisplayOff(!shown);
}

}  // namespace tarnwell::app
