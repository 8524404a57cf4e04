// The end and start checks: after the source reported an end, wait until the pictures are shown,
// then ask for the neighbouring file or show "End of File" / "First of File". GUI thread.

#include "playback/channel_site.h"
#include "playback/site_internal.h"
#include "playback/texts.h"

namespace tarnwell::playback {

using namespace site_detail;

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
    ReachedFirstPicture();
}

void ChannelSite::ReachedFirstPicture(bool askView) {
    const int previous = m_fileIndex - 1;
    if (m_kind == Kind::kMulti && previous >= 0 && previous < m_fileNames.size()) {
        m_fileIndex = previous;
        const ChannelOpenRecord record = NeighbourRecord(previous);
        Post([this, record] { emit openPreviousFile(m_index, record); });
        return;
    }
    if (askView && m_kind == Kind::kMulti) {
        const std::uint64_t generation = m_generation;
        Post([this, generation] {
            if (m_alive && generation == m_generation) emit stepBackBeforeFirstFile(m_index);
        });
        return;
    }
    NoEarlierFile();
}

void ChannelSite::NoEarlierFile() {
    m_timing.firstOfFile = true;
    if (!m_suppressStart && m_display != nullptr) {
        m_display->SetNoticeText(Tr(kTextFirstOfFile), true);
    }
    m_suppressStart = true;
}

}  // namespace tarnwell::playback
