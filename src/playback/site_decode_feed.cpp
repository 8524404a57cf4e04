// The decode thread's feed: frames taken from the video list piece by piece, the flush, and the
// frame time shown for each whole frame. The window's decode thread (WakeFetch: any thread;
// SnapshotBaseName: any thread, under the frame-info lock).

#include <QDate>
#include <QLocale>
#include <QTime>
#include <cstdio>

#include "playback/channel_site.h"
#include "playback/site_internal.h"
#include "playback/speed.h"
#include "playback/texts.h"
#include "ssf/format/recording_time.h"

namespace tarnwell::playback {

using namespace site_detail;
using namespace std::chrono_literals;

int ChannelSite::FetchVideoFrame(std::uint8_t* buffer, int size, int& flags,
                                 std::uint32_t& time_ms) {
    flags = 0;
    while (!m_stop && !m_decodeStopping) {
        if (!m_flushPending) {
            if (m_stepBackReading) {
                // A step back reads to the picture it will show: nothing goes before it is known.
                m_videoEvent.Wait(100ms);
                continue;
            }
            m_video.Lock();
            // A frame queued before the channel last moved is never decoded after it.
            m_video.DropOlderThan(m_generation.load());
            const std::int64_t limit = m_feedLimit_ms.load();
            if (limit >= 0) {
                // The frames a step back read past the picture shown are not for the decoder.
                std::uint8_t* head = nullptr;
                std::int32_t headSize = 0;
                m_video.PeekHead(head, headSize);
                if (head != nullptr && m_video.CachedTimeStamp() >= limit) {
                    m_video.Unlock();
                    m_videoEvent.Wait(100ms);
                    continue;
                }
            }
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
                    // No sleep per picture at the other speeds: the pacing waits for each
                    // picture's time, and a sleep here starved 2x at 30 pictures a second.
                    UpdateFrameTime(m_pieceTime);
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
        // Only what the old generation queued goes: frames of the new position that the source
        // read before this flush came round stay.
        if (flush) m_video.DropOlderThan(m_generation.load());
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

void ChannelSite::PictureShown(std::uint32_t time_ms) {
    // The decode thread shows what it took last: the picture is of the generation of that frame
    // (a picture still on its way from before a seek counts as none of the new one).
    m_shownTime_ms = time_ms;
    m_shownGeneration = m_lastFrameGeneration.load();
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

}  // namespace tarnwell::playback
