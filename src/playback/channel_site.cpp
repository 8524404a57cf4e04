#include "playback/channel_site.h"

#include <QCoreApplication>
#include <QDate>
#include <QLocale>
#include <QTime>
#include <cstring>
#include <filesystem>

#include "playback/speed.h"
#include "playback/texts.h"
#include "ssf/crypto/stored_password.h"
#include "ssf/format/bytes.h"
#include "ssf/format/recording_time.h"

namespace tarnwell::playback {
namespace {

using namespace std::chrono_literals;

constexpr int kFlowTimer_ms = 1000;
constexpr int kEndTimer_ms = 500;
// How soon a channel asks again whether another channel's password dialog has closed.
constexpr int kPasswordRetry_ms = 50;
constexpr int kStepResumeFrames = 5;
constexpr int kPosBufferBytes = 1024;
constexpr int kPosTextLimit = 257;
constexpr int kPosWaitStep_ms = 15;
constexpr int kPosWaitSteps = 200;
constexpr std::uint32_t kClockSetMargin_ms = 200;
constexpr std::uint32_t kClockWrap = 4200000000u;
constexpr int kSeekFinishedEvent = 54;
// The source reads this many records per tick at normal speed; faster speeds read more.
constexpr int kUnitsPerTickAtNormal = 3;

QString Tr(const char* text) {
    return QCoreApplication::translate("playback", text);
}

std::int64_t SteadyNow_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

int ChannelSite::s_passwordDialogsUp = 0;

ChannelSite::ChannelSite(int channelIndex, Kind kind, QObject* parent)
    : QObject(parent), m_index(channelIndex), m_kind(kind) {
    m_audio = std::make_unique<media::ChannelAudioPlayer>(&m_audioClockSync);
    m_flowTimer.setInterval(kFlowTimer_ms);
    m_endTimer.setInterval(kEndTimer_ms);
    m_startTimer.setInterval(kEndTimer_ms);
    connect(&m_flowTimer, &QTimer::timeout, this, [this] {
        if (m_alive && !m_paused) FlowControlCheck();
    });
    connect(&m_endTimer, &QTimer::timeout, this, [this] { EndCheck(); });
    connect(&m_startTimer, &QTimer::timeout, this, [this] { StartCheck(); });
    m_flowTimer.start();
}

ChannelSite::~ChannelSite() {
    CloseChannel(true, false, false);
    m_flowTimer.stop();
}

void ChannelSite::SetDisplay(ChannelDisplay* display) {
    m_display = display;
    if (m_display != nullptr) m_display->SetTiming(&m_timing);
}

void ChannelSite::SetSoundSystem(media::SoundSystem* system) {
    if (!m_alive) m_audio = std::make_unique<media::ChannelAudioPlayer>(&m_audioClockSync, system);
}

template <typename F>
void ChannelSite::Post(F&& call) {
    QMetaObject::invokeMethod(this, std::forward<F>(call), Qt::QueuedConnection);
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
    // What was waiting for the old position goes with it.
    m_endCheck = m_startCheck = false;
    m_endTimer.stop();
    m_startTimer.stop();
    m_pos.Clear();
}

// ---------------------------------------------------------------------------------------------
// Open and close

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

void ChannelSite::StopPosThread() {
    m_posStop = true;
    m_posEvent.Set();
    if (m_posThread.joinable()) m_posThread.join();
    m_posStop = false;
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
    ++m_openGeneration;
}

// ---------------------------------------------------------------------------------------------
// Packets from the file source (GUI thread, inside the source's tick)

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
        // Not from inside the source's own delivery: the resume reads at once.
        Post([this, opened] {
            if (m_alive && opened == m_openGeneration) ResumeSource();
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
        // The first picture of a file is shown as soon as it is decoded.
        m_display->DrawNextAtOnce();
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

void ChannelSite::SetClockFrom(std::uint32_t position_ms) {
    const std::uint32_t clock = m_timing.clock_ms;
    StoreClock(clock <= kClockSetMargin_ms ? position_ms : position_ms + kClockSetMargin_ms);
}

void ChannelSite::StoreClock(std::uint32_t value) {
    m_timing.clock_ms.store(value);
    m_timing.clockMoved.Announce(value);
}

// ---------------------------------------------------------------------------------------------
// Messages and flow control (GUI thread)

void ChannelSite::OnSourceEvent(ssf::SourceEvent event) {
    if (m_stop || !m_alive) return;
    switch (event) {
        case ssf::SourceEvent::kReadError:
            // Why the channel closes stays readable on the window.
            if (m_source) {
                m_closeStatus = QCoreApplication::translate("ssf", m_source->ErrorText().c_str());
            }
            CloseForFault();
            return;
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
    if (!m_alive) return;
    const int n = m_video.Count();
    const std::int64_t bytes = m_video.Bytes();
    if (m_resumeAfterStep && n > m_bufferLimit) {
        SendFlowControl(false);
        m_resumeAfterStep = false;
    }
    if (m_flushPending || m_paused) return;
    if (!m_internalPause && (n > m_bufferLimit || bytes > kBufferByteCap)) {
        m_internalPause = true;
        SendFlowControl(false);
    } else if (m_internalPause && n < m_bufferLimit / 2 && bytes <= kBufferByteCap / 2) {
        m_internalPause = false;
        SendFlowControl(true);
    }
}

// ---------------------------------------------------------------------------------------------
// Commands (GUI thread)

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
            ChangeDirection(kPlayForward);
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

void ChannelSite::ChangeDirection(int command) {
    m_paused = false;
    m_internalPause = false;
    // The picture being paced or held is of the old direction: it is dropped before it is released
    // and before the new direction is published, or the decode thread could show it under the new
    // one. The reset after the list is emptied (below) drops any frame taken in between.
    if (m_display != nullptr) m_display->RequestDecoderReset();
    if (m_display != nullptr && m_display->IsHolding()) {
        FlushAudio();
        m_display->SetStatusText({});
        m_display->ReleasePicture();
    }
    const int old = m_timing.command;
    m_timing.command = command;
    if (m_display != nullptr) m_display->SetPlayCommand(command);
    m_resyncSuspended = true;
    if (command >= kPlayForward && command <= kPlayBackward) {
        m_sourceDirection = command;
        // Until a picture of the sought position was taken, the seek's position is where the
        // channel stands; after it, the picture is.
        std::uint32_t position = m_lastFrameTime;
        if (m_seekPending && m_lastFrameGeneration < m_seekGeneration) position = m_seekPosition;
        m_seekPending = false;
        ssf::ReadMode mode = ssf::ReadMode::kForward;
        if (command == kForwardNoStreaming) mode = ssf::ReadMode::kNoReading;
        if (command == kPlayFastForward) mode = ssf::ReadMode::kKeyFramesForward;
        if (command == kPlayBackward) mode = ssf::ReadMode::kKeyFramesBackward;
        if (m_source) m_source->Reposition(position, mode);
    }
    NextGeneration();
    m_flushPending = true;
    m_videoEvent.Set();
    m_restartEvent.Set();
    const bool stepPending = m_stepForwardPending || m_stepBackwardPending;
    // The notices belong to the old direction.
    ClearEndNotices();
    if (m_stepForwardPending) {
        StoreClock(m_lastFrameTime);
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
    if (!stepPending) m_clockSetRequested = true;
    m_resyncSuspended = false;
    ResumeIfNoDecoder();
}

void ChannelSite::TogglePause() {
    bool resume;
    if (m_paused) {
        m_paused = false;
        m_internalPause = false;
        if (m_audioActive) m_audio->Resume();
        resume = true;
    } else {
        if (m_audioActive) m_audio->Stop();
        if (m_display != nullptr) {
            m_display->ReleasePicture();
            m_display->SetStatusText({});
        }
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
        m_display->HoldPicture();
    }
    m_demux.RearmTimeMarks(true);
    m_resyncSuspended = false;
    if (wasPaused) {
        m_paused = true;
        m_internalPause = true;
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
    // The picture after the step is of a new generation; the lines and checks ahead stay.
    ++m_generation;
    if (m_timing.command != command) {
        m_timing.command = command;
        if (m_display != nullptr) m_display->SetPlayCommand(command);
        if (m_audioActive) m_audio->Stop();
        m_audioHeld = true;
    }
    if (m_video.Count() <= kStepResumeFrames) {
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
    const std::uint32_t last = m_lastFrameTime;
    StoreClock(m_timing.clock_ms > kClockSetMargin_ms ? last + kClockSetMargin_ms : last);
    // Enough records per tick for the speed; the queues' flow control bounds what is read.
    if (m_source) {
        const auto times = std::max<std::uint32_t>(RateEighths(speedCode) / 8, 1);
        m_source->SetUnitsPerTick(kUnitsPerTickAtNormal * static_cast<int>(times));
    }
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

void ChannelSite::SetVolume(int position) {
    if (!m_audio) return;
    if (position == -1) {
        m_muted = true;
        if (m_audioActive) {
            m_audio->SetVolume(-1);
            m_audio->Stop();
        }
        m_volume = -1;
        return;
    }
    // Sound only at normal speed: the other speeds keep the channel as it is.
    if (m_speedCode != kNormalSpeedCode) return;
    m_muted = false;
    if (!m_hooks.disableAudio) {
        if (m_audioActive) {
            m_audio->SetVolume(position - 10000);
            if (m_audio->IsStopped() && m_timing.command == kPlayForward && !m_paused &&
                !m_audioHeld) {
                m_audio->Resume();
            }
        }
        m_volume = position;
    }
}

int ChannelSite::GetVolume() const {
    return m_audio ? m_audio->Volume() + 10000 : 0;
}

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
    m_suppressEnd = m_suppressStart = true;
    if (m_display != nullptr) m_display->SetNoticeText({}, true);
}

// ---------------------------------------------------------------------------------------------
// Audio (GUI thread, PumpAudio on the heartbeat)

void ChannelSite::HoldAudio() {
    if (m_audioActive) m_audio->Stop();
    m_audioHeld = true;
    FlushAudio();
}

void ChannelSite::FlushAudio() {
    if (m_audio) m_audio->Output().ClearQueue();
}

void ChannelSite::TryStartAudio() {
    if (m_hooks.disableAudio || !m_audio || !m_audio->IsOpen()) return;
    const bool allowed = m_speedCode == kNormalSpeedCode && m_timing.command == kPlayForward &&
                         !m_paused && !m_audioHeld;
    if (!m_audioActive) {
        if (!allowed) return;
        if (m_audio->Start() != 1) return;
        m_audioActive = true;
        m_audio->SetVolume(m_muted || m_volume < 0 ? -1 : m_volume - 10000);
        if (m_muted) m_audio->Stop();
        return;
    }
    if (allowed && !m_muted && m_audio->IsStopped()) m_audio->Resume();
    if ((!allowed || m_muted) && !m_audio->IsStopped()) m_audio->Stop();
}

bool ChannelSite::AudioPlaying() const {
    return m_alive && m_audioActive && m_audio && !m_audio->IsStopped();
}

std::uint32_t ChannelSite::AudioHeard_ms() const {
    return m_audio ? m_audio->Output().LastTimeStamp() : 0;
}

void ChannelSite::PumpAudio() {
    if (m_alive && m_audioActive && m_audio && !m_audio->IsStopped()) m_audio->Pump();
}

// ---------------------------------------------------------------------------------------------
// The channel clock (heartbeat thread)

void ChannelSite::StepClock(int periods) {
    if (!m_alive || m_paused || periods <= 0) return;
    const int command = m_timing.command;
    const bool forward = command == kPlayForward || command == kPlayFastForward;
    const bool backward = command == kPlayBackward;
    if (forward || backward) {
        // 25 ms at the site's rate, in eighths of a millisecond, fractions carried.
        const std::uint32_t eighths = m_clockFractionEighths + static_cast<std::uint32_t>(periods) *
                                                                   kHeartbeatPeriod_ms *
                                                                   RateEighths(m_speedCode);
        const std::uint32_t step = eighths / 8;
        m_clockFractionEighths = eighths % 8;
        if (forward) {
            m_timing.clock_ms.fetch_add(step);
        } else {
            std::uint32_t old = m_timing.clock_ms.load();
            while (!m_timing.clock_ms.compare_exchange_weak(old, old > step ? old - step : 0)) {
            }
        }
    }
    if (m_global != nullptr && !m_resyncSuspended && m_startSecond != 0) {
        const GlobalClock::Time g = m_global->Now();
        const std::int64_t target = g.MillisecondsSince(m_startSecond);
        std::uint32_t old = m_timing.clock_ms.load();
        const std::int64_t drift = target - static_cast<std::int64_t>(old);
        if (drift > kResyncThreshold_ms || drift < -kResyncThreshold_ms) {
            const std::uint32_t value = target > 0 ? static_cast<std::uint32_t>(target) : 0;
            if (m_timing.clock_ms.compare_exchange_strong(old, value)) ++m_resyncs;
        }
    }
    std::uint32_t old = m_timing.clock_ms.load();
    if (old > kClockWrap) m_timing.clock_ms.compare_exchange_strong(old, 0);
    m_timing.clockMoved.Announce(m_timing.clock_ms.load());
}

bool ChannelSite::WaitingForData() const {
    if (!m_alive || m_global == nullptr || m_startSecond == 0) return false;
    const std::int64_t target = m_global->Now().MillisecondsSince(m_startSecond);
    const std::int64_t picture = m_lastFrameTime;
    const int command = m_timing.command;
    const bool forward = command != kPlayBackward && command != kStepBackward;
    const std::int64_t ahead = forward ? picture - target : target - picture;
    return ahead > kNoDataGap_ms;
}

// ---------------------------------------------------------------------------------------------
// The decode thread's feed

int ChannelSite::FetchVideoFrame(std::uint8_t* buffer, int size, int& flags,
                                 std::uint32_t& time_ms) {
    flags = 0;
    while (!m_stop && !m_decodeStopping) {
        if (!m_flushPending) {
            m_video.Lock();
            std::int32_t newFrame = 0, frameEnd = 0, key = 0;
            std::uint32_t ts = 0;
            const std::int32_t n = m_video.Read(buffer, size, newFrame, frameEnd, ts, key);
            m_video.Unlock();
            if (n > 0) {
                if (newFrame != 0) {
                    m_pieceTime = ts;
                    m_pieceKey = key;
                }
                time_ms = m_pieceTime;
                flags = (frameEnd != 0 ? kPieceFrameEnd : 0) |
                        (m_pieceKey != 0 ? kPieceKeyFrame : 0) |
                        (newFrame != 0 ? kPieceFrameStart : 0);
                if (frameEnd != 0) {
                    m_lastFrameTime = m_pieceTime;
                    m_lastFrameGeneration = m_generation.load();
                    UpdateFrameTime(m_pieceTime);
                    if (m_muted && m_timing.command == kPlayForward &&
                        m_speedCode != kNormalSpeedCode) {
                        std::this_thread::sleep_for(15ms);
                    }
                }
                return n;
            }
            if (frameEnd != 0) continue;  // an empty record was dropped
            // Nothing there: wait for the next frame (or a flush, or the stop).
            m_videoEvent.Wait(100ms);
            continue;
        }
        // Flush: the list is emptied here, where the frames are taken, and the GUI thread is
        // asked to resume the source (which lives on it).
        m_videoEvent.Reset();
        if (!m_restartEvent.Wait(100ms)) continue;
        if (m_stop || m_decodeStopping) break;
        m_video.Lock();
        const bool flush = m_flushPending.exchange(false);
        if (flush) m_video.Clear();
        m_video.Unlock();
        if (flush) {
            const std::uint64_t generation = m_generation;
            Post([this, generation] {
                if (m_alive && generation == m_generation) ResumeSource();
            });
        }
    }
    return 0;
}

void ChannelSite::WakeFetch() {
    m_videoEvent.Set();
    m_restartEvent.Set();
}

void ChannelSite::DecodeFailedLate() {
    const std::uint64_t opened = m_openGeneration;
    Post([this, opened] {
        if (!m_alive || opened != m_openGeneration) return;
        CloseChannel(false, false, true);
        // After the close, which clears the status: why the channel closed stays readable.
        if (m_display != nullptr) m_display->SetStatusText(Tr(kTextStreamCorrupted));
    });
}

void ChannelSite::UpdateFrameTime(std::uint32_t position_ms) {
    const std::int64_t start = m_startSecond;
    const std::int64_t second = ssf::FrameSeconds(start, position_ms);
    m_frameSecond = second;
    m_lastDrawTime = second;
    // The text carries into minutes and hours only and stays at 23 past midnight, as the
    // recorders show it; the second itself carries through the calendar.
    const ssf::CivilTime begin = ssf::CivilFromSeconds(start);
    std::int64_t daySeconds =
        begin.hour * 3600 + begin.minute * 60 + begin.second + position_ms / 1000;
    int hour = static_cast<int>(daySeconds / 3600);
    if (hour > 23) hour = 23;
    const QTime time(hour, static_cast<int>(daySeconds / 60 % 60),
                     static_cast<int>(daySeconds % 60));
    const QDate date(static_cast<int>(begin.year), begin.month, begin.day);
    const QString text = time.toString(QStringLiteral("HH:mm:ss")) + QStringLiteral(" ( ") +
                         QLocale().toString(date, QLocale::ShortFormat) + QStringLiteral(" )");
    QString base;
    {
        std::lock_guard lock(m_frameInfoLock);
        char digits[32];
        std::snprintf(digits, sizeof digits, "%.2d%.2d%.2d_CH%02d", hour, time.minute(),
                      time.second(), m_streamChannel + 1);
        m_snapshotBase = m_namePrefix + QString::fromLatin1(digits);
    }
    if (m_display != nullptr) m_display->SetTimeText(text, position_ms);
}

QString ChannelSite::SnapshotBaseName() const {
    std::lock_guard lock(m_frameInfoLock);
    return m_snapshotBase;
}

// ---------------------------------------------------------------------------------------------
// The POS thread

void ChannelSite::PosThreadMain() {
    std::vector<std::uint8_t> buffer(kPosBufferBytes);
    while (!m_posStop && !m_stop) {
        m_pos.Lock();
        std::int32_t newFrame = 0, frameEnd = 0, key = 0;
        std::uint32_t ts = 0;
        const std::int32_t n =
            m_pos.Read(buffer.data(), kPosBufferBytes, newFrame, frameEnd, ts, key);
        m_pos.Unlock();
        if (n <= 0 && frameEnd == 0) {
            m_posEvent.Wait(200ms);
            continue;
        }
        if (frameEnd == 0) {
            // Longer than the buffer: drop the rest of it.
            std::int32_t more = 0;
            do {
                m_pos.Lock();
                more = m_pos.Read(buffer.data(), kPosBufferBytes, newFrame, frameEnd, ts, key);
                m_pos.Unlock();
            } while (more > 0 && frameEnd == 0);
            continue;
        }
        if (n >= kPosTextLimit) continue;
        // A line taken before a seek, step or direction change is not shown after it.
        const std::uint64_t generation = m_generation;
        int waited = 0;
        while (m_timing.command == kPlayForward && !m_posStop && !m_stop &&
               generation == m_generation &&
               static_cast<std::int64_t>(ts) - static_cast<std::int64_t>(m_lastFrameTime) > 19) {
            // A pause holds the line rather than counting towards dropping it.
            if (!m_paused && ++waited > kPosWaitSteps) break;
            m_posEvent.Wait(std::chrono::milliseconds(kPosWaitStep_ms));
        }
        if (waited > kPosWaitSteps || m_posStop || m_stop || generation != m_generation) continue;
        if (m_display == nullptr) continue;
        if (!m_posDisplayOn) {
            m_display->SetPosDisplayOff(true);
            continue;
        }
        // The text record: a flag word, then the text.
        const bool clearFirst = n >= 4 && ssf::LoadU32(buffer.data()) == 1;
        const int textAt = n >= 4 ? 4 : 0;
        const QString line = QString::fromLocal8Bit(
            reinterpret_cast<const char*>(buffer.data()) + textAt,
            static_cast<qsizetype>(strnlen(reinterpret_cast<const char*>(buffer.data()) + textAt,
                                           static_cast<std::size_t>(n - textAt))));
        m_display->SetPosDisplayOff(false);
        m_display->AddPosLine(line, clearFirst);
    }
}

// ---------------------------------------------------------------------------------------------
// End and start of the data, next and previous files (GUI thread)

ChannelOpenRecord ChannelSite::NeighbourRecord(int fileIndex) const {
    ChannelOpenRecord next = m_record;
    next.filePath =
        m_folder + QStringLiteral("/") + m_fileNames[fileIndex] + QStringLiteral(".ssf");
    return next;
}

void ChannelSite::EndCheck() {
    if (!m_alive || !m_endCheck) {
        m_endTimer.stop();
        return;
    }
    const int margin = m_kind == Kind::kMulti ? kMultiEndMargin_ms : kSingleEndMargin_ms;
    const bool empty = m_video.Count() == 0;
    const std::int64_t toEnd = static_cast<std::int64_t>(m_endPosition) - m_lastFrameTime;
    const bool quiet = SteadyNow_ms() - m_lastFrameArrival_ms > margin;
    if (!empty || (toEnd >= margin && !quiet)) return;
    m_endTimer.stop();
    m_endCheck = false;
    const int next = m_fileIndex + 1;
    if (m_kind == Kind::kMulti && next < m_fileNames.size()) {
        m_fileIndex = next;
        const ChannelOpenRecord record = NeighbourRecord(next);
        Post([this, record] { emit openNextFile(m_index, record); });
        return;
    }
    m_timing.endOfFile = true;
    if (!m_suppressEnd && m_display != nullptr) m_display->SetNoticeText(Tr(kTextEndOfFile), true);
    m_suppressEnd = true;
}

void ChannelSite::StartCheck() {
    if (!m_alive || !m_startCheck) {
        m_startTimer.stop();
        return;
    }
    const int margin = m_kind == Kind::kMulti ? kMultiEndMargin_ms : kSingleEndMargin_ms;
    const bool empty = m_video.Count() == 0;
    const bool atFirst = m_timing.clock_ms <= m_firstPosition + 10;
    const bool quiet = SteadyNow_ms() - m_lastFrameArrival_ms > margin;
    if (!empty || (!atFirst && !quiet)) return;
    m_startTimer.stop();
    m_startCheck = false;
    const int previous = m_fileIndex - 1;
    if (m_kind == Kind::kMulti && previous >= 0 && previous < m_fileNames.size()) {
        m_fileIndex = previous;
        const ChannelOpenRecord record = NeighbourRecord(previous);
        Post([this, record] { emit openPreviousFile(m_index, record); });
        return;
    }
    m_timing.firstOfFile = true;
    if (!m_suppressStart && m_display != nullptr) {
        m_display->SetNoticeText(Tr(kTextFirstOfFile), true);
    }
    m_suppressStart = true;
}

// ---------------------------------------------------------------------------------------------
// Protected files (GUI thread)

void ChannelSite::MakeResumeReady() {
    m_paused = false;
    m_internalPause = false;
    if (m_audioActive) m_audio->Resume();
    SendFlowControl(true);
    if (m_display != nullptr && m_display->IsHolding()) m_display->ReleasePicture();
}

void ChannelSite::PasswordCheck(bool resumeAfter) {
    if (!m_alive || !m_gateClosed || m_passwordCheckRunning) return;
    // One password dialog at a time: the channels of an hour ask one after another, and the
    // ones after the first find the password remembered.
    if (s_passwordDialogsUp > 0) {
        const std::uint64_t generation = m_openGeneration;
        QTimer::singleShot(kPasswordRetry_ms, this, [this, generation, resumeAfter] {
            if (generation == m_openGeneration) PasswordCheck(resumeAfter);
        });
        return;
    }
    const std::uint64_t generation = m_openGeneration;
    const std::string stored = ssf::StoredPasswordText(m_demux.Password().block);
    const ChannelOpenRecord record = m_record;
    ssf::PasswordVerdict verdict = ssf::PasswordVerdict::kRejected;
    if (m_hooks.passwordPrompt != nullptr) {
        std::optional<std::string> local;
        std::optional<std::string>& remembered =
            m_hooks.rememberedPassword != nullptr ? *m_hooks.rememberedPassword : local;
        // The dialog runs its own event loop: nothing of the site is held across it, the gate
        // keeps the channel still meanwhile, and the answer is dropped when the site was closed
        // or reopened.
        m_passwordCheckRunning = true;
        ++s_passwordDialogsUp;
        verdict = ssf::CheckFilePassword(stored, remembered, *m_hooks.passwordPrompt);
        --s_passwordDialogsUp;
        m_passwordCheckRunning = false;
    }
    if (generation != m_openGeneration || !m_alive) return;
    if (verdict == ssf::PasswordVerdict::kAccepted) {
        m_passwordOpened = true;
        m_gateClosed = false;
        Post([this, record] { emit channelOpened(m_index, record); });
        MakeResumeReady();
        if (resumeAfter && !m_stop) ResumeSource();
        return;
    }
    // Refused: the channel closes to its logo, and the window says why.
    CloseChannel(false, false, false);
    if (m_display != nullptr) m_display->SetStatusText(Tr(kTextPasswordWrong));
}

}  // namespace tarnwell::playback
