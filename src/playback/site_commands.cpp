// The play commands of a site: direction, pause, seek, step and speed. GUI thread.

#include "playback/channel_site.h"
#include "playback/site_internal.h"
#include "playback/speed.h"

namespace tarnwell::playback {

using namespace site_detail;

int ChannelSite::PlayCommand(int code, std::uint32_t argument_ms) {
    if (!m_alive) return 0;
    const int command = m_timing.command;
    switch (code) {
        case kPauseToggle:
            TogglePause();
            break;
        case kSeek:
            Seek(argument_ms);
            break;
        case kPlayForward:
            // Paused in forward play, or stepped forward, Play resumes where the pictures are
            // instead of starting again from a key frame; a speed chosen while paused that
            // plays key frames only turns the channel first.
            if (m_paused && command == kPlayForward && m_speedCode > kFastestKeyFramesOnlyCode) {
                TogglePause();
            } else if (m_paused && command == kPlayForward) {
                ChangeDirection(kPlayFastForward);
            } else if (command == kStepForward && m_sourceDirection == kPlayForward &&
                       m_speedCode > kFastestKeyFramesOnlyCode) {
                ContinueAfterSteps();
            } else {
                ChangeDirection(kPlayForward);
            }
            break;
        case kForwardNoStreaming:
        case kPlayBackward:
            if (m_paused && command == code) {
                TogglePause();
            } else {
                ChangeDirection(code);
            }
            break;
        case kPlayFastForward:
            if (m_paused && command == kPlayFastForward) {
                TogglePause();
            } else {
                ChangeDirection(kPlayFastForward);
            }
            break;
        case kStepForward:
            if (command != kPlayForward && command != kStepForward) {
                m_stepForwardPending = true;
                ChangeDirection(kPlayForward);
            }
            Step(kStepForward);
            break;
        case kStepBackward:
            if (m_source && m_display != nullptr && m_display->IsDecoding() && m_decodingStarted) {
                StepBack();
                break;
            }
            if (command != kPlayBackward && command != kStepBackward) {
                m_stepBackwardPending = true;
                ChangeDirection(kPlayBackward);
            }
            Step(kStepBackward);
            break;
        default:
            break;
    }
    return 1;
}

void ChannelSite::ChangeDirection(int command) {
    m_paused = false;
    m_internalPause = false;
    const int old = m_timing.command;
    // Forward out of a step back, into a step forward from backward play, or on in forward play
    // at another speed: on from the picture shown, decoded from the key frame before it, without
    // showing the pictures before it again (the nearest key frame could lie before it).
    const bool pictureOfPosition = m_lastFrameGeneration.load() == m_generation.load();
    const bool seekUnseen = m_seekPending && m_lastFrameGeneration < m_seekGeneration;
    const bool onForward =
        (old == kPlayForward || old == kPlayFastForward) && pictureOfPosition && !seekUnseen;
    const bool fromShown = command == kPlayForward && m_display != nullptr &&
                           m_display->IsDecoding() &&
                           (m_stepForwardPending || old == kStepBackward || onForward);
    const std::uint32_t shown = fromShown ? ShownTime_ms() : 0;
    // The picture being paced or held is of the old direction: it is dropped before it is released
    // and before the new direction is published, or the decode thread could show it under the new
    // one. The reset after the list is emptied (below) drops any frame taken in between; from the
    // picture shown, no picture up to it shows again (a frame of the old direction taken just
    // before the reset included).
    if (m_display != nullptr) m_display->RequestDecoderReset();
    if (fromShown) m_display->ShowFrom(shown + 1);
    if (m_display != nullptr && m_display->IsHolding()) {
        FlushAudio();
        m_display->SetStatusText({});
        m_display->ReleasePicture();
    }
    m_timing.command = command;
    if (m_display != nullptr) m_display->SetPlayCommand(command);
    m_resyncSuspended = true;
    if (command >= kPlayForward && command <= kPlayBackward) {
        m_sourceDirection = command;
        // Until a picture of the sought position was taken, the seek's position is where the
        // channel stands; after it, the picture is.
        std::uint32_t position = m_lastFrameTime;
        // Forward play reads ahead of the picture shown; the clock stands at the picture, so a
        // turn backward goes back from there rather than from what was read ahead.
        const std::int64_t clock = m_timing.clock_ms;
        if (command == kPlayBackward && clock > 0 && clock < position) {
            position = static_cast<std::uint32_t>(clock);
        }
        if (m_seekPending && m_lastFrameGeneration < m_seekGeneration) position = m_seekPosition;
        m_seekPending = false;
        ssf::ReadMode mode = ssf::ReadMode::kForward;
        if (command == kForwardNoStreaming) mode = ssf::ReadMode::kNoReading;
        if (command == kPlayFastForward) mode = ssf::ReadMode::kKeyFramesForward;
        if (command == kPlayBackward) mode = ssf::ReadMode::kKeyFramesBackward;
        if (!m_source) {
        } else if (fromShown) {
            m_source->RepositionAtKeyFrameBefore(shown, mode);
        } else {
            m_source->Reposition(position, mode);
        }
    }
    NextGeneration();
    m_flushPending = true;
    m_videoEvent.Set();
    m_restartEvent.Set();
    const bool stepPending = m_stepForwardPending || m_stepBackwardPending;
    // The notices belong to the old direction.
    ClearEndNotices();
    if (m_stepForwardPending) {
        StoreClock(fromShown ? shown : m_lastFrameTime.load());
        m_stepForwardPending = false;
    } else if (m_stepBackwardPending) {
        m_stepBackwardPending = false;
    }
    m_demux.RearmTimeMarks(true);
    if (command == kPlayForward) {
        if (old != kPlayForward) {
            if (!m_muted) m_audioHeld = m_speedCode != kNormalSpeedCode;
            FlushAudio();
            m_video.Clear();
        }
        m_playingForward = true;
    } else {
        HoldAudio();
        m_video.Clear();
        m_playingForward = false;
    }
    if (m_display != nullptr) m_display->RequestDecoderReset();
    if (fromShown) m_display->ShowFrom(shown + 1);
    if (!stepPending) m_clockSetRequested = true;
    m_resyncSuspended = false;
    ResumeIfNoDecoder();
}

void ChannelSite::ContinueAfterSteps() {
    // The source already reads forward from the pictures shown: they go on at the clock, which
    // the group sets to the global time.
    m_paused = false;
    m_internalPause = false;
    m_timing.command = kPlayForward;
    if (m_display != nullptr) m_display->SetPlayCommand(kPlayForward);
    // From the picture the steps reached (the multi-channel group then puts it on the global
    // time).
    StoreClock(ShownTime_ms());
    if (!m_muted) m_audioHeld = m_speedCode != kNormalSpeedCode;
    if (m_audioActive) m_audio->Resume();
    SendFlowControl(true);
    if (m_display != nullptr && m_display->IsHolding()) m_display->ReleasePicture();
    m_videoEvent.Set();
}

void ChannelSite::TogglePause() {
    bool resume;
    if (m_paused) {
        m_paused = false;
        m_internalPause = false;
        // Sound only at normal speed (a speed chosen while paused holds it).
        if (m_audioActive && !m_audioHeld) m_audio->Resume();
        resume = true;
    } else {
        if (m_audioActive) m_audio->Stop();
        // The clock stands while paused: the pacing draws what is due on it and nothing after,
        // so a cell that had not drawn its due picture yet still does (a hold here would keep it
        // one picture behind the others). The next step holds and lets one picture through.
        if (m_display != nullptr) m_display->SetStatusText({});
        m_paused = true;
        m_internalPause = true;
        resume = false;
        m_clockSetRequested = false;
    }
    SendFlowControl(resume);
    if (m_paused) return;
    if (m_display != nullptr && m_display->IsHolding() && !Stepping()) {
        m_display->ReleasePicture();
    }
    m_videoEvent.Set();
}

void ChannelSite::Seek(std::uint32_t position_ms) {
    if (m_kind == Kind::kSingle) {
        const std::int64_t distance =
            static_cast<std::int64_t>(position_ms) - static_cast<std::int64_t>(m_lastFrameTime);
        if (m_flushPending || m_framesReceived == 0 || (distance < 1001 && distance > -1001)) {
            return;
        }
    }
    const bool wasPaused = m_paused;
    m_paused = false;
    m_internalPause = false;
    if (m_display != nullptr && m_display->IsHolding()) {
        m_display->RequestDecoderReset();
        m_display->SetStatusText({});
    }
    m_resyncSuspended = true;
    if (m_source) m_source->Seek(position_ms);
    NextGeneration();
    ClearEndNotices();
    // Out of a forward step the direction change flushes through the decode thread as usual;
    // otherwise the flush is done here (below).
    const bool throughDirection = m_timing.command == kStepForward;
    if (throughDirection) {
        m_flushPending = true;
        m_seekPending = true;
        m_seekPosition = position_ms;
        m_seekGeneration = m_generation;
        ChangeDirection(kPlayForward);
        m_playingForward = true;
    }
    m_video.Clear();
    if (m_audioActive) m_audio->Stop();
    FlushAudio();
    m_clockSetRequested = true;
    m_restartEvent.Set();
    m_videoEvent.Set();
    if (m_display != nullptr) {
        m_display->RequestDecoderReset();
        m_display->DrawNextAtOnce();
        // One picture, the sought one, goes through the hold: while paused it stays, while
        // playing the frames that follow release the hold.
        m_display->HoldPicture();
        m_display->StepPicture();
    }
    m_demux.RearmTimeMarks(true);
    m_resyncSuspended = false;
    if (wasPaused) {
        // Still paused, with the source reading to the sought picture: flow control stops it at
        // the high-water mark.
        m_paused = true;
        m_internalPause = false;
    }
    Post([this] { emit seekFinished(m_index); });
    if (throughDirection && m_display != nullptr && m_display->IsDecoding()) return;
    // The flush is done here rather than by the decode thread: the list is emptied before the
    // source reads on, so every frame queued from now on is from the new position, and the first
    // of them arrives without waiting for the decode thread to come back to its feed (it may be
    // decoding or pacing a picture, which the reset above makes stale). A seek leaves the source
    // paused: the resume restarts it in the current direction.
    FlushHere();
    ResumeSource();
}

void ChannelSite::SeekToTime(std::int64_t recordingSecond) {
    const std::int64_t start = m_startSecond;
    const std::int64_t offset = (recordingSecond - start) * 1000;
    const std::uint32_t position = offset > 0 ? static_cast<std::uint32_t>(offset) : 0;
    if (m_alive) Seek(position);
    // Play, Pause and the speed go on from the sought position until its first picture is taken,
    // and from the picture after it.
    m_seekPending = true;
    m_seekPosition = position;
    m_seekGeneration = m_generation;
}

void ChannelSite::Step(int command) {
    if (m_timing.command != command) {
        m_timing.command = command;
        if (m_display != nullptr) m_display->SetPlayCommand(command);
        if (m_audioActive) m_audio->Stop();
        m_audioHeld = true;
    }
    // With a flush pending, the flush resumes the source once the list is empty: reading before
    // it would read frames the flush then throws away.
    if (!m_flushPending && m_video.Count() <= kStepResumeFrames) {
        SendFlowControl(true);
        m_resumeAfterStep = true;
        m_internalPause = false;
    }
    if (m_display != nullptr) {
        // Exactly one picture per step, whether the window was running or already holding.
        if (!m_display->IsHolding()) m_display->HoldPicture();
        m_display->StepPicture();
    }
    m_demux.RearmTimeMarks(false);
    m_videoEvent.Set();
}

void ChannelSite::SetSpeed(int speedCode) {
    if (!m_alive || speedCode < 0 || speedCode >= kSpeedCodeCount) return;
    m_speedCode = speedCode;
    // Enough records per tick for the speed; the queues' flow control bounds what is read.
    if (m_source && m_feedLimit_ms < 0) {
        const auto times = std::max<std::uint32_t>(RateEighths(speedCode) / 8, 1);
        m_source->SetUnitsPerTick(kUnitsPerTickAtNormal * static_cast<int>(times));
    }
    if (m_paused || Stepping()) {
        // The picture stays where it is: the speed (and a turn to key frames only, or back)
        // takes effect with the next Play.
        if (!m_muted) m_audioHeld = speedCode != kNormalSpeedCode;
        return;
    }
    const std::uint32_t last = m_lastFrameTime;
    StoreClock(m_timing.clock_ms > kClockSetMargin_ms ? last + kClockSetMargin_ms : last);
    const int command = m_timing.command;
    const bool forwardPlay = command == kPlayForward || command == kPlayFastForward;
    if (speedCode <= kFastestKeyFramesOnlyCode) {
        if (forwardPlay) {
            if (m_paused && command == kPlayFastForward) {
                TogglePause();
            } else {
                ChangeDirection(kPlayFastForward);
            }
            HoldAudio();
            m_video.Clear();
            m_pos.Clear();
        }
    } else if (forwardPlay) {
        ChangeDirection(kPlayForward);
    }
    if (speedCode == kNormalSpeedCode) {
        m_audioHeld = false;
    } else {
        HoldAudio();
    }
}

}  // namespace tarnwell::playback
