#pragma once
// FakeDisplay: a ChannelDisplay for the site tests. It records the texts and hold/step calls, and
// its decode thread takes whole frames from the feed and "shows" each one when the channel clock
// reaches it (the window's pacing, without decoding or drawing): forward when clock - time >= -9,
// backward when time - clock >= -9. Holding lets one picture through per StepPicture.
//
// Threads: the control calls on the GUI thread; the texts from any thread; the decode thread is
// the fake's own. Ownership: borrows the feed between StartDecode and StopDecode.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "playback/channel_display.h"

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
        if (failDecode) {
            m_feed = start.feed;
            m_decoding = true;
            m_thread = std::thread([feed = start.feed] { feed->DecodeFailedLate(); });
            return true;
        }
        m_feed = start.feed;
        m_stop = false;
        m_decoding = true;
        ++starts;
        m_thread = std::thread([this] { Run(); });
        return true;
    }
    void StopDecode(bool) override {
        m_stop = true;
        m_cv.notify_all();
        if (m_feed != nullptr) m_feed->WakeFetch();
        if (m_thread.joinable()) m_thread.join();
        m_decoding = false;
        m_feed = nullptr;
        m_holding = false;
    }
    bool IsDecoding() const override { return m_decoding; }
    // As the real window: a hold that starts carries no step left over from before it.
    void HoldPicture() override {
        std::lock_guard lock(m_lock);
        if (!m_holding) m_permits = 0;
        m_holding = true;
    }
    void ReleasePicture() override {
        std::lock_guard lock(m_lock);
        m_holding = false;
        m_cv.notify_all();
    }
    void StepPicture() override {
        std::lock_guard lock(m_lock);
        ++stepCalls;
        if (m_holding) {
            ++m_permits;
        } else {
            m_holding = true;
        }
        m_cv.notify_all();
    }
    bool IsHolding() const override { return m_holding; }
    void SetPlayCommand(int command) override {
        // A picture paced under the old direction must be dropped (a reset) before the direction
        // turns, or it can fall due under the new one and be shown out of turn.
        if (IsForward(command) != IsForward(m_command) && m_pacingGeneration == m_resets) {
            ++directionTurnsWithoutReset;
        }
        m_command = command;
    }
    void RequestDecoderReset() override { ++m_resets; }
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
    void SetTimeText(const QString& text, std::uint32_t) override {
        std::lock_guard lock(m_textLock);
        timeText = text;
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

    std::vector<Shown> ShownFrames() const {
        std::lock_guard lock(m_lock);
        return m_shown;
    }
    std::size_t ShownCount() const {
        std::lock_guard lock(m_lock);
        return m_shown.size();
    }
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
    static bool IsForward(int command) {
        return command == playback::kPlayForward || command == playback::kPlayFastForward ||
               command == playback::kStepForward;
    }

    void Run() {
        std::vector<std::uint8_t> buffer(1 << 20);
        while (!m_stop) {
            int flags = 0;
            std::uint32_t time = 0;
            bool key = false;
            int got = 0;
            do {
                got = m_feed->FetchVideoFrame(buffer.data(), static_cast<int>(buffer.size()), flags,
                                              time);
                key = key || (flags & playback::kPieceKeyFrame) != 0;
            } while (got > 0 && (flags & playback::kPieceFrameEnd) == 0 && !m_stop);
            if (got <= 0 || m_stop) break;
            const int resets = m_resets;
            m_pacingGeneration = resets;
            // Pacing: wait until the picture is due, or a step lets it through.
            std::unique_lock lock(m_lock);
            for (;;) {
                if (m_stop || m_resets != resets) break;
                if (m_holding) {
                    if (m_permits > 0) {
                        --m_permits;
                        break;
                    }
                    m_cv.wait_for(lock, std::chrono::milliseconds(5));
                    continue;
                }
                if (m_atOnce.exchange(false)) break;
                const std::int64_t clock = m_timing != nullptr ? m_timing->clock_ms.load() : 0;
                const bool forward = IsForward(m_command);
                const std::int64_t d =
                    forward ? clock - time : static_cast<std::int64_t>(time) - clock;
                if (d >= -9) break;
                m_cv.wait_for(lock, std::chrono::milliseconds(5));
            }
            m_pacingGeneration = -1;
            if (m_stop) break;
            if (m_resets == resets) m_shown.push_back({time, key});
        }
    }

    const playback::ChannelTiming* m_timing = nullptr;
    playback::VideoFrameFeed* m_feed = nullptr;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_decoding{false};
    std::atomic<bool> m_holding{false};
    std::atomic<bool> m_atOnce{false};
    std::atomic<int> m_command{playback::kPlayForward};
    std::atomic<int> m_resets{0};
    std::atomic<int> m_pacingGeneration{-1};  // the reset count a paced picture was fetched under
    int m_permits = 0;
    mutable std::mutex m_lock;
    std::condition_variable m_cv;
    mutable std::mutex m_textLock;
    QString status;
    QString notice;
    QString timeText;
    std::vector<QString> notices;
    std::vector<QString> posLines;
    std::vector<Shown> m_shown;
};

}  // namespace tarnwell::test
