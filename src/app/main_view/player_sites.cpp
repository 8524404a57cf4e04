#include "app/main_view/player_sites.h"

#include <QCoreApplication>
#include <QTimeZone>
#include <algorithm>

#include "playback/speed.h"
#include "playback/texts.h"

namespace tarnwell::app {

namespace {
constexpr int kSingle = playback::SingleChannelSite::kChannelIndex;
constexpr std::int64_t kHour_s = 3600;
constexpr std::int64_t kMinute_s = 60;
}  // namespace

// The group is made in the initializer list because the loop already asks it for each site.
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
    // A start that returns false leaves the flag down, so a later call tries again.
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
    // A start of 0 or less counts as unknown and gives the same invalid time as a closed channel.
    if (!site.Alive() || site.StartSecond() <= 0) return {};
    return QDateTime::fromSecsSinceEpoch(site.StartSecond(), QTimeZone::utc());
}

void PlayerSites::SetMinuteMap(int cell, std::span<const std::uint8_t> minutes) {
    if (cell < 0 || cell >= playback::ChannelGroup::kChannels) return;
    // The bytes are copied, so the caller's buffer may go. A span handed out by MinuteMap points
    // into this vector and must not be kept across the next call for the same cell.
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
    // With cells 3 and 7 open, the call for 3 pauses both through the group and the call for 7
    // ends here; a second toggle would undo the first.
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
        // The position runs opposite to the code: code 0 ("8x") gives 6, code 6 ("1/8x") gives 0.
        // Each site gets its own speed above, but only the first open one reports it to the
        // heartbeat.
        m_group->Beat().SetSpeedPosition(6 - speedCode);
    }
}

void PlayerSites::SetVolume(int index, int volume) {
    Site(index).SetVolume(volume);
}

void PlayerSites::SetHighlight(int index, bool on) {
    m_windows[Slot(index)]->SetSelected(on);
    // Switching a highlight off leaves the group's selected channel as it was.
    if (on && index != kSingle) m_group->SetSelectedChannel(index);
}

void PlayerSites::SetZoom(int index, bool on) {
    m_windows[Slot(index)]->SetDigitalZoom(on);
}

bool PlayerSites::IsZoomed(int index) const {
    return m_windows[Slot(index)]->DigitalZoom();
}

void PlayerSites::SetChannelFiles(int cell, ChannelMinuteMap files) {
    if (cell < 0 || cell >= playback::ChannelGroup::kChannels) return;
    m_files[Slot(cell)] = std::move(files);
}

const ChannelMinuteMap& PlayerSites::ChannelFiles(int cell) const {
    static const ChannelMinuteMap kNone;
    if (cell < 0 || cell >= playback::ChannelGroup::kChannels) return kNone;
    return m_files[Slot(cell)];
}

void PlayerSites::SeekTo(bool multiChannel, int position) {
    m_group->SetMultiChannelMode(multiChannel);
    if (multiChannel) {
        SeekCells(position);
    } else {
        playback::SingleChannelSite& single = m_group->Single();
        if (!single.Alive()) return;
        m_group->SeekToTime(single.StartSecond() + position / 1000);
    }
}

void PlayerSites::SeekCells(int minute) {
    // The minute is one of the opened hour; a cell playing a file of its own (a drop) gives the
    // hour when no hour is open.
    std::int64_t hourStart = 0;
    for (const ChannelMinuteMap& files : m_files) {
        if (files.HasData()) {
            hourStart = files.HourStart();
            break;
        }
    }
    for (int i = 0; hourStart == 0 && i < playback::ChannelGroup::kChannels; ++i) {
        const playback::ChannelSite& site = SiteAt(i);
        if (site.Alive() && site.StartSecond() > 0) {
            hourStart = site.StartSecond() - site.StartSecond() % kHour_s;
        }
    }
    if (hourStart == 0) return;
    const std::int64_t target = hourStart + static_cast<std::int64_t>(minute) * kMinute_s;
    // The direction the channels play in decides which way a channel without data at the minute
    // looks for it: the first open cell's, else the time line's.
    bool forward = m_group->Beat().GetPlayState() != playback::PlayState::kBackward;
    if (const int first = FirstOpen(true); first >= 0) {
        const int command = SiteAt(first).Command();
        forward = command != playback::kPlayBackward && command != playback::kStepBackward;
    }

    struct Plan {
        enum class Kind { kNone, kSeekHere, kOpen, kNoData } kind = Kind::kNone;
        int fileIndex = -1;
        std::int64_t second = 0;
    };
    std::array<Plan, playback::ChannelGroup::kChannels> plans{};
    std::int64_t reached = 0;
    for (int c = 0; c < playback::ChannelGroup::kChannels; ++c) {
        Plan& plan = plans[Slot(c)];
        const playback::ChannelSite& site = SiteAt(c);
        const ChannelMinuteMap& files = m_files[Slot(c)];
        // Without a map (or without any readable time range in it) the cell seeks inside its
        // file.
        if (files.Empty() || !files.HasData()) {
            if (!site.Alive() || site.StartSecond() <= 0) continue;
            const std::int64_t end = site.StartSecond() + site.EndPosition() / 1000;
            plan = {Plan::Kind::kSeekHere, site.FileIndex(),
                    std::clamp(target, site.StartSecond(), std::max(end, site.StartSecond()))};
        } else {
            const int at = files.MinuteWithData(minute, forward);
            if (at < 0) {
                plan.kind = Plan::Kind::kNoData;
                continue;
            }
            const MinuteFile& file = files.At(at);
            const bool here = site.Alive() && file.fileIndex == site.FileIndex();
            plan = {here ? Plan::Kind::kSeekHere : Plan::Kind::kOpen, file.fileIndex,
                    std::clamp(target, file.start_s, file.end_s)};
        }
        if (reached == 0 || (forward ? plan.second < reached : plan.second > reached)) {
            reached = plan.second;
        }
    }

    // Past every recording of the hour that way, nothing moves: emptying every cell would leave
    // nothing to seek back with.
    if (reached == 0) return;
    // The time line goes first, next to the pictures reached (the earliest in forward play, the
    // latest backward), so no channel clock is pulled back to the old time meanwhile.
    m_group->Clock().SetSecond(reached);
    m_group->Beat().SkipOnce();
    const playback::PlayState state = m_group->Beat().GetPlayState();
    for (int c = 0; c < playback::ChannelGroup::kChannels; ++c) {
        const Plan& plan = plans[Slot(c)];
        playback::ChannelSite& site = Site(c);
        switch (plan.kind) {
            case Plan::Kind::kNone:
                break;
            case Plan::Kind::kSeekHere:
                site.ClearNotice();
                site.SeekToTime(plan.second);
                break;
            case Plan::Kind::kOpen: {
                const ChannelMinuteMap& files = m_files[Slot(c)];
                const QString path = files.PathOf(plan.fileIndex);
                site.SetFileList(files.Folder(), files.Names(), plan.fileIndex);
                if (m_beforeOpen) m_beforeOpen(c, path);
                playback::ChannelOpenRecord record;
                record.filePath = path;
                record.channelIndex = c;
                if (!site.OpenChannel(record)) break;
                site.ClearNotice();
                m_group->TakeSpeed(site);
                // A paused channel stays paused on the sought picture; the pause goes first, so
                // that the source still reads up to it.
                if (state == playback::PlayState::kStopped)
                    site.PlayCommand(playback::kPauseToggle);
                // A file starting after the sought time is left at its start: the channel waits
                // there with its notice until the time line comes (a seek would show its first
                // picture at once).
                if (!forward || plan.second <= target) site.SeekToTime(plan.second);
                if (state == playback::PlayState::kBackward) {
                    site.PlayCommand(playback::kPlayBackward);
                } else if (state == playback::PlayState::kForward &&
                           m_group->Beat().SpeedPosition() >= 5) {
                    site.PlayCommand(playback::kPlayFastForward);
                }
                break;
            }
            case Plan::Kind::kNoData:
                // Nothing more of the channel this way in the hour: it leaves the time line (an
                // open channel far from it would pull it back) and says why it is empty.
                if (site.Alive()) site.CloseChannel(false, true);
                m_windows[Slot(c)]->SetNoticeText({}, false);
                m_windows[Slot(c)]->SetStatusText(
                    QCoreApplication::translate("playback", playback::kTextNoRecordedData));
                break;
        }
    }
}

void PlayerSites::CloseAll(bool multiChannel) {
    if (multiChannel) {
        for (ChannelMinuteMap& files : m_files) files = ChannelMinuteMap();
    }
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
