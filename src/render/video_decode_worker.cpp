#include "render/video_decode_worker.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "media/video/export_decoder.h"
#include "ssf/format/codec_id.h"
#include "ssf/format/stream_types.h"

namespace tarnwell::render {
namespace {

constexpr int kDueEarly_ms = 9;
constexpr auto kPaceStep = std::chrono::milliseconds(15);
constexpr int kNoDataWaits = 30;
// The longest sleep on an announced clock: the no-data mark is looked at this often.
constexpr auto kAnnouncedWaitLimit = std::chrono::milliseconds(100);
constexpr std::int64_t kNoDataDistance_ms = 3500;
constexpr int kMinFetchBuffer = 64 * 1024;

bool StartsWithStartCode(const std::uint8_t* d, int n) {
    return (n >= 3 && d[0] == 0 && d[1] == 0 && d[2] == 1) ||
           (n >= 4 && d[0] == 0 && d[1] == 0 && d[2] == 0 && d[3] == 1);
}

// The second field of a field pair: the field flag of the slice header right after a long start
// code and the parameter sets the first field repeats.
bool IsSecondField(const std::uint8_t* d, int n) {
    return n >= 20 && d[0] == 0 && d[1] == 0 && d[2] == 0 && d[3] == 1 && (d[11] & 0x10) != 0;
}

// Pacing direction: a forward step waits for the clock as forward play does.
bool IsForward(int command) {
    return command == playback::kPlayForward || command == playback::kPlayFastForward ||
           command == playback::kStepForward;
}

bool IsStep(int command) {
    return command == playback::kStepForward || command == playback::kStepBackward;
}

// In these modes RunFrameDecoder asks for a reopen after each delivered picture, so that the
// following frames are passed over up to the next key frame.
bool SkipsFrames(int command) {
    return command == playback::kPlayFastForward || command == playback::kPlayBackward;
}

}  // namespace

std::mutex& VideoStartLock() {
    static std::mutex lock;
    return lock;
}

VideoDecodeWorker::VideoDecodeWorker(WorkerHooks hooks) : m_hooks(std::move(hooks)) {}

VideoDecodeWorker::~VideoDecodeWorker() {
    Stop();
}

bool VideoDecodeWorker::Start(const playback::DecodeStart& start,
                              const playback::ChannelTiming* timing,
                              std::chrono::milliseconds readyWait) {
    Stop();
    m_start = start;
    std::copy(start.streamId.begin(), start.streamId.end(), m_streamType.bytes.begin());
    m_timing = timing;
    m_stop.store(false);
    m_resetRequested.store(false);
    m_showFrom.store(-1);
    m_noRecordedData.store(false);
    m_width.store(start.width);
    m_height.store(start.height);
    {
        std::lock_guard lock(m_mutex);
        m_ready = Ready::kWaiting;
        m_startAnswered = false;
        m_holdPermits = 0;
    }
    m_state.store(static_cast<int>(DecodeState::kRunning));
    m_thread = std::thread([this] { Run(); });

    std::unique_lock lock(m_mutex);
    m_wake.wait_for(lock, readyWait, [this] { return m_ready != Ready::kWaiting; });
    m_startAnswered = true;
    if (m_ready == Ready::kFails) {
        lock.unlock();
        Stop();
        return false;
    }
    return true;
}

void VideoDecodeWorker::Stop() {
    if (!m_thread.joinable()) {
        m_state.store(static_cast<int>(DecodeState::kIdle));
        return;
    }
    {
        std::lock_guard lock(m_mutex);
        m_stop.store(true);
    }
    m_wake.notify_all();
    PokePacing();
    if (m_start.feed != nullptr) m_start.feed->WakeFetch();
    m_thread.join();
    m_state.store(static_cast<int>(DecodeState::kIdle));
    m_noRecordedData.store(false);
}

void VideoDecodeWorker::RequestReset() {
    {
        std::lock_guard lock(m_mutex);
        // A bound set for the old position does not hold at the new one.
        m_showFrom.store(-1);
        m_resetRequested.store(true);
    }
    // A picture waiting to be let through or to fall due is stale now.
    m_wake.notify_all();
    PokePacing();
    // A picture being handed over (past its last look at the reset) is drawn before this
    // returns: every picture drawn later comes after the reset, and so a mark set after it
    // (DrawNextAtOnce) is for one of those.
    std::lock_guard deliver(m_deliverLock);
}

void VideoDecodeWorker::SetCommand(int command) {
    // The direction decides which clock values make the waiting picture due.
    if (m_command.exchange(command) != command) PokePacing();
}

void VideoDecodeWorker::PokePacing() {
    // Only a running thread can be sleeping on the timing it was started with.
    if (m_timing != nullptr && State() != DecodeState::kIdle) m_timing->clockMoved.Poke();
}

void VideoDecodeWorker::Hold() {
    int running = static_cast<int>(DecodeState::kRunning);
    if (m_state.compare_exchange_strong(running, static_cast<int>(DecodeState::kHolding))) {
        {
            // A new hold lets nothing through that a release before it left unclaimed.
            std::lock_guard lock(m_mutex);
            m_holdPermits = 0;
        }
        // A picture waiting to fall due is held instead.
        PokePacing();
        // A picture being handed over is drawn before the hold counts as taken: after Hold no
        // picture arrives that was not let through.
        std::lock_guard deliver(m_deliverLock);
    }
}

void VideoDecodeWorker::Release() {
    int holding = static_cast<int>(DecodeState::kHolding);
    if (m_state.compare_exchange_strong(holding, static_cast<int>(DecodeState::kRunning))) {
        {
            // The waiting picture is paced as usual now.
            std::lock_guard lock(m_mutex);
            m_holdPermits = 0;
        }
        m_wake.notify_all();
    }
}

void VideoDecodeWorker::Step() {
    if (State() == DecodeState::kHolding) {
        {
            // Counted: two steps before the first picture is through still show two pictures.
            std::lock_guard lock(m_mutex);
            ++m_holdPermits;
        }
        m_wake.notify_all();
    } else {
        Hold();
    }
}

// Publishes the decoder's answer to Start. Reading m_startAnswered under the same lock as writing
// m_ready decides who hears of a failure.
void VideoDecodeWorker::SignalReady(bool decodes) {
    bool late = false;
    {
        std::lock_guard lock(m_mutex);
        m_ready = decodes ? Ready::kDecodes : Ready::kFails;
        late = m_startAnswered;
    }
    m_wake.notify_all();
    // Start has already said yes: the site learns of the failure now.
    if (!decodes && late && m_start.feed != nullptr && !Stopping())
        m_start.feed->DecodeFailedLate();
}

void VideoDecodeWorker::Run() {
    const ssf::CodecId codec = ssf::VideoCodecFromGuid(m_streamType);
    const bool mpeg4 =
        ssf::CodecFamily(codec) == ssf::kVideoMpeg4 || m_streamType == ssf::kGuidMpeg4Playback;
    if (mpeg4) {
        RunMpeg4();
    } else if (ssf::CodecFamily(codec) == ssf::kVideoH264 ||
               ssf::CodecFamily(codec) == ssf::kVideoMjpeg) {
        RunFrameDecoder();
    } else {
        SignalReady(false);
    }
}

int VideoDecodeWorker::FetchFrame(int& flags, std::uint32_t& time_ms) {
    // A frame larger than one fetch comes in pieces: they are joined before decoding.
    const int piece = std::max(kMinFetchBuffer, m_width.load() * m_height.load() * 3 / 2);
    std::size_t length = 0;
    flags = 0;
    while (!Stopping()) {
        if (m_frame.size() < length + static_cast<std::size_t>(piece))
            m_frame.resize(length + static_cast<std::size_t>(piece));
        int pieceFlags = 0;
        const int n =
            m_start.feed->FetchVideoFrame(m_frame.data() + length, piece, pieceFlags, time_ms);
        if (n <= 0 || Stopping()) return 0;
        if ((pieceFlags & playback::kPieceFrameStart) != 0 && length > 0) {
            // A flush cut the frame being joined short: its pieces go, the new frame starts clean.
            std::memmove(m_frame.data(), m_frame.data() + length, static_cast<std::size_t>(n));
            length = 0;
            flags = 0;
        }
        length += static_cast<std::size_t>(n);
        flags |= pieceFlags & playback::kPieceKeyFrame;
        if (pieceFlags & playback::kPieceFrameEnd) return static_cast<int>(length);
    }
    return 0;
}

void VideoDecodeWorker::RunFrameDecoder() {
    media::ExportDecoder decoder;
    const auto& first = m_start.firstFrame;
    // libavcodec and the JPEG decoder open safely on several threads at once: no shared lock.
    const int opened = decoder.Open(first.data(), static_cast<int>(first.size()), m_start.width,
                                    m_start.height, m_streamType);
    if (opened != 1) {
        SignalReady(false);
        return;
    }
    m_width.store(decoder.Width());
    m_height.store(decoder.Height());
    SignalReady(true);

    const bool h264 = ssf::CodecFamily(ssf::VideoCodecFromGuid(m_streamType)) == ssf::kVideoH264;
    const bool fieldPair = !decoder.SingleDecoder();
    bool reopen = false;
    bool havePending = false;
    int pendingLength = 0;
    while (!Stopping()) {
        int flags = 0;
        std::uint32_t time_ms = 0;
        int length = FetchFrame(flags, time_ms);
        if (length <= 0) break;
        ReleasePlanes(false);
        const bool key = (flags & playback::kPieceKeyFrame) != 0;
        if (h264 && !StartsWithStartCode(m_frame.data(), length)) continue;
        if (m_resetRequested.exchange(false)) {
            reopen = true;
            havePending = false;
        }
        if (reopen) {
            // A jump, or frames that do not follow one another: a decoder made afresh on the
            // next key frame.
            if (!key) continue;
            if (decoder.Open(m_frame.data(), length, m_start.width, m_start.height, m_streamType) !=
                1) {
                continue;
            }
            reopen = false;
        }
        const std::uint8_t* firstField = m_frame.data();
        int firstLength = length;
        const std::uint8_t* secondField = nullptr;
        int secondLength = 0;
        if (fieldPair) {
            if (!IsSecondField(m_frame.data(), length)) {
                m_pending.assign(m_frame.begin(), m_frame.begin() + length);
                pendingLength = length;
                havePending = true;
                continue;
            }
            if (!havePending) continue;
            firstField = m_pending.data();
            firstLength = pendingLength;
            secondField = m_frame.data();
            secondLength = length;
            havePending = false;
        }
        media::ExportPicture picture;
        if (decoder.DecodePicture(firstField, firstLength, secondField, secondLength, key ? 1 : 0,
                                  time_ms, picture) != 1) {
            continue;
        }
        m_width.store(picture.width);
        m_height.store(picture.height);
        I420View view;
        for (int p = 0; p < 3; ++p) {
            view.plane[p] = picture.planes.plane[p];
            view.pitch[p] = picture.planes.pitch[p];
        }
        view.width = picture.width;
        view.height = picture.height;
        DeliverPicture(view, picture.time_ms);
        if (SkipsFrames(m_command.load())) reopen = true;
    }
    ReleasePlanes(true);
}

// The library's source of data: passes one piece on and translates the feed's flags into the
// library's. Returns 0 when stopping or when the feed has nothing.
int VideoDecodeWorker::Mpeg4Fetch(std::uint8_t* buffer, int size, int* flags, void* user,
                                  std::uint32_t* time_ms) {
    auto* self = static_cast<VideoDecodeWorker*>(user);
    if (self->Stopping()) return 0;
    int f = 0;
    std::uint32_t t = 0;
    const int n = self->m_start.feed->FetchVideoFrame(buffer, size, f, t);
    if (n <= 0 || self->Stopping()) return 0;
    // The library keeps its own decoder across jumps; a reset only marks pictures from frames
    // taken before it as stale.
    self->m_resetRequested.store(false);
    self->ReleasePlanes(false);
    if (flags != nullptr) {
        *flags = ((f & playback::kPieceFrameEnd) ? media::kMpeg4FetchFrameEnd : 0) |
                 ((f & playback::kPieceKeyFrame) ? media::kMpeg4FetchKeyFrame : 0);
    }
    if (time_ms != nullptr) *time_ms = t;
    return n;
}

void VideoDecodeWorker::Mpeg4Picture(void* user, const media::Mpeg4CallbackPicture* picture) {
    auto* self = static_cast<VideoDecodeWorker*>(user);
    if (picture == nullptr || picture->plane[0] == nullptr) return;
    I420View view;
    for (int p = 0; p < 3; ++p) {
        view.plane[p] = picture->plane[p];
        // The library gives one pitch, for luma; the chroma planes have half of it, 360 for 720.
        view.pitch[p] = p == 0 ? picture->pitch : picture->pitch / 2;
    }
    view.width = picture->width;
    view.height = picture->height;
    self->m_width.store(view.width);
    self->m_height.store(view.height);
    self->DeliverPicture(view, picture->time_ms);
}

void VideoDecodeWorker::RunMpeg4() {
    media::Mpeg4PictureInfo info{};
    // The first frame's length travels with it, so that reading its headers stops at its end.
    info.frameLength = static_cast<std::uint32_t>(m_start.firstFrame.size());
    info.frameTime = m_start.firstTime_ms;
    std::uint16_t handle = 0;
    {
        // Held for the opening alone. RunCallbackDecoder lies outside the lock, or one playing
        // window would block the start of the others.
        std::lock_guard lock(VideoStartLock());
        if (!m_start.firstFrame.empty()) {
            handle = media::mpeg4::OpenCallbackDecoder(this, 1, m_start.streamFlag,
                                                       m_start.firstFrame.data(), &info,
                                                       &Mpeg4Fetch, this, &Mpeg4Picture, this);
        }
    }
    // An empty first frame also ends here, since the handle stays 0.
    if (handle == 0) {
        SignalReady(false);
        if (m_hooks.streamProblem) m_hooks.streamProblem();
        return;
    }
    // A zero size leaves the values Start took from the stream's description.
    if (info.width != 0 && info.height != 0) {
        m_width.store(info.width);
        m_height.store(info.height);
    }
    SignalReady(true);
    media::mpeg4::RunCallbackDecoder(this, handle);
    // The planes are given up before the decoder behind them is closed.
    ReleasePlanes(true);
    media::mpeg4::CloseCallbackDecoder(this, handle);
}

// Applies the chosen mode to heights 480 to 719, so 576 lines are deinterlaced and 720 are not.
// The listed stream types are shown as decoded whatever their height.
int VideoDecodeWorker::DeinterlaceFor(int width, int height) const {
    const int mode = m_deinterlaceMode.load();
    if (mode == 0 || height < 480 || height > 719) return 0;
    if (m_streamType == ssf::kGuidH264Progressive || m_streamType == ssf::kGuidMpeg4Progressive ||
        m_streamType == ssf::kGuidMpeg4Playback) {
        return 0;
    }
    (void)width;
    return mode;
}

VideoDecodeWorker::HoldEnd VideoDecodeWorker::WaitForHoldSignal() {
    std::unique_lock lock(m_mutex);
    m_wake.wait(lock, [this] {
        return m_holdPermits > 0 || State() != DecodeState::kHolding || Stopping() ||
               m_resetRequested.load();
    });
    if (m_resetRequested.load()) return HoldEnd::kDropped;  // the permit stays for the next picture
    if (Stopping()) return HoldEnd::kDropped;
    // Decided here, under the lock steps are counted under: a Hold right after a Release finds
    // no permit, so the released picture is paced (and held again), never drawn as a step.
    if (m_holdPermits > 0 && State() == DecodeState::kHolding) {
        --m_holdPermits;
        return HoldEnd::kStepped;
    }
    return HoldEnd::kReleased;
}

void VideoDecodeWorker::SleepStep(std::chrono::milliseconds step) {
    std::unique_lock lock(m_mutex);
    m_wake.wait_for(lock, step, [this] { return Stopping() || m_resetRequested.load(); });
}

void VideoDecodeWorker::ReleasePlanes(bool ending) {
    if (m_hooks.releasePlanes) m_hooks.releasePlanes(ending || State() == DecodeState::kHolding);
}

bool VideoDecodeWorker::DueNow(std::uint32_t time_ms) const {
    if (m_timing == nullptr) return false;
    const std::int64_t clock = m_timing->clock_ms.load();
    const std::int64_t t = time_ms;
    const std::int64_t d = IsForward(m_command.load()) ? clock - t : t - clock;
    return d >= -kDueEarly_ms;
}

void VideoDecodeWorker::DeliverPicture(const I420View& view, std::uint32_t time_ms) {
    if (State() == DecodeState::kIdle || Stopping() || m_resetRequested.load()) return;
    // Decoded only to reach the picture a step shows.
    const std::int64_t from = m_showFrom.load();
    if (from >= 0 && static_cast<std::int64_t>(time_ms) < from) return;
    for (;;) {
        bool stepped = false;
        if (State() == DecodeState::kHolding) {
            if (IsStep(m_command.load()) && DueNow(time_ms)) {
                // Due on the stopped clock and not drawn yet: it belongs before the step.
                stepped = true;
            } else {
                const HoldEnd end = WaitForHoldSignal();
                if (end == HoldEnd::kDropped) return;
                // Let through by a step: drawn at once. Released: paced as usual.
                stepped = end == HoldEnd::kStepped;
            }
        }
        if (!stepped) {
            const Wait wait = WaitUntilDue(time_ms);
            if (wait == Wait::kStopped) return;
            // A hold came while the picture waited for its time: the hold keeps it, so a step
            // after a pause shows this picture, not the one after it.
            if (wait == Wait::kHeld) continue;
        }
        // The hand-over and the last look at the hold are one step against Hold: a picture that
        // fell due just before a hold is drawn before Hold returns, or held.
        std::lock_guard deliver(m_deliverLock);
        if (Stopping() || m_resetRequested.load()) return;
        if (!stepped && State() == DecodeState::kHolding) continue;
        DeliveredPicture picture;
        picture.view = view;
        picture.time_ms = time_ms;
        picture.deinterlace = DeinterlaceFor(view.width, view.height);
        // The at-once mark is for the first picture drawn after it was set, paced or let through
        // by a step: used up here, so the picture after this one is paced.
        m_drawAtOnce.store(false);
        if (m_hooks.deliver) m_hooks.deliver(picture);
        if (m_start.feed != nullptr) m_start.feed->PictureShown(time_ms);
        return;
    }
}

bool VideoDecodeWorker::SleepUntilDue(std::uint32_t time_ms) {
    const playback::ChannelTiming* timing = m_timing;
    if (timing == nullptr || !timing->clockMoved.Announced()) {
        SleepStep(kPaceStep);
        return true;
    }
    const std::int64_t t = time_ms;
    // For a picture at 10000 ms, forward play waits for a clock of at least 9991, backward play
    // for at most 10009; the other bound is switched off with kNever.
    const bool forward = IsForward(m_command.load());
    timing->clockMoved.Wait(
        timing->clock_ms, forward ? t - kDueEarly_ms : playback::ClockSignal::kNever,
        forward ? -playback::ClockSignal::kNever : t + kDueEarly_ms, kAnnouncedWaitLimit);
    return false;
}

VideoDecodeWorker::Wait VideoDecodeWorker::WaitUntilDue(std::uint32_t time_ms) {
    // The mark stays until a picture is drawn (DeliverPicture): one held or dropped on the way
    // leaves it for the picture that is.
    if (m_drawAtOnce.load()) return Stopping() ? Wait::kStopped : Wait::kDue;
    const auto start = std::chrono::steady_clock::now();
    int waits = 0;
    bool marked = false;
    while (!Stopping() && State() != DecodeState::kHolding && !m_resetRequested.load()) {
        const std::int64_t clock = m_timing != nullptr ? m_timing->clock_ms.load() : time_ms;
        const std::int64_t t = time_ms;
        const std::int64_t d = IsForward(m_command.load()) ? clock - t : t - clock;
        if (d >= -kDueEarly_ms) {
            if (m_noRecordedData.exchange(false) && m_hooks.noRecordedData)
                m_hooks.noRecordedData(false);
            m_waitCount.store(0);
            return Wait::kDue;
        }
        const bool stepped = SleepUntilDue(time_ms);
        // Counted in 15 ms steps (the debug panel's column), slept or not.
        waits = stepped ? waits + 1
                        : static_cast<int>((std::chrono::steady_clock::now() - start) / kPaceStep);
        m_waitCount.store(waits);
        if (!marked && waits > kNoDataWaits && std::llabs(d) > kNoDataDistance_ms) {
            marked = true;
            m_noRecordedData.store(true);
            if (m_hooks.noRecordedData) m_hooks.noRecordedData(true);
        }
    }
    if (Stopping() || m_resetRequested.load()) return Wait::kStopped;
    return Wait::kHeld;
}

}  // namespace tarnwell::render
