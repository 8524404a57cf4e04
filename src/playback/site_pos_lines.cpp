// The site's POS thread: point-of-sale lines shown when their time comes. PosThreadMain runs on
// the POS thread the site owns; StopPosThread on the GUI thread, which joins it.

#include <cstring>
#include <vector>

#include "playback/channel_site.h"
#include "playback/site_internal.h"
#include "ssf/format/bytes.h"

namespace tarnwell::playback {

using namespace site_detail;
using namespace std::chrono_literals;

void ChannelSite::StopPosThread() {
    m_posStop = true;
    m_posEvent.Set();
    if (m_posThread.joinable()) m_posThread.join();
    m_posStop = false;
}

void ChannelSite::PosThreadMain() {
    std::vector<std::uint8_t> buffer(kPosBufferBytes);
    while (!m_posStop && !m_stop) {
        m_pos.Lock();
        // Lines queued before a seek, step or turn are of the old position.
        m_pos.DropOlderThan(m_generation.load());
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

}  // namespace tarnwell::playback
