// A step back: the picture before the one shown. Backward play reads key frames only, so that
// picture is decoded from the key frame at or before it: the source reads forward from there
// until it reaches the picture shown, the feed hands the decoder nothing until then (the picture
// to show is known only once the frame after it has been read), and the display shows only the
// last frame below the picture shown. The other cells do the same, so they stay on one time.
// A group of pictures is decoded per step. GUI thread.

#include <limits>

#include "playback/channel_site.h"
#include "playback/site_internal.h"
#include "playback/speed.h"

namespace tarnwell::playback {

using namespace site_detail;

namespace {

// Records read per tick while a step back reads: a group of pictures in a tick or two.
constexpr int kStepBackUnitsPerTick = 64;

}  // namespace

std::uint32_t ChannelSite::ShownTime_ms() const {
    const std::int64_t shown = m_display != nullptr ? m_display->ShownPicture_ms() : -1;
    return shown >= 0 ? static_cast<std::uint32_t>(shown) : m_lastFrameTime.load();
}

void ChannelSite::StepBack() {
    std::uint32_t shown = ShownTime_ms();
    // A step back whose picture has not been drawn yet: the next one goes on from it.
    if (m_timing.command == kStepBackward && m_stepBackShown_ms >= 0 &&
        m_stepBackShown_ms < shown) {
        shown = static_cast<std::uint32_t>(m_stepBackShown_ms);
    }
    if (m_timing.command != kStepBackward) {
        m_timing.command = kStepBackward;
        m_display->SetPlayCommand(kStepBackward);
    }
    if (m_audioActive) m_audio->Stop();
    m_audioHeld = true;
    NextGeneration();
    ClearEndNotices();
    // The picture in hand belongs to the old position; the one before the picture shown comes
    // through the hold, and only it.
    m_display->RequestDecoderReset();
    if (!m_display->IsHolding()) m_display->HoldPicture();
    FlushHere();
    FlushAudio();
    m_clockSetRequested = false;
    m_demux.RearmTimeMarks(true);
    if (shown <= m_firstPosition) {
        // The first picture of the file: nothing earlier to decode here.
        m_suppressStart = false;
        ReachedFirstPicture(true);
        return;
    }
    m_stepBackTarget_ms = -1;
    m_feedLimit_ms = shown;
    m_stepBackReading = true;
    m_source->RepositionAtKeyFrameBefore(shown - 1, ssf::ReadMode::kForward);
    m_source->SetUnitsPerTick(kStepBackUnitsPerTick);
    // Reads one tick at once: a short group of pictures may be read before this returns.
    m_source->Play(ssf::PlayFrom::kForward);
}

void ChannelSite::OnStepBackFrame() {
    const std::uint32_t t = m_demux.LatestVideo();
    if (static_cast<std::int64_t>(t) < m_feedLimit_ms.load()) {
        m_stepBackTarget_ms = t;
        return;
    }
    FinishStepBack();
}

bool ChannelSite::FinishStepBack() {
    if (!m_stepBackReading) return false;
    if (m_source) {
        // Held where it is: the frames read past the picture shown wait in the list, unread by
        // the feed, until the next command.
        m_source->SetFlowPaused(true);
        const auto times = std::max<std::uint32_t>(RateEighths(m_speedCode) / 8, 1);
        m_source->SetUnitsPerTick(kUnitsPerTickAtNormal * static_cast<int>(times));
    }
    // What was read on the way belongs to pictures already seen.
    m_pos.Clear();
    FlushAudio();
    if (m_stepBackTarget_ms < 0) {
        m_stepBackReading = false;
        m_suppressStart = false;
        ReachedFirstPicture(true);
        return true;
    }
    m_stepBackShown_ms = m_stepBackTarget_ms;
    if (m_display != nullptr) {
        // Before the feed lets the frames go: every picture before the one to show is dropped.
        m_display->ShowFrom(static_cast<std::uint32_t>(m_stepBackTarget_ms));
        // A decode thread started for this file runs unheld until now.
        if (!m_display->IsHolding()) m_display->HoldPicture();
        m_display->StepPicture();
    }
    m_stepBackReading = false;
    m_videoEvent.Set();
    return true;
}

void ChannelSite::StepBackFromEnd() {
    if (!m_alive || !m_source) return;
    m_timing.command = kStepBackward;
    if (m_display != nullptr) m_display->SetPlayCommand(kStepBackward);
    m_audioHeld = true;
    m_stepBackAtOpen = true;
}

void ChannelSite::BeginStepBackAtEnd() {
    m_stepBackAtOpen = false;
    FlushHere();
    m_clockSetRequested = false;
    m_demux.RearmTimeMarks(true);
    m_stepBackTarget_ms = -1;
    // No limit inside the file: the last frame read is the one to show.
    m_feedLimit_ms = std::numeric_limits<std::int64_t>::max();
    m_stepBackReading = true;
    m_source->RepositionAtKeyFrameBefore(m_endPosition, ssf::ReadMode::kForward);
    m_source->SetUnitsPerTick(kStepBackUnitsPerTick);
    m_source->Play(ssf::PlayFrom::kForward);
}

}  // namespace tarnwell::playback
