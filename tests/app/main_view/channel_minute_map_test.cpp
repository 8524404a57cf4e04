// Which file a seek opens for a minute: the file holding the minute's first second, else the one
// that starts in it; and the next or previous minute with data when the minute has none.

#include "app/main_view/channel_minute_map.h"

#include <gtest/gtest.h>

namespace tarnwell::app {
namespace {

constexpr std::int64_t kHour = 36000;  // 10:00:00 on the first day

std::int64_t At(int minute, int second) {
    return kHour + minute * 60 + second;
}

// Files: 0 from 10:00:00 to 10:01:20, 1 from 10:01:30 to 10:03:59 (both in minute 1), nothing
// from 10:04 to 10:09, 2 from 10:10:00 to 10:12:00, 3 from 10:58:00 to 11:01:00 (past the hour).
ChannelMinuteMap Channel() {
    ChannelMinuteMap map(kHour, QStringLiteral("/d"), {"a", "b", "c", "d"});
    map.AddFile(0, At(0, 0), At(1, 20));
    map.AddFile(1, At(1, 30), At(3, 59));
    map.AddFile(2, At(10, 0), At(12, 0));
    map.AddFile(3, At(58, 0), At(61, 0));
    return map;
}

TEST(ChannelMinuteMap, EachMinuteNamesTheFileASeekOpens) {
    const ChannelMinuteMap map = Channel();
    const struct {
        int minute;
        int file;  // -1: no data
        bool first;
    } kRows[] = {
        {0, 0, true},    {1, 0, false},  {2, 1, false},   {3, 1, false},
        {4, -1, false},  {9, -1, false}, {10, 2, true},   {12, 2, false},
        {13, -1, false}, {59, 3, false}, {60, -1, false}, {-1, -1, false},
    };
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.minute);
        const MinuteFile& m = map.At(row.minute);
        EXPECT_EQ(m.hasData, row.file >= 0);
        EXPECT_EQ(m.fileIndex, row.file);
        if (row.file >= 0) {
            EXPECT_EQ(m.firstMinute, row.first);
        }
    }
    EXPECT_EQ(map.At(3).start_s, At(1, 30));
    EXPECT_EQ(map.At(3).end_s, At(3, 59));
    EXPECT_EQ(map.PathOf(2), "/d/c.ssf");
    EXPECT_TRUE(map.HasData());
}

TEST(ChannelMinuteMap, AMinuteWithoutDataLooksAheadForwardAndBackBackward) {
    const ChannelMinuteMap map = Channel();
    const struct {
        int minute;
        bool forward;
        int found;
    } kRows[] = {
        {2, true, 2},   {2, false, 2},   {5, true, 10},  {5, false, 3},
        {20, true, 58}, {20, false, 12}, {70, true, -1},
    };
    for (const auto& row : kRows) {
        SCOPED_TRACE(std::to_string(row.minute) + (row.forward ? " forward" : " backward"));
        EXPECT_EQ(map.MinuteWithData(row.minute, row.forward), row.found);
    }
    ChannelMinuteMap early(kHour, QStringLiteral("/d"), {"a"});
    early.AddFile(0, At(0, 0), At(2, 59));
    EXPECT_EQ(early.MinuteWithData(3, true), -1) << "nothing after 10:02 in the hour";
    ChannelMinuteMap unread(kHour, QStringLiteral("/d"), {"a"});
    EXPECT_FALSE(unread.HasData());
    EXPECT_EQ(unread.MinuteWithData(0, true), -1);
}

}  // namespace
}  // namespace tarnwell::app
