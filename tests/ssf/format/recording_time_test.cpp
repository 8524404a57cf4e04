#include "ssf/format/recording_time.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "ssf/format/header_chunks.h"

namespace tarnwell::ssf {
namespace {

TEST(RecordingTime, RulesForUnsetClocksAndEarlyYears) {
    struct Case {
        CivilTime time;
        std::int64_t seconds;
    };
    const Case cases[] = {
        // An ordinary recording: plain calendar seconds.
        {{2026, 12, 16, 10, 31, 7}, 1797417067},
        // A recorder whose clock was never set: before 09:00 counts as 09:00, rest kept.
        {{1970, 1, 1, 0, 0, 0}, 9 * 3600},
        {{1970, 1, 1, 8, 59, 30}, 9 * 3600 + 59 * 60 + 30},
        {{1970, 1, 1, 9, 5, 0}, 9 * 3600 + 5 * 60},
        // The rule is for that morning only.
        {{1970, 1, 2, 3, 0, 0}, 86400 + 3 * 3600},
        // No usable year.
        {{1899, 12, 31, 23, 59, 59}, 0},
        {{1900, 1, 1, 0, 0, 0}, -2208988800},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RecordingSeconds(c.time), c.seconds) << c.time.year << "-" << c.time.month;
    }
}

TEST(RecordingTime, IgnoresTheMachinesTimeZone) {
    // A zone with a daylight-saving gap must not move or fold a recording.
    const char* old = std::getenv("TZ");
    const std::string saved = old != nullptr ? old : "";
    setenv("TZ", "America/New_York", 1);
    tzset();
    const std::int64_t inGap = RecordingSeconds({2026, 3, 8, 2, 30, 0});
    const std::int64_t before = RecordingSeconds({2026, 3, 8, 1, 30, 0});
    if (old != nullptr) {
        setenv("TZ", saved.c_str(), 1);
    } else {
        unsetenv("TZ");
    }
    tzset();
    EXPECT_EQ(inGap - before, 3600);
    const CivilTime back = CivilFromSeconds(inGap);
    EXPECT_EQ(back.hour, 2);
    EXPECT_EQ(back.minute, 30);
}

TEST(RecordingTime, FrameSecondsCarryThroughMidnightAndYearEnd) {
    FileInfoChunk info;
    info.year = 2026;
    info.month = 12;
    info.day = 31;
    info.hour = 23;
    info.minute = 59;
    info.second = 58;
    const std::int64_t start = RecordingStartSeconds(info);
    std::int64_t previous = start;
    for (std::uint32_t p = 0; p <= 4000; p += 1000) {
        const std::int64_t s = FrameSeconds(start, p);
        EXPECT_EQ(s, start + p / 1000);
        EXPECT_GE(s, previous);
        previous = s;
    }
    const CivilTime after = CivilFromSeconds(FrameSeconds(start, 3000));
    EXPECT_EQ(after.year, 2027);
    EXPECT_EQ(after.month, 1);
    EXPECT_EQ(after.day, 1);
    EXPECT_EQ(after.second, 1);
    // A file without a usable start keeps giving 0.
    EXPECT_EQ(FrameSeconds(0, 5000), 0);
}

}  // namespace
}  // namespace tarnwell::ssf
