#pragma once
// VideoDecodeWorker: a video window's decode thread. It takes the channel's frames from the
// site's feed, decodes them (H.264 through the H.264 library, two decoders for field pairs;
// MPEG-4 through the library's callback decoder; motion JPEG through the JPEG frame decoder),
// waits until each picture is due on the channel clock and hands it to the window.
//
// Pacing: a picture is due once the clock has come within 9 ms of its time stamp (in the play
// direction). Until then the thread sleeps until the clock's movers announce a value that makes it
// due (playback::ClockSignal), looking again at least every 100 ms; a clock nobody announces is
// polled in 15 ms steps. A picture more than 3500 ms away after more than 30 steps' worth of
// waiting raises the "no recorded data" mark once (the window shows the notice and keeps its last
// picture); the mark is lowered when a picture becomes due.
//
// Hold: Hold stops pictures after the one in hand; Step lets exactly one more through and holds
// again (steps are counted, so quick steps are not merged); Release lets them flow. A held picture
// is drawn at once when let through by a step; one released is paced (a Hold right after the
// Release holds it again).
//
// At once: DrawNextAtOnce marks the next picture drawn, however it comes (paced or let through by
// a step), to be drawn without pacing; that picture uses the mark up, so the one after it is paced.
//
// Steps: pictures before the ShowFrom time are decoded (the decoder needs them) but dropped
// before the hold and the pacing. While a step command is set, a held picture that is already
// due on the clock is drawn without a step: a hold keeps the pictures after the clock, so a step
// that comes before a cell has drawn its due picture still moves that cell past it.
//
// Reset: a reset asked for while a picture waits (held or paced) makes that picture stale (it
// came before a seek or a change of direction): it is dropped and the thread goes back to the
// feed, which has the flush to do before new frames can come. A picture already being handed over
// when the reset comes is drawn before RequestReset returns; none from before it arrives later.
// H.264 and motion JPEG decoders are made afresh on the next key frame.
//
// Threads: Start/Stop and the controls are called on the GUI thread; the thread itself never
// touches a widget and never waits for the GUI thread: it hands pictures out through
// WorkerHooks::deliver, on the decode thread. Values both sides read are atomics or guarded by
// the worker's own mutex. The process-wide video lock (VideoStartLock) covers only the MPEG-4
// library's decoder start; the other decoders open side by side.
// Ownership: the worker owns its thread, decoders and frame buffer; the feed and timing are
// borrowed until Stop returns (feed) or the worker is destroyed (timing).

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "media/codecs/mpeg4_library.h"
#include "playback/channel_display.h"
#include "render/cell_converter.h"
#include "ssf/format/guid.h"

namespace tarnwell::render {

// The decoding state the window reports.
enum class DecodeState : int { kIdle = 0, kRunning = 1, kHolding = 2 };

// A picture handed to the window: the decoder's planes, valid until the worker calls
// WorkerHooks::releasePlanes.
struct DeliveredPicture {
    I420View view;
    std::uint32_t time_ms = 0;
    // 0 shown as decoded; 1 the even field doubled; 2 the odd field doubled.
    int deinterlace = 0;
};

struct WorkerHooks {
    // A due picture (decode thread).
    std::function<void(const DeliveredPicture&)> deliver;
    // The no-recorded-data mark went up (true) or down (false) (decode thread).
    std::function<void(bool)> noRecordedData;
    // The MPEG-4 decoder could not start: the user is told once (decode thread; post it).
    std::function<void()> streamProblem;
    // The decoder is about to reuse the planes of the pictures handed out (a decode, a reset or
    // the end of the thread): stop using them, copying first when `keep` (the last picture
    // stays on screen: held, or decoding ends) (decode thread).
    std::function<void(bool keep)> releasePlanes;
};

// Serialises decoder start-up across every window of the process.
std::mutex& VideoStartLock();

class VideoDecodeWorker {
  public:
    explicit VideoDecodeWorker(WorkerHooks hooks);
    ~VideoDecodeWorker();
    VideoDecodeWorker(const VideoDecodeWorker&) = delete;
    VideoDecodeWorker& operator=(const VideoDecodeWorker&) = delete;

    // Starts the thread and waits up to readyWait for its decoder; false when it cannot decode
    // the stream. After a timeout true: a later failure goes to the feed's DecodeFailedLate.
    bool Start(const playback::DecodeStart& start, const playback::ChannelTiming* timing,
               std::chrono::milliseconds readyWait = std::chrono::milliseconds(4000));
    // Ends the thread and waits for it; the feed is woken so that a blocked fetch returns.
    void Stop();

    DecodeState State() const { return static_cast<DecodeState>(m_state.load()); }
    void Hold();
    void Release();
    void Step();
    void SetCommand(int command);
    int Command() const { return m_command.load(); }
    void RequestReset();
    // The next picture drawn, paced or let through by a step, is drawn without pacing.
    void DrawNextAtOnce() { m_drawAtOnce.store(true); }
    // Pictures before `time_ms` are dropped unseen until the next RequestReset (see
    // ChannelDisplay::ShowFrom).
    void ShowFrom(std::uint32_t time_ms) { m_showFrom.store(time_ms); }
    // 0 off, 1 double the even field, 2 the odd field.
    void SetDeinterlaceMode(int mode) { m_deinterlaceMode.store(mode); }
    bool NoRecordedData() const { return m_noRecordedData.load(); }
    // The 15 ms waits spent so far on the picture waiting to come due; 0 once it is drawn.
    int WaitCount() const { return m_waitCount.load(); }
    int PictureWidth() const { return m_width.load(); }
    int PictureHeight() const { return m_height.load(); }

  private:
    enum class Ready { kWaiting, kDecodes, kFails };

    void Run();
    void RunFrameDecoder();
    void RunMpeg4();
    void SignalReady(bool decodes);
    // Takes the next whole frame into m_frame (pieces joined); its length, 0 when stopping.
    int FetchFrame(int& flags, std::uint32_t& time_ms);
    // Hold, pacing and hand-over of one decoded picture.
    void DeliverPicture(const I420View& view, std::uint32_t time_ms);
    // How the wait for a picture's time ended: it is due, a hold came first (the picture then
    // waits to be let through like any held picture), or the thread stops or resets.
    enum class Wait { kDue, kHeld, kStopped };
    Wait WaitUntilDue(std::uint32_t time_ms);
    // The picture at `time_ms` is due on the channel clock in the play direction.
    bool DueNow(std::uint32_t time_ms) const;
    // How a held picture's wait ended: a step let it through, a release did (it is paced now),
    // or it is dropped (stop or reset).
    enum class HoldEnd { kStepped, kReleased, kDropped };
    HoldEnd WaitForHoldSignal();
    int DeinterlaceFor(int width, int height) const;
    void SleepStep(std::chrono::milliseconds step);
    // Sleeps until the clock may have made the picture at `time_ms` due (see WaitUntilDue); true
    // when it slept one polling step.
    bool SleepUntilDue(std::uint32_t time_ms);
    // Wakes the pacing's sleep on the clock (stop, hold, reset, direction).
    void PokePacing();
    // Before the decoder runs again; `ending`: the thread is about to close it.
    void ReleasePlanes(bool ending);
    bool Stopping() const { return m_stop.load(); }

    static int Mpeg4Fetch(std::uint8_t* buffer, int size, int* flags, void* user,
                          std::uint32_t* time_ms);
    static void Mpeg4Picture(void* user, const media::Mpeg4CallbackPicture* picture);

    WorkerHooks m_hooks;
    std::thread m_thread;
    playback::DecodeStart m_start;
    ssf::Guid m_streamType{};
    const playback::ChannelTiming* m_timing = nullptr;

    std::atomic<bool> m_stop{false};
    std::atomic<int> m_state{0};
    std::atomic<int> m_command{playback::kPlayForward};
    std::atomic<bool> m_resetRequested{false};
    std::atomic<bool> m_drawAtOnce{false};
    std::atomic<std::int64_t> m_showFrom{-1};  // -1: every picture is shown
    std::atomic<int> m_deinterlaceMode{1};
    std::atomic<bool> m_noRecordedData{false};
    std::atomic<int> m_waitCount{0};
    std::atomic<int> m_width{0};
    std::atomic<int> m_height{0};

    std::mutex m_mutex;  // guards the fields below
    std::condition_variable m_wake;
    int m_holdPermits = 0;  // each Step while holding lets one picture through
    Ready m_ready = Ready::kWaiting;
    bool m_startAnswered = false;  // Start stopped waiting (answer given or timed out)

    // Held by the decode thread while it hands a picture over; Hold and RequestReset take it
    // once, so that a picture that fell due before them has arrived when they return. Never held
    // while waiting on anything.
    std::mutex m_deliverLock;

    std::vector<std::uint8_t> m_frame;
    std::vector<std::uint8_t> m_pending;  // the first field of a field pair
};

}  // namespace tarnwell::render
