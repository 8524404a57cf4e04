// The file source's side of a site: its packets and events, resuming it and its flow control
// between the water marks. GUI thread (the source's tick and its queued events run there).

#include <cstring>

#include "playback/channel_site.h"
#include "playback/site_internal.h"
#include "playback/speed.h"
#include "playback/texts.h"
#include "ssf/format/recording_time.h"

namespace tarnwell::playback {

using namespace site_detail;

int ChannelSite::Deliver(std::uint8_t* bytes, std::int32_t length, int code, void* user) {
    return static_cast<ChannelSite*>(user)->OnPacket(bytes, length, code);
}

int ChannelSite::OnPacket(std::uint8_t* bytes, std::int32_t length, int code) {
    std::uint8_t* block = code == ssf::kDeliverRecord ? bytes : nullptr;
    if (m_stop || !m_alive) {
        delete[] block;
        return 0;
    }
    const int posBefore = m_pos.Count();
    int queued = 0;
    const ssf::DemuxResult result =
        m_demux.Parse(bytes, static_cast<std::size_t>(length), block, queued);
    if (result == ssf::DemuxResult::kHeadOnly || code == ssf::kDeliverHeader) {
        OnHeader();
        return 1;
    }
    if (m_gateClosed) {
        // Nothing of a protected stream goes on before its password: the source does not read
        // while the gate is closed, and what it read before is not passed on.
        m_video.Clear();
        m_pos.Clear();
        FlushAudio();
        return 1;
    }
    if (m_pos.Count() > posBefore) {
        if (!m_posThread.joinable() && !m_paused) {
            m_posStop = false;
            m_posThread = std::thread([this] { PosThreadMain(); });
        }
        m_posEvent.Set();
    }
    if (result != ssf::DemuxResult::kRecordSeen) return 1;
    if (m_clockSetRequested) {
        m_clockSetRequested = false;
        SetClockFrom(m_demux.FirstTime());
    }
    if (queued != 0) OnFrameQueued();
    if (queued != 0 && m_stepBackReading) OnStepBackFrame();
    TryStartAudio();
    FlowControlCheck();
    return 1;
}

void ChannelSite::OnHeader() {
    const ssf::VideoInfoChunk& v = m_demux.VideoInfo();
    const bool protectedStream = m_demux.PasswordRequired() != 0 && !m_passwordOpened;
    if (v.width != m_width || v.height != m_height || protectedStream) {
        StopDecoding(true);
        m_framesReceived = 0;
    }
    m_width = v.width;
    m_height = v.height;
    const ssf::FileInfoChunk& info = m_demux.FileInfo();
    m_startSecond = ssf::RecordingStartSeconds(info);
    {
        std::lock_guard lock(m_frameInfoLock);
        m_namePrefix = QString::fromStdString(m_demux.CompactDate());
        m_streamChannel = info.channel;
    }
    if (m_display != nullptr) {
        m_display->SetCameraName(QString::fromStdString(m_demux.Title()));
        m_display->SetResolutionText(QString::number(m_width) + QStringLiteral(" x ") +
                                     QString::number(m_height));
    }
    const std::uint64_t opened = m_openGeneration;
    if (protectedStream) {
        // The gate closes before anything of the stream is read: the source stays still and
        // nothing reaches the lists until the password is accepted.
        m_gateClosed = true;
        Post([this, opened] {
            if (opened == m_openGeneration) PasswordCheck(true);
        });
    } else {
        // Not from inside the source's own delivery: the resume reads at once. A seek or a
        // direction change before it has resumed the source itself, from its own position.
        const std::uint64_t generation = m_generation;
        Post([this, generation] {
            if (!m_alive || generation != m_generation) return;
            if (m_stepBackAtOpen) {
                BeginStepBackAtEnd();
            } else {
                ResumeSource();
            }
        });
    }
}

void ChannelSite::OnFrameQueued() {
    m_lastFrameArrival_ms = SteadyNow_ms();
    const int count = m_video.Count();
    if (m_decodingStarted && !m_paused && (count < 2 || m_internalPause)) m_videoEvent.Set();
    ++m_framesReceived;
    if (!m_decodingStarted) {
        if (m_display == nullptr) return;
        DecodeStart start;
        const ssf::VideoInfoChunk& v = m_demux.VideoInfo();
        std::memcpy(start.streamId.data(), &v.guid, std::min(sizeof v.guid, start.streamId.size()));
        start.width = v.width;
        start.height = v.height;
        start.streamFlag = v.flags & 0x20;
        std::uint8_t* payload = nullptr;
        std::int32_t size = 0;
        m_video.Lock();
        m_video.PeekHead(payload, size);
        if (payload != nullptr && size > 0) start.firstFrame.assign(payload, payload + size);
        start.firstTime_ms = m_video.CachedTimeStamp();
        m_video.Unlock();
        start.feed = this;
        // The GUI thread goes on reading the other channels while the decoder opens; a decoder
        // that cannot start reports back through DecodeFailedLate.
        start.waitForDecoder = false;
        SetClockFrom(start.firstTime_ms);
        m_decodingStarted = true;
        if (!m_paused && !Stepping() && m_display->IsHolding()) m_display->ReleasePicture();
        // The first picture of a file is shown as soon as it is decoded, unless the time line has
        // not reached the file's data yet: then the cell waits, and says no data was recorded.
        if (PictureAhead_ms(start.firstTime_ms) <= kResyncThreshold_ms) {
            m_display->DrawNextAtOnce();
        }
        if (!m_display->StartDecode(start)) {
            m_decodingStarted = false;
            m_display->SetStatusText(Tr(kTextStreamCorrupted));
            m_closeStatus = Tr(kTextStreamCorrupted);
            const std::uint64_t opened = m_openGeneration;
            Post([this, opened] {
                if (opened == m_openGeneration) CloseForFault();
            });
        }
        return;
    }
    if (m_paused) return;
    if (m_display != nullptr && m_display->IsHolding() && !Stepping()) {
        m_display->ReleasePicture();
    }
}

bool ChannelSite::TimeLineTarget(std::int64_t& target_ms) const {
    if (m_kind != Kind::kMulti || m_global == nullptr || m_startSecond == 0) return false;
    const GlobalClock::Time g = m_global->Now();
    if (g.second == 0) return false;  // no time line yet
    target_ms = g.MillisecondsSince(m_startSecond);
    return true;
}

std::int64_t ChannelSite::PictureAhead_ms(std::uint32_t position_ms) const {
    std::int64_t target = 0;
    if (!TimeLineTarget(target)) return 0;
    const std::int64_t position = position_ms;
    const int command = m_timing.command;
    const bool backward = command == kPlayBackward || command == kStepBackward;
    return backward ? target - position : position - target;
}

void ChannelSite::SetClockFrom(std::uint32_t position_ms) {
    // A channel of the multi-channel view takes the global time when its first picture is near
    // it or ahead of it: a margin ahead of the picture would stay as an offset (the heartbeat
    // pulls the clock back only past the resynchronisation threshold), and the cell would run
    // that far ahead of the others after every seek and turn; a picture far ahead (a file that
    // starts after a gap) waits for the time line.
    std::int64_t target = 0;
    if (TimeLineTarget(target) && PictureAhead_ms(position_ms) >= -kResyncThreshold_ms) {
        StoreClock(target);
        return;
    }
    const std::int64_t clock = m_timing.clock_ms;
    StoreClock(clock <= kClockSetMargin_ms ? position_ms : position_ms + kClockSetMargin_ms);
}

void ChannelSite::StoreClock(std::int64_t value) {
    m_timing.clock_ms.store(value);
    m_timing.clockMoved.Announce(value);
}

void ChannelSite::OnSourceEvent(ssf::SourceEvent event) {
    if (m_stop || !m_alive) return;
    // A step back that reads to the end of the data shows the last picture it found; the end is
    // where it was meant to stop, not a reason to move on to the next file.
    if (FinishStepBack() && event == ssf::SourceEvent::kEndForward) return;
    switch (event) {
        case ssf::SourceEvent::kReadError:
            // The text stays on the window and the channel stays open, so the user can seek
            // back, play or open another hour; the data read so far ends the file.
            if (m_source && m_display != nullptr) {
                m_display->SetStatusText(
                    QCoreApplication::translate("ssf", m_source->ErrorText().c_str()));
                m_readErrorShown = true;
            }
            [[fallthrough]];
        case ssf::SourceEvent::kEndForward:
            m_endCheck = true;
            m_suppressEnd = false;
            m_endTimer.start();
            return;
        case ssf::SourceEvent::kEndBackward:
            m_startCheck = true;
            m_suppressStart = false;
            m_startTimer.start();
            return;
    }
}

void ChannelSite::CloseForFault() {
    if (!m_alive) return;
    // The failure the site showed (or the read error's text) stays readable after the close,
    // which clears the status.
    const QString status = m_closeStatus;
    m_closeStatus.clear();
    if (m_source) m_source->Close();
    CloseChannel(false, false, true);
    if (!status.isEmpty() && m_display != nullptr) m_display->SetStatusText(status);
}

void ChannelSite::ResumeSource() {
    if (!m_source || m_gateClosed) return;
    m_source->Play(ResumeDirection());
}

void ChannelSite::SendFlowControl(bool resume) {
    if (resume && m_gateClosed) return;
    if (m_source) m_source->SetFlowPaused(!resume);
}

void ChannelSite::FlowControlCheck() {
    // A step back holds the source where its reading stopped.
    if (!m_alive || m_feedLimit_ms >= 0) return;
    const int n = m_video.Count();
    const std::int64_t bytes = m_video.Bytes();
    if (m_resumeAfterStep && n > m_bufferLimit) {
        SendFlowControl(false);
        m_resumeAfterStep = false;
    }
    if (m_flushPending) return;
    // The buffer marks count recording time; a faster speed uses it up that much sooner. A
    // couple of frames always stay, so key frames far apart never starve the picture.
    const std::uint64_t span = std::uint64_t{m_video.Span_ms()} * 8;
    const std::uint64_t rate = RateEighths(m_speedCode);
    const bool aboveHigh = m_highBufferMark_ms > 0 && n > kFramesBelowMarks &&
                           span > std::uint64_t(m_highBufferMark_ms) * rate;
    const bool belowLow = m_lowBufferMark_ms <= 0 || n <= kFramesBelowMarks ||
                          span < std::uint64_t(m_lowBufferMark_ms) * rate;
    // Paused or not, the source stops above the high-water mark (a seek while paused reads on);
    // only playing resumes it below the low one.
    if (!m_internalPause && (n > m_bufferLimit || bytes > kBufferByteCap || aboveHigh)) {
        m_internalPause = true;
        SendFlowControl(false);
    } else if (!m_paused && m_internalPause && n < m_bufferLimit / 2 &&
               bytes <= kBufferByteCap / 2 && belowLow) {
        m_internalPause = false;
        SendFlowControl(true);
    }
}

void ChannelSite::FlushHere() {
    // Under the list's lock, as the decode thread's flush: a decode thread still flushing for an
    // earlier command must not empty the list after the resume that follows has queued new
    // frames.
    m_video.Lock();
    m_video.Clear();
    m_flushPending = false;
    m_video.Unlock();
}

void ChannelSite::ResumeIfNoDecoder() {
    // With no decode thread to empty the list and ask for the resume, the site does both.
    if (m_display != nullptr && m_display->IsDecoding()) return;
    FlushHere();
    ResumeSource();
}

}  // namespace tarnwell::playback
