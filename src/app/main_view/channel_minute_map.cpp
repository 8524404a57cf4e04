/*
 * Fills a table of sixty minute entries from the time ranges of a channel's files, then answers
 * lookups on it. AddFile writes the entries that the lookups read, so files are added before
 * anything is asked. An index or minute out of range gives an empty result or -1, not an error.
 */
#include "app/main_view/channel_minute_map.h"

#include <algorithm>

namespace tarnwell::app {

namespace {
constexpr std::int64_t kMinute_s = 60;
}  // namespace

ChannelMinuteMap::ChannelMinuteMap(std::int64_t hourStart_s, const QString& folder,
                                   const QStringList& names)
    : m_hourStart_s(hourStart_s), m_folder(folder), m_names(names) {}

void ChannelMinuteMap::AddFile(int fileIndex, std::int64_t start_s, std::int64_t end_s) {
    if (fileIndex < 0 || fileIndex >= m_names.size() || end_s < start_s) return;
    const std::int64_t first = (start_s - m_hourStart_s) / kMinute_s;
    const std::int64_t last = (end_s - m_hourStart_s) / kMinute_s;
    // Integer division rounds toward zero: a file that ended 30 s before the hour gives last = 0
    // and would claim minute 0. Comparing the seconds keeps it out.
    if (end_s < m_hourStart_s || first >= kMinutes) return;
    for (std::int64_t m = std::max<std::int64_t>(first, 0); m <= last && m < kMinutes; ++m) {
        MinuteFile& entry = m_minutes[static_cast<std::size_t>(m)];
        const std::int64_t minuteStart = m_hourStart_s + m * kMinute_s;
        const bool holdsStart = start_s <= minuteStart && minuteStart <= end_s;
        const bool entryHoldsStart =
            entry.hasData && entry.start_s <= minuteStart && minuteStart <= entry.end_s;
        // Example for minute 1, which begins at second 60: a file over 100..200 added first gives
        // way to one over 0..90, because only the second holds second 60.
        if (entry.hasData && (entryHoldsStart || !holdsStart)) continue;
        entry.hasData = true;
        entry.firstMinute = m == first;
        entry.fileIndex = fileIndex;
        entry.start_s = start_s;
        entry.end_s = end_s;
        entry.name = m_names[fileIndex];
    }
}

bool ChannelMinuteMap::HasData() const {
    return std::any_of(m_minutes.begin(), m_minutes.end(),
                       [](const MinuteFile& m) { return m.hasData; });
}

QString ChannelMinuteMap::PathOf(int fileIndex) const {
    if (fileIndex < 0 || fileIndex >= m_names.size()) return {};
    return m_folder + QStringLiteral("/") + m_names[fileIndex] + QStringLiteral(".ssf");
}

const MinuteFile& ChannelMinuteMap::At(int minute) const {
    // Static, since the caller gets a reference that must outlive this call.
    static const MinuteFile kNone;
    if (minute < 0 || minute >= kMinutes) return kNone;
    return m_minutes[static_cast<std::size_t>(minute)];
}

int ChannelMinuteMap::MinuteWithData(int minute, bool forward) const {
    if (minute < 0 || minute >= kMinutes) return -1;
    const int step = forward ? 1 : -1;
    for (int m = minute; m >= 0 && m < kMinutes; m += step) {
        if (m_minutes[static_cast<std::size_t>(m)].hasData) return m;
    }
    return -1;
}

}  // namespace tarnwell::app
