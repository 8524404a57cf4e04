// Opening and closing a channel and the site's shared state. GUI thread.

#include "playback/channel_site.h"

#include <algorithm>
#include <filesystem>

#include "playback/site_internal.h"
#include "playback/speed.h"
#include "playback/texts.h"

namespace tarnwell::playback {

using namespace site_detail;

ChannelSite::ChannelSite(int channelIndex, Kind kind, QObject* parent)
    : QObject(parent), m_index(channelIndex), m_kind(kind) {
    m_audio = std::make_unique<media::ChannelAudioPlayer>(&m_audioClockSync);
    m_flowTimer.setInterval(kFlowTimer_ms);
    m_endTimer.setInterval(kEndTimer_ms);
    m_startTimer.setInterval(kEndTimer_ms);
    connect(&m_flowTimer, &QTimer::timeout, this, [this] {
        if (m_alive) FlowControlCheck();
    });
    connect(&m_endTimer, &QTimer::timeout, this, [this] { EndCheck(); });
    connect(&m_startTimer, &QTimer::timeout, this, [this] { StartCheck(); });
    m_flowTimer.start();
}

// Closing as a reopening emits no channelClosed. It also stops the decode thread and joins the POS
// thread, both of which use this object.
ChannelSite::~ChannelSite() {
    CloseChannel(true, false, false);
    m_flowTimer.stop();
}

void ChannelSite::SetDisplay(ChannelDisplay* display) {
    m_display = display;
    if (m_display != nullptr) m_display->SetTiming(&m_timing);
}

void ChannelSite::SetBufferMarks(int low_ms, int high_ms) {
    m_lowBufferMark_ms = low_ms;
    m_highBufferMark_ms = high_ms;
    // Between packets only the flow timer resumes a stopped source: it looks again well before
    // what is left below the low mark has played (every second for the default marks).
    const int period_ms = low_ms > 0 ? low_ms * 3 / 4 : kFlowTimer_ms;
    m_flowTimer.setInterval(std::clamp(period_ms, kFlowTimerMin_ms, kFlowTimer_ms));
}

void ChannelSite::SetSoundSystem(media::SoundSystem* system) {
    // The player is replaced only while the channel is closed, because OpenChannel hands its plain
    // pointer to the demultiplexer.
    if (!m_alive) m_audio = std::make_unique<media::ChannelAudioPlayer>(&m_audioClockSync, system);
}

bool ChannelSite::SourceDirectionForward() const {
    const int c = m_timing.command;
    return c == kPlayForward || c == kPlayFastForward || c == kStepForward;
}

bool ChannelSite::Stepping() const {
    const int c = m_timing.command;
    return c == kStepForward || c == kStepBackward;
}

ssf::PlayFrom ChannelSite::ResumeDirection() const {
    // The single site keeps the source's mode.
    if (m_kind == Kind::kSingle) return ssf::PlayFrom::kCurrent;
    switch (m_sourceDirection) {
        case kPlayFastForward:
            return ssf::PlayFrom::kKeyFramesForward;
        case kPlayBackward:
            return ssf::PlayFrom::kKeyFramesBackward;
        default:
            return ssf::PlayFrom::kForward;
    }
}

void ChannelSite::NextGeneration() {
    ++m_generation;
    // What the lists hold from now on is of the new generation; what they held before is
    // dropped where it is taken, should a clear below or a flush miss it.
    m_video.SetGeneration(m_generation);
    m_pos.SetGeneration(m_generation);
    // A step back in progress ends with the command that follows it.
    m_stepBackReading = false;
    m_feedLimit_ms = -1;
    m_stepBackShown_ms = -1;
    // The lines shown belong to the old position.
    if (m_display != nullptr) m_display->ClearPosLines();
    if (m_readErrorShown) {
        m_readErrorShown = false;
        if (m_display != nullptr) m_display->SetStatusText({});
    }
    // What was waiting for the old position goes with it.
    m_endCheck = m_startCheck = false;
    m_endTimer.stop();
    m_startTimer.stop();
    m_pos.Clear();
}

bool ChannelSite::OpenChannel(const ChannelOpenRecord& record) {
    std::lock_guard lock(m_openLock);
    if (record.mode == ChannelOpenRecord::kModeBackupFile) {
        std::error_code ec;
        const std::filesystem::path path = record.filePath.toStdString();
        if (!std::filesystem::is_regular_file(path, ec)) return false;
        if (std::filesystem::file_size(path, ec) == 0 || ec) return false;
    }
    if (m_display != nullptr) m_display->ClearPosLines();
    m_timing.endOfFile = false;
    m_timing.firstOfFile = false;
    m_endCheck = m_startCheck = false;
    m_suppressEnd = m_suppressStart = true;
    m_framesReceived = 0;
    m_clockSetRequested = true;

    m_stop = true;
    m_videoEvent.Set();
    m_restartEvent.Set();
    m_posEvent.Set();
    CloseChannel(true, false, false);
    m_stop = false;
    m_flushPending = false;
    m_restartEvent.Reset();

    if (!record.noteText.isEmpty()) return false;
    ++m_openGeneration;
    NextGeneration();
    m_timing.command = kPlayForward;
    m_sourceDirection = kPlayForward;
    m_internalPause = false;
    m_record = record;
    m_record.channelIndex = m_index;
    m_passwordOpened = false;
    m_gateClosed = false;
    m_stepBackAtOpen = false;
    m_audioHeld = false;
    m_lastFrameTime = 0;
    m_frameSecond = 0;
    StoreClock(0);
    if (m_display != nullptr) {
        m_display->SetTiming(&m_timing);
        m_display->SetPlayCommand(kPlayForward);
    }

    m_bufferLimit = m_kind == Kind::kMulti ? kMultiBufferLimit : kSingleBufferLimit;
    if (m_display != nullptr) {
        m_display->SetTitle(record.title);
        m_display->SetStatusText({});
    }
    m_source = std::make_unique<ssf::FileFrameSource>();
    m_source->SetUnitsPerTick(kUnitsPerTickAtNormal);
    m_source->SetEventHandler([this](ssf::SourceEvent event) { OnSourceEvent(event); });
    const auto fail = [this] {
        if (m_hooks.showError) {
            m_hooks.showError(QCoreApplication::translate("ssf", m_source->ErrorText().c_str()));
        }
        m_source.reset();
        if (m_display != nullptr) m_display->SetStatusText(Tr(kTextFileOpenFailure));
        return false;
    };
    if (!m_source->Open(record.filePath.toStdString())) {
        return fail();
    }
    m_endPosition = m_source->EndTime();
    m_firstPosition = m_source->Index().Empty() ? 0 : m_source->Index().Entries().front().time_ms;
    m_demux.Init(&m_video, &m_pos, m_audio.get(), nullptr, nullptr, nullptr);
    m_alive = true;  // the header's packet must be accepted
    if (!m_source->Start(&ChannelSite::Deliver, this)) {
        m_alive = false;
        m_demux.Reset();
        return fail();
    }
    const ChannelOpenRecord opened = m_record;
    Post([this, opened] { emit channelOpened(m_index, opened); });
    SetVolume(GetVolume());
    return true;
}

void ChannelSite::StopDecoding(bool keepPicture) {
    if (m_display != nullptr && m_display->IsDecoding()) {
        // The fetch must return even though the site stays open, or the window would wait for
        // its decode thread forever.
        m_decodeStopping = true;
        m_videoEvent.Set();
        m_restartEvent.Set();
        m_display->StopDecode(keepPicture);
        m_decodeStopping = false;
    }
    // With this cleared, the next queued frame starts the decoder again through OnFrameQueued.
    m_decodingStarted = false;
}

void ChannelSite::CloseChannel(bool reopening, bool clearTexts, bool keepPicture) {
    std::lock_guard lock(m_openLock);
    m_speedCode = kNormalSpeedCode;
    m_endCheck = m_startCheck = false;
    m_endTimer.stop();
    m_startTimer.stop();
    m_stop = true;
    const bool wasAlive = m_alive.exchange(false);
    m_frameSecond = 0;
    if (m_audioActive) {
        m_audio->Stop();
        m_audioActive = false;
        FlushAudio();
    }
    if (wasAlive && !reopening) Post([this] { emit channelClosed(m_index); });
    m_pos.Clear();
    StopPosThread();
    if (m_display != nullptr) {
        m_display->ClearPosLines();
        if (reopening || clearTexts) {
            m_display->ClearChannelLabel();
            m_display->SetResolutionText({});
            m_display->SetTimeText({}, 0);
        }
    }
    if (m_source) m_source->Close();
    m_videoEvent.Set();
    m_restartEvent.Set();
    StopDecoding(keepPicture);
    m_demux.Reset();
    m_framesReceived = 0;
    m_video.Clear();
    m_audio->Stop();
    FlushAudio();
    // The player keeps its device: opening it again is slow, and the next file of the channel
    // usually has the same sound format (the demultiplexer reopens it when not).
    m_audioActive = false;
    m_paused = false;
    m_internalPause = false;
    if (m_display != nullptr && m_source) m_display->SetStatusText({});
    m_source.reset();
    m_width = m_height = 0;
    m_flushPending = false;
    m_stepForwardPending = m_stepBackwardPending = false;
    m_seekPending = false;
    m_resumeAfterStep = false;
    m_clockSetRequested = true;
    m_gateClosed = false;
    m_readErrorShown = false;
    ++m_openGeneration;
}

// The names come without folder or extension, which NeighbourRecord adds. The index is the place
// of the open file in the list, and EndCheck and StartCheck move it.
void ChannelSite::SetFileList(const QString& folder, const QStringList& names, int index) {
    m_folder = folder;
    m_fileNames = names;
    m_fileIndex = index;
}

void ChannelSite::ClearEndNotices() {
    if (!m_timing.endOfFile && !m_timing.firstOfFile) return;
    m_timing.endOfFile = false;
    m_timing.firstOfFile = false;
    if (m_display != nullptr) m_display->SetNoticeText({}, true);
}

void ChannelSite::ClearNotice() {
    m_timing.endOfFile = false;
    m_timing.firstOfFile = false;
    // The notice stays away until the source reports an end again, even if a check is still
    // running.
    m_suppressEnd = m_suppressStart = true;
    if (m_display != nullptr) m_display->SetNoticeText({}, true);
}

}  // namespace tarnwell::playback
