#pragma once
// FakeDisplay: a ChannelDisplay for the site tests. It records the texts, and its decode thread
// takes whole frames from the feed and "shows" each one as the real window does, without decoding
// or drawing: the same hold, step, reset and pacing rules as VideoDecodeWorker (a picture is due
// once the clock is within 9 ms of it in the play direction; Hold keeps the picture in hand, Step
// lets one through at once and the hold signal does not count; a reset drops the picture in hand
// and the frames up to the next key frame; fast forward and backward play show key frames only;
// "[No Recorded Data]" for a picture far from the clock), and the window's texts (the time text
// waits for its picture; StopDecode clears the notice and the time, and the picture unless kept).
// display_contract_test.cpp runs it and the real window through the same cases.
//
// Threads: the control calls on the GUI thread; the texts from any thread; the decode thread is
// the fake's own. Ownership: borrows the feed between StartDecode and StopDecode.

#include <QCoreApplication>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "playback/channel_display.h"
#include "playback/texts.h"

namespace tarnwell::test {

class FakeDisplay : public playback::ChannelDisplay {
  public:
    struct Shown {
        std::uint32_t time_ms;
        bool key;
    };

    ~FakeDisplay() override { StopDecode(false); }

    void SetTiming(const playback::ChannelTiming* timing) override { m_timing = timing; }
    bool StartDecode(const playback::DecodeStart& start) override {
        StopDecode(true);
        // As the real window: a start that waits is refused at once; one that does not wait
        // hears of the failure later, from the decode thread.
        if (failDecode && start.waitForDecoder) return false;
        m_feed = start.feed;
        m_stop = false;
        m_resetRequested = false;
        m_noRecordedData = false;
        {
            std::lock_guard lock(m_lock);
            m_stepPermits = 0;
        }
        m_state = kRunning;
        if (failDecode) {
            m_thread = std::thread([feed = start.feed] { feed->DecodeFailedLate(); });
            return true;
        }
        ++starts;
        m_thread = std::thread([this] { Run(); });
        return true;
    }
    void StopDecode(bool keepPicture) override {
        {
            std::lock_guard lock(m_lock);
            m_stop = true;
        }
        m_cv.notify_all();
        if (m_feed != nullptr) m_feed->WakeFetch();
        if (m_thread.joinable()) m_thread.join();
        m_state = kIdle;
        m_noRecordedData = false;
        m_feed = nullptr;
        {
            std::lock_guard lock(m_textLock);
            notice.clear();
            timeText.clear();
            m_pendingTimes.clear();
        }
        if (!keepPicture) {
            std::lock_guard lock(m_lock);
            m_current.reset();
        }
    }
    bool IsDecoding() const override { return m_state != kIdle; }
    void HoldPicture() override {
        int running = kRunning;
        if (!m_state.compare_exchange_strong(running, kHolding)) return;
        // A hold that starts carries no step left over from before it; taking the lock also
        // waits for a picture being shown, so nothing arrives after Hold that was not let through.
        std::lock_guard lock(m_lock);
        m_stepPermits = 0;
        m_cv.notify_all();
    }
    void ReleasePicture() override {
        int holding = kHolding;
        if (!m_state.compare_exchange_strong(holding, kRunning)) return;
        {
            // The waiting picture is paced as usual now.
            std::lock_guard lock(m_lock);
            m_stepPermits = 0;
        }
        m_cv.notify_all();
    }
    void StepPicture() override {
        ++stepCalls;
        if (m_state != kHolding) {
            HoldPicture();
            return;
        }
        {
            // Counted: two steps before the first picture is through still show two pictures.
            std::lock_guard lock(m_lock);
            ++m_stepPermits;
        }
        m_cv.notify_all();
    }
    bool IsHolding() const override { return m_state == kHolding; }
    void SetPlayCommand(int command) override {
        // A picture paced under the old direction must be dropped (a reset) before the direction
        // turns, or it can fall due under the new one and be shown out of turn.
        if (IsForward(command) != IsForward(m_command) && m_pacing && !m_resetRequested) {
            ++directionTurnsWithoutReset;
        }
        m_command = command;
        m_cv.notify_all();
    }
    void RequestDecoderReset() override {
        {
            std::lock_guard lock(m_lock);
            m_resetRequested = true;
        }
        m_cv.notify_all();
    }
    void DrawNextAtOnce() override { m_atOnce = true; }

    void SetTitle(const QString&) override {}
    void SetStatusText(const QString& text) override {
        std::lock_guard lock(m_textLock);
        status = text;
    }
    void SetNoticeText(const QString& text, bool) override {
        std::lock_guard lock(m_textLock);
        if (!text.isEmpty()) notices.push_back(text);
        notice = text;
    }
    QString NoticeText() const override {
        std::lock_guard lock(m_textLock);
        return notice;
    }
    void SetTimeText(const QString& text, std::uint32_t pictureTime_ms) override {
        std::lock_guard lock(m_textLock);
        if (text.isEmpty() || !IsDecoding()) {
            timeText = text;
            m_pendingTimes.clear();
            return;
        }
        // As the window: the text of a frame taken ahead waits for its picture.
        if (m_pendingTimes.size() >= kPendingTimes) m_pendingTimes.pop_front();
        m_pendingTimes.emplace_back(pictureTime_ms, text);
    }
    void SetCameraName(const QString&) override {}
    void ClearChannelLabel() override {}
    void SetResolutionText(const QString&) override {}
    void AddPosLine(const QString& text, bool) override {
        std::lock_guard lock(m_textLock);
        posLines.push_back(text);
    }
    void ClearPosLines() override {}
    void SetPosDisplayOff(bool) override {}
    void Repaint() override {}

    // Every picture shown since the display was made, oldest first.
    std::vector<Shown> ShownFrames() const {
        std::lock_guard lock(m_lock);
        return m_shown;
    }
    // Every frame taken from the feed, shown or not, oldest first.
    std::vector<Shown> TakenFrames() const {
        std::lock_guard lock(m_lock);
        return m_taken;
    }
    std::size_t ShownCount() const {
        std::lock_guard lock(m_lock);
        return m_shown.size();
    }
    // The time of the picture on screen; none before the first or after StopDecode(false).
    std::optional<std::uint32_t> CurrentPicture() const {
        std::lock_guard lock(m_lock);
        return m_current;
    }
    bool NoRecordedData() const { return m_noRecordedData; }
    QString Status() const {
        std::lock_guard lock(m_textLock);
        return status;
    }
    std::vector<QString> Notices() const {
        std::lock_guard lock(m_textLock);
        return notices;
    }
    QString TimeText() const {
        std::lock_guard lock(m_textLock);
        return timeText;
    }

    std::atomic<bool> failDecode{false};
    std::atomic<int> starts{0};
    std::atomic<int> stepCalls{0};
    std::atomic<int> directionTurnsWithoutReset{0};

  private:
    static constexpr int kIdle = 0, kRunning = 1, kHolding = 2;
    static constexpr std::size_t kPendingTimes = 64;
    // The window's pacing: drawn up to 9 ms early; the no-data mark after more than 30 of its
    // 15 ms waits on a picture more than 3.5 s away.
    static constexpr std::int64_t kDueEarly_ms = 9;
    static constexpr auto kNoDataAfter = std::chrono::milliseconds(450);
    static constexpr std::int64_t kNoDataDistance_ms = 3500;
    enum class Wait { kDue, kHeld, kStopped };

    static bool IsForward(int command) {
        return command == playback::kPlayForward || command == playback::kPlayFastForward ||
               command == playback::kStepForward;
    }
    // The window makes its decoder afresh after every picture of these: only key frames show.
    static bool SkipsFrames(int command) {
        return command == playback::kPlayFastForward || command == playback::kPlayBackward;
    }
    static QString NoRecordedDataText() {
        return QCoreApplication::translate("playback", playback::kTextNoRecordedData);
    }

    // Takes the next whole frame; false when stopping. A piece that starts a frame drops the
    // pieces of a frame a flush cut short.
    bool FetchFrame(std::vector<std::uint8_t>& buffer, std::uint32_t& time, bool& key) {
        bool joining = false;
        key = false;
        while (!m_stop) {
            int flags = 0;
            const int got = m_feed->FetchVideoFrame(buffer.data(), static_cast<int>(buffer.size()),
                                                    flags, time);
            if (got <= 0 || m_stop) return false;
            if ((flags & playback::kPieceFrameStart) != 0 && joining) key = false;
            joining = true;
            key = key || (flags & playback::kPieceKeyFrame) != 0;
            if ((flags & playback::kPieceFrameEnd) != 0) return true;
        }
        return false;
    }

    void Run() {
        std::vector<std::uint8_t> buffer(1 << 20);
        bool reopen = false;
        while (!m_stop) {
            std::uint32_t time = 0;
            bool key = false;
            if (!FetchFrame(buffer, time, key)) break;
            {
                std::lock_guard lock(m_lock);
                m_taken.push_back({time, key});
            }
            if (m_resetRequested.exchange(false)) reopen = true;
            if (reopen) {
                // The window's decoder starts again on a key frame.
                if (!key) continue;
                reopen = false;
            }
            m_pacing = true;
            Deliver(time, key);
            m_pacing = false;
            if (SkipsFrames(m_command)) reopen = true;
        }
    }

    void Deliver(std::uint32_t time, bool key) {
        if (m_state == kIdle || m_stop || m_resetRequested) return;
        for (;;) {
            bool stepped = false;
            if (m_state == kHolding) {
                std::unique_lock lock(m_lock);
                m_cv.wait(lock, [this] {
                    return m_stepPermits > 0 || m_state != kHolding || m_stop || m_resetRequested;
                });
                if (m_resetRequested || m_stop) return;
                // Let through by a step: shown at once. Released: paced as usual.
                stepped = m_state == kHolding && m_stepPermits > 0;
                if (stepped) --m_stepPermits;
            }
            if (!stepped) {
                const Wait wait = WaitUntilDue(time);
                if (wait == Wait::kStopped) return;
                if (wait == Wait::kHeld) continue;
            }
            std::lock_guard lock(m_lock);
            if (m_stop || m_resetRequested) return;
            if (!stepped && m_state == kHolding) continue;
            m_shown.push_back({time, key});
            m_current = time;
            // A picture a step let through was drawn at once: it was the one the mark was for.
            if (stepped) m_atOnce = false;
            std::lock_guard texts(m_textLock);
            for (auto it = m_pendingTimes.begin(); it != m_pendingTimes.end(); ++it) {
                if (it->first != time) continue;
                timeText = it->second;
                m_pendingTimes.erase(it);
                break;
            }
            return;
        }
    }

    Wait WaitUntilDue(std::uint32_t time) {
        if (m_atOnce.exchange(false)) return m_stop ? Wait::kStopped : Wait::kDue;
        const auto start = std::chrono::steady_clock::now();
        bool marked = false;
        std::unique_lock lock(m_lock);
        while (!m_stop && m_state != kHolding && !m_resetRequested) {
            const std::int64_t clock = m_timing != nullptr ? m_timing->clock_ms.load() : time;
            const std::int64_t t = time;
            const std::int64_t d = IsForward(m_command) ? clock - t : t - clock;
            if (d >= -kDueEarly_ms) {
                if (m_noRecordedData.exchange(false)) {
                    std::lock_guard texts(m_textLock);
                    // "End of File" and "First of File" stay: the site put them there.
                    if (notice == NoRecordedDataText()) notice.clear();
                }
                return Wait::kDue;
            }
            m_cv.wait_for(lock, std::chrono::milliseconds(5));
            if (!marked && std::llabs(d) > kNoDataDistance_ms &&
                std::chrono::steady_clock::now() - start > kNoDataAfter) {
                marked = true;
                m_noRecordedData = true;
                const bool atEdge = m_timing != nullptr &&
                                    (m_timing->endOfFile.load() || m_timing->firstOfFile.load());
                std::lock_guard texts(m_textLock);
                if (!atEdge) notice = NoRecordedDataText();
            }
        }
        if (m_stop || m_resetRequested) return Wait::kStopped;
        return Wait::kHeld;
    }

    const playback::ChannelTiming* m_timing = nullptr;
    playback::VideoFrameFeed* m_feed = nullptr;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_state{kIdle};
    std::atomic<bool> m_atOnce{false};
    std::atomic<bool> m_resetRequested{false};
    std::atomic<bool> m_noRecordedData{false};
    std::atomic<bool> m_pacing{false};  // a picture is in hand (held or paced)
    std::atomic<int> m_command{playback::kPlayForward};
    mutable std::mutex
        m_lock;  // guards m_stepPermits, m_shown, m_taken, m_current; before m_textLock
    std::condition_variable m_cv;
    int m_stepPermits = 0;  // steps not yet used: each lets one picture through
    std::vector<Shown> m_shown;
    std::vector<Shown> m_taken;
    std::optional<std::uint32_t> m_current;
    mutable std::mutex m_textLock;
    QString status;
    QString notice;
    QString timeText;
    std::deque<std::pair<std::uint32_t, QString>> m_pendingTimes;
    std::vector<QString> notices;
    std::vector<QString> posLines;
};

}  // namespace tarnwell::test
