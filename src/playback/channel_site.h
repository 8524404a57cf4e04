#pragma once
// ChannelSite: the player of one channel. It opens one backup file through a file source, steers
// the source with play commands, demultiplexes what it delivers into a video frame list, a POS
// list and the audio player, feeds the video frames to its display's decode thread, keeps the
// channel clock, throttles the source between two water marks, notices the ends of the data and,
// for a multi-channel site, asks for the neighbouring file of its channel.
// SingleChannelSite (single_channel_site.h) is the same player with the single-channel rules.
// Its implementation is split by the thread that runs it: channel_site.cpp (open, close),
// site_source_flow.cpp (the source and its flow control), site_commands.cpp, site_audio.cpp,
// site_end_checks.cpp and site_password_gate.cpp on the GUI thread; site_clock.cpp on the
// heartbeat; site_decode_feed.cpp on the window's decode thread; site_pos_lines.cpp on the site's
// POS thread.
//
// Threads:
// - GUI thread: every public operation except those marked otherwise; the site's messages and
//   timers; the file source's tick with OnPacket. The site must be created on it.
// - heartbeat: StepClock, PumpAudio and the state readers marked "any thread".
// - the display's decode thread: the VideoFrameFeed calls.
// - the site's own POS thread.
// Values shared between them are atomics; the frame lists have their own locks; texts handed to
// the display go through its text lock. No lock is held across a dialog: after the password
// dialog the site checks its open generation and drops the answer when the file changed.
// The file source is driven by typed calls and its events arrive queued on the GUI thread; what
// the site posts to itself carries the generation it was made under and is dropped when the
// channel has moved on (opened, sought, stepped or turned) since.
// Ownership: the site owns its source, demultiplexer, lists, audio player and POS thread; the
// display and the hooks' targets are borrowed and must outlive the site (or be detached with
// SetDisplay(nullptr) while closed).

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

#include "media/audio_output/channel_audio_player.h"
#include "playback/auto_reset_event.h"
#include "playback/channel_display.h"
#include "playback/channel_open_record.h"
#include "playback/global_clock.h"
#include "playback/site_hooks.h"
#include "ssf/format/frame_queue.h"
#include "ssf/source/demuxer.h"
#include "ssf/source/frame_source.h"

namespace tarnwell::playback {

// Commands of PlayCommand besides the PlayCommandCode values.
constexpr int kPauseToggle = 10;
constexpr int kSeek = 12;
constexpr int kForwardNoStreaming = 14;

class ChannelSite : public QObject, public VideoFrameFeed {
    Q_OBJECT

  public:
    enum class Kind { kMulti, kSingle };

    static constexpr int kMultiBufferLimit = 90;
    static constexpr int kSingleBufferLimit = 300;
    static constexpr std::int64_t kBufferByteCap = 64ll << 20;
    static constexpr int kMultiEndMargin_ms = 3000;
    static constexpr int kSingleEndMargin_ms = 1000;
    static constexpr int kResyncThreshold_ms = 2000;
    static constexpr int kNoDataGap_ms = 3500;

    ChannelSite(int channelIndex, Kind kind, QObject* parent = nullptr);
    ~ChannelSite() override;

    // --- set-up (GUI thread) ---
    void SetDisplay(ChannelDisplay* display);
    void SetHooks(SiteHooks hooks) { m_hooks = std::move(hooks); }
    void SetGlobalClock(const GlobalClock* clock) { m_global = clock; }
    // The sound system for the audio player; null: the process-wide one.
    void SetSoundSystem(media::SoundSystem* system);

    // --- the view's operations (GUI thread) ---
    bool OpenChannel(const ChannelOpenRecord& record);
    void CloseChannel(bool reopening = false, bool clearTexts = false, bool keepPicture = false);
    // 0 when the site is not open, else 1.
    int PlayCommand(int code, std::uint32_t argument_ms = 0);
    void SetSpeed(int speedCode);
    void SetVolume(int position);  // 0..10000, -1 mute
    int GetVolume() const;
    void SeekToTime(std::int64_t recordingSecond);  // multi-channel sites
    void SetFileList(const QString& folder, const QStringList& names, int index);
    // Just opened for a step back from the file after it: shows this file's last picture,
    // decoded from its last key frame, and stays stepping back.
    void StepBackFromEnd();
    // A step back asked for the file before the first of the list and there is none.
    void NoEarlierFile();
    void ClearNotice();
    void SetPosDisplayOn(bool on) { m_posDisplayOn = on; }
    // The buffer marks of the settings: the source stops reading ahead once the frames held span
    // more than `high_ms` of recording (at normal speed; a faster speed reads as much further
    // ahead) and reads on below `low_ms`. 0: only the frame and byte limits bound it.
    void SetBufferMarks(int low_ms, int high_ms);
    // The group's pause and play put every channel clock on one time.
    void SetClock(std::int64_t clock_ms) { StoreClock(clock_ms); }
    // The picture due on the channel clock is on screen: the frame the decode thread took last
    // is either drawn or not due yet (also true when nothing decodes). GUI thread.
    bool DrewDuePicture() const;

    // --- the heartbeat (heartbeat thread) ---
    // One 25 ms step of the channel clock at the site's speed, `periods` times, then the
    // resynchronisation with the global time.
    void StepClock(int periods);
    void PumpAudio();

    // --- state (any thread) ---
    int ChannelIndex() const { return m_index; }
    Kind SiteKind() const { return m_kind; }
    bool Alive() const { return m_alive; }
    bool Paused() const { return m_paused; }
    bool InternalPause() const { return m_internalPause; }
    int BufferedFrames() { return m_video.Count(); }
    bool FirstOfFile() const { return m_timing.firstOfFile; }
    bool EndOfFile() const { return m_timing.endOfFile; }
    int FileIndex() const { return m_fileIndex; }
    std::int64_t LastDrawTime() const { return m_lastDrawTime; }
    int Volume() const { return m_volume; }
    int Command() const { return m_timing.command; }
    int SpeedCode() const { return m_speedCode; }
    bool FlushPending() const { return m_flushPending; }
    std::int64_t CurrentFrameSecond() const { return m_frameSecond; }
    // The time of the picture last taken for display, in ms past StartSecond; -1 when none was
    // taken since the channel last moved (opened, sought or turned).
    std::int64_t PictureTime_ms() const {
        if (!m_alive || m_lastFrameGeneration.load() != m_generation.load()) return -1;
        return m_lastFrameTime.load();
    }
    // The time of the picture on screen, in ms past StartSecond; -1 when none was shown since the
    // channel last moved. Ahead of it, PictureTime_ms may already be waiting to fall due (a whole
    // key-frame interval at 8x and backward).
    std::int64_t ShownPictureTime_ms() const {
        if (!m_alive || m_shownGeneration.load() != m_generation.load()) return -1;
        return m_shownTime_ms.load();
    }
    // Negative while the time line is before the file's data.
    std::int64_t ClockMs() const { return m_timing.clock_ms; }
    std::uint32_t LastFrameTime() const { return m_lastFrameTime; }
    std::uint32_t EndPosition() const { return m_endPosition; }
    std::int64_t StartSecond() const { return m_startSecond; }
    bool AudioActive() const { return m_audioActive; }
    // The stream open carries sound the audio player is open for, whether or not it has started
    // yet (GUI thread).
    bool HasSound() const {
        return m_alive && m_audio && m_audio->IsOpenFor(m_demux.AudioInfo().guid);
    }
    // Sound is being played out (started and not paused).
    bool AudioPlaying() const;
    // Coded sound frames the demultiplexer handed to the channel's audio player so far.
    std::uint64_t SoundFramesFed() const { return m_audio ? m_audio->FramesFed() : 0; }
    // Stream time of the sound last played out.
    std::uint32_t AudioHeard_ms() const;
    bool SourceDirectionForward() const;
    int BufferLimit() const { return m_bufferLimit; }
    // The displayed picture is far (> 3.5 s) from the time line: the channel waits for data.
    bool WaitingForData() const;
    // How often the heartbeat pulled the clock back to the global time.
    int ResyncCount() const { return m_resyncs; }
    // File-name stem for snapshots of the current picture.
    QString SnapshotBaseName() const;
    const ChannelTiming& Timing() const { return m_timing; }
    ChannelDisplay* Display() const { return m_display; }
    ssf::FileFrameSource* Source() { return m_source.get(); }  // GUI thread

    // --- VideoFrameFeed (decode thread) ---
    int FetchVideoFrame(std::uint8_t* buffer, int size, int& flags,
                        std::uint32_t& time_ms) override;
    void WakeFetch() override;
    void PictureShown(std::uint32_t time_ms) override;
    void DecodeFailedLate() override;

  signals:
    // Posted (queued) to the view; the records are the receiver's copies.
    void channelOpened(int channelIndex, tarnwell::playback::ChannelOpenRecord record);
    void channelClosed(int channelIndex);
    void openNextFile(int channelIndex, tarnwell::playback::ChannelOpenRecord record);
    void openPreviousFile(int channelIndex, tarnwell::playback::ChannelOpenRecord record);
    void seekFinished(int channelIndex);
    // A step back at the first picture of the first file of the list: the view may open the
    // channel's last file of an earlier hour (and call StepBackFromEnd), or NoEarlierFile.
    void stepBackBeforeFirstFile(int channelIndex);

  private:
    // channel_site.cpp (GUI thread): open, close and the shared state.
    void StopDecoding(bool keepPicture);
    // A new channel generation (open, seek, direction change): what was in flight for the old one
    // is dropped where it arrives, and the POS lines shown go.
    void NextGeneration();
    void ClearEndNotices();
    bool Stepping() const;
    // Queues `call` to the GUI thread (from any thread).
    template <typename F>
    void Post(F&& call) {
        QMetaObject::invokeMethod(this, std::forward<F>(call), Qt::QueuedConnection);
    }

    // site_source_flow.cpp (GUI thread): the source's packets and events, resume, flow control.
    static int Deliver(std::uint8_t* bytes, std::int32_t length, int code, void* user);
    int OnPacket(std::uint8_t* bytes, std::int32_t length, int code);
    void OnHeader();
    void OnFrameQueued();
    void OnSourceEvent(ssf::SourceEvent event);
    // Closes after a read error or a failure the site showed, keeping the picture and the text.
    void CloseForFault();
    void ResumeSource();
    ssf::PlayFrom ResumeDirection() const;
    void ResumeIfNoDecoder();
    void SendFlowControl(bool resume);
    void FlowControlCheck();
    // Empties the video list and ends a pending flush, on the GUI thread.
    void FlushHere();
    // The global time as a position in this multi-channel site's file; false without one.
    bool TimeLineTarget(std::int64_t& target_ms) const;
    // How far the picture at `position_ms` lies ahead of the time line in the play direction
    // (negative: behind it); 0 without a time line.
    std::int64_t PictureAhead_ms(std::uint32_t position_ms) const;
    void SetClockFrom(std::uint32_t position_ms);
    void StoreClock(std::int64_t value);

    // site_commands.cpp (GUI thread).
    void ChangeDirection(int command);
    void TogglePause();
    void Seek(std::uint32_t position_ms);
    void Step(int command);
    // Play out of forward steps: the pictures go on from the one shown, without a new read.
    void ContinueAfterSteps();

    // site_step_back.cpp (GUI thread): a step back to the picture before the one shown, decoded
    // from the key frame before it.
    void StepBack();
    // Every video frame queued while a step back reads.
    void OnStepBackFrame();
    // False when no step back was reading.
    bool FinishStepBack();
    // The time of the picture on screen (the last one taken when the display cannot tell).
    std::uint32_t ShownTime_ms() const;

    // site_audio.cpp (GUI thread).
    void TryStartAudio();
    void HoldAudio();
    void FlushAudio();

    // site_decode_feed.cpp (decode thread).
    void UpdateFrameTime(std::uint32_t position_ms);

    // site_pos_lines.cpp: the POS thread's loop, and its stop (GUI thread).
    void StopPosThread();
    void PosThreadMain();

    // site_end_checks.cpp (GUI thread).
    void EndCheck();
    void StartCheck();
    // Nothing earlier in this file: the previous file of the channel, or "First of File"
    // (`askView`: a step back asks the view for an earlier hour first).
    void ReachedFirstPicture(bool askView = false);
    // The reading of a StepBackFromEnd, once the header is in.
    void BeginStepBackAtEnd();
    ChannelOpenRecord NeighbourRecord(int fileIndex) const;

    // site_password_gate.cpp (GUI thread).
    void PasswordCheck(bool resumeAfter);
    void MakeResumeReady();

    const int m_index;
    const Kind m_kind;
    ChannelDisplay* m_display = nullptr;
    SiteHooks m_hooks;
    const GlobalClock* m_global = nullptr;
    QTimer m_flowTimer;   // 1000 ms
    QTimer m_endTimer;    // 500 ms, end of the data
    QTimer m_startTimer;  // 500 ms, start of the data

    std::recursive_mutex m_openLock;  // OpenChannel and CloseChannel as a whole
    std::unique_ptr<ssf::FileFrameSource> m_source;
    ssf::Demuxer m_demux;
    ssf::FrameQueue m_video;
    ssf::FrameQueue m_pos;
    std::unique_ptr<media::ChannelAudioPlayer> m_audio;
    media::ClockSyncRecord m_audioClockSync;  // kept disabled: the heartbeat keeps the clock
    ChannelOpenRecord m_record;

    ChannelTiming m_timing;
    std::atomic<bool> m_alive{false};
    std::atomic<bool> m_paused{false};
    std::atomic<bool> m_internalPause{false};
    std::atomic<bool> m_stop{false};
    // Set while the window's decode thread is being stopped with the channel left open.
    std::atomic<bool> m_decodeStopping{false};
    std::atomic<bool> m_flushPending{false};
    std::atomic<bool> m_resyncSuspended{false};
    std::atomic<bool> m_muted{false};
    std::atomic<bool> m_audioActive{false};
    std::atomic<bool> m_audioHeld{false};
    std::atomic<bool> m_posDisplayOn{true};
    std::atomic<int> m_speedCode{3};
    std::atomic<int> m_volume{0};
    std::atomic<int> m_fileIndex{0};
    std::atomic<int> m_resyncs{0};
    std::atomic<std::uint32_t> m_lastFrameTime{0};
    std::atomic<std::uint32_t> m_endPosition{0};
    std::atomic<std::uint32_t> m_firstPosition{0};
    std::atomic<std::int64_t> m_frameSecond{0};
    std::atomic<std::int64_t> m_lastDrawTime{0};
    std::atomic<std::int64_t> m_startSecond{0};
    std::atomic<std::int64_t> m_lastFrameArrival_ms{0};  // steady clock, when a frame was queued
    std::atomic<std::uint64_t> m_openGeneration{0};      // every open and close
    // The channel generation: every open, seek and direction change (a step that turns the
    // direction changes it through the direction change; a step on goes on in the same one).
    // Posted resumes, POS lines, end and start checks and the pending seek carry the one they
    // were made under.
    std::atomic<std::uint64_t> m_generation{0};
    // The generation under which the decode thread last took a whole frame.
    std::atomic<std::uint64_t> m_lastFrameGeneration{0};
    // The picture last shown, and the generation it was shown under.
    std::atomic<std::uint32_t> m_shownTime_ms{0};
    std::atomic<std::uint64_t> m_shownGeneration{0};
    std::uint32_t m_clockFractionEighths = 0;  // heartbeat thread only

    // GUI-thread state.
    int m_bufferLimit = 100;
    int m_lowBufferMark_ms = 0;
    int m_highBufferMark_ms = 0;
    int m_sourceDirection = kPlayForward;
    bool m_endCheck = false;
    bool m_startCheck = false;
    bool m_suppressEnd = true;
    bool m_suppressStart = true;
    bool m_stepForwardPending = false;
    bool m_stepBackwardPending = false;
    bool m_seekPending = false;
    std::uint32_t m_seekPosition = 0;
    std::uint64_t m_seekGeneration = 0;
    bool m_resumeAfterStep = false;
    bool m_clockSetRequested = true;
    bool m_decodingStarted = false;
    bool m_passwordOpened = false;
    bool m_passwordCheckRunning = false;
    // A protected stream's header was seen and its password is not accepted yet: the source must
    // not read, and nothing it delivered is passed on.
    bool m_gateClosed = false;
    static int s_passwordDialogsUp;  // GUI thread
    bool m_readErrorShown = false;   // a read error's text is on the window
    QString m_closeStatus;           // shown again after a close the site asked for itself
    std::uint16_t m_width = 0;
    std::uint16_t m_height = 0;
    int m_framesReceived = 0;
    bool m_playingForward = true;
    QString m_folder;
    QStringList m_fileNames;

    // Written at the header on the GUI thread, read by the decode thread.
    mutable std::mutex m_frameInfoLock;
    QString m_namePrefix;
    int m_streamChannel = 0;
    QString m_snapshotBase;

    // A step back: while it reads, the feed hands out nothing; then it hands out the frames from
    // the key frame up to (not including) the limit, and the display shows only the last of them.
    std::atomic<bool> m_stepBackReading{false};
    std::atomic<std::int64_t> m_feedLimit_ms{-1};  // -1: no limit
    std::int64_t m_stepBackTarget_ms = -1;         // GUI thread: the newest frame below the limit
    std::int64_t m_stepBackShown_ms = -1;          // GUI thread: the picture the last one shows
    bool m_stepBackAtOpen = false;  // GUI thread: StepBackFromEnd waits for the header

    // The decode thread's view of the frame it is taking piece by piece.
    std::uint32_t m_pieceTime = 0;
    int m_pieceKey = 0;

    // POS thread.
    std::thread m_posThread;
    std::atomic<bool> m_posStop{false};
    AutoResetEvent m_posEvent;
    AutoResetEvent m_videoEvent;
    AutoResetEvent m_restartEvent;
};

}  // namespace tarnwell::playback
