// The debug panel: columns, the rows of live and idle channels, direction and speed from the
// last live channel, the mode and the global time, refreshed by its own timer.

#include "app/dialogs/debug_panel/debug_panel.h"

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QTableWidget>

#include "dialogs/dialog_test_support.h"
#include "ssf/search/file_time_range.h"
#include "support/qstring_printer.h"
#include "support/wait_until.h"

namespace tarnwell::app {
namespace {

// The panel keeps using the source it was given, so a test can change the state and see it at the
// next refresh. The source must outlive the panel, which is why each test declares it first. The
// counter is mutable because Read is const.
struct FakeSource : DebugSource {
    DebugState state;
    mutable int reads = 0;
    DebugState Read() const override {
        ++reads;
        return state;
    }
};

const std::int64_t kNoon = ssf::WallClockSeconds(2026, 3, 1, 12, 0, 0);

// Most values depend on the index, so a row filled from the wrong channel shows. Channel 2, for
// example, has 12 buffers, 2 waiting, file index 102 and a last picture at 11:59:58.
DebugChannelRow Playing(int index) {
    DebugChannelRow row;
    row.alive = true;
    row.playsFile = true;
    row.bufferCount = 10 + index;
    row.waitCount = index;
    row.fileIndex = 100 + index;
    row.lastDrawTime_s = kNoon - index;
    row.volume = 50;
    row.command = 13;
    row.speed = 3;
    return row;
}

TEST(DebugPanel, ShowsItsFifteenColumns) {
    FakeSource source;
    DebugPanel panel(source);
    EXPECT_EQ(panel.windowTitle(), "Debug Panel");
    auto* list = test::Control<QTableWidget>(&panel, "c1461");
    ASSERT_NE(list, nullptr);
    const char* headers[] = {"CH",
                             "ALIVE",
                             "Pause",
                             "I-Pause",
                             "Buff Cnt",
                             "Wait Cnt",
                             "FoF",
                             "EoF",
                             "N/R",
                             "F-Index",
                             "Last Draw Time",
                             "Diff Time(sec.)",
                             "Vol",
                             "G/C",
                             "Time Diff(D:C:G)"};
    const int widths[] = {30, 40, 50, 50, 50, 50, 40, 40, 40, 60, 120, 80, 40, 40, 120};
    ASSERT_EQ(list->columnCount(), 15);
    // The source has no channels at all here, so the sixteen rows do not depend on what it
    // reports.
    ASSERT_EQ(list->rowCount(), 16);
    for (int c = 0; c < 15; ++c) {
        EXPECT_EQ(list->horizontalHeaderItem(c)->text(), headers[c]);
        EXPECT_EQ(list->columnWidth(c), widths[c]) << headers[c];
    }
    EXPECT_EQ(list->palette().color(QPalette::Text), QColor(Qt::blue));
}

// Four channels of an hour playing in multi-channel mode: their rows alive with their values, the
// other twelve emptied.
TEST(DebugPanel, LiveChannelsShowTheirValuesAndIdleOnesOnlyTheirNumber) {
    FakeSource source;
    // Three seconds after noon, while channel r last drew r seconds before noon, so the difference
    // column must show 3 + r: 3 for the first row and 6 for the fourth.
    source.state.globalTime_s = kNoon + 3;
    source.state.channels.resize(16);
    for (int i = 0; i < 4; ++i) source.state.channels[i] = Playing(i);
    // One flag is set on one channel each, so a flag shown in the wrong row or column fails: the
    // pause appears in row 2 and the pending flush under "G/C" in row 3.
    source.state.channels[2].paused = true;
    source.state.channels[3].flushPending = true;
    DebugPanel panel(source);
    for (int r = 0; r < 16; ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(panel.Cell(r, 0), QString::number(r + 1));
        EXPECT_EQ(panel.Cell(r, 1), r < 4 ? "1" : "0");
        // An idle row keeps its number and the "0" under "ALIVE"; the other thirteen cells must be
        // empty, not zero.
        if (r >= 4) {
            for (int c = 2; c < 15; ++c) EXPECT_EQ(panel.Cell(r, c), "") << c;
            continue;
        }
        const QStringList expected = {
            r == 2 ? "1" : "0",  // Pause
            "0",                 // I-Pause
            QString::number(10 + r),
            QString::number(r),
            "0",
            "0",
            "0",
            QString::number(100 + r),
            QString::fromStdString(ssf::WallClockText(kNoon - r)).replace('-', '/'),
            QString::number(3 + r),  // seconds since the last picture
            "50",
            r == 3 ? "1" : "0",
            "",  // never filled
        };
        // The list begins with the third column, hence c - 2.
        for (int c = 2; c < 15; ++c) EXPECT_EQ(panel.Cell(r, c), expected[c - 2]) << c;
    }
    EXPECT_EQ(panel.Mode(), "Multi Channel");
    EXPECT_EQ(panel.GlobalTime(), "2026/03/01 12:00:03");
    EXPECT_EQ(panel.Direction(), "Forward");
    EXPECT_EQ(panel.Speed(), "1x");
}

// Direction and speed follow the last live channel that plays a file.
TEST(DebugPanel, DirectionAndSpeedFollowTheLastPlayingChannel) {
    struct Case {
        const char* what;
        int command, speed;
        const char* direction;
        const char* speedText;
    };
    // Commands 13, 15 and 17 read as forward, 16 and 18 as backward. The speed is an index, not a
    // factor: 0 is 8x, 3 is 1x and 6 is 1/8x. An index outside the table, such as 9, falls back to
    // 1x.
    const Case cases[] = {
        {"fast forward at 8x", 15, 0, "Forward", "8x"},
        {"step forward", 17, 3, "Forward", "1x"},
        {"backward at 1/8x", 16, 6, "Backward", "1/8x"},
        {"step backward at 2x", 18, 2, "Backward", "2x"},
        {"forward at 1/2x", 13, 4, "Forward", "1/2x"},
        {"an unknown speed", 13, 9, "Forward", "1x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeSource source;
        source.state.channels.resize(16);
        source.state.channels[1] = Playing(1);
        source.state.channels[1].command = 16;  // an earlier channel going the other way
        source.state.channels[1].speed = 1;
        // Channel 6 is the one that must count. Channel 1 also plays but comes earlier, and
        // channel 9 comes later but has no file, so taking the first playing channel or the last
        // live one gives wrong results.
        source.state.channels[6] = Playing(6);
        source.state.channels[6].command = c.command;
        source.state.channels[6].speed = c.speed;
        source.state.channels[9] = Playing(9);
        source.state.channels[9].playsFile = false;  // alive without a file: not counted
        source.state.channels[9].command = 16;
        // The state is complete before the panel is made, because the checks follow at once and
        // rely on the reading done during construction.
        DebugPanel panel(source);
        EXPECT_EQ(panel.Direction(), c.direction);
        EXPECT_EQ(panel.Speed(), c.speedText);
    }
}

TEST(DebugPanel, WithNothingOpenItShowsForwardAtOneAndRefreshesEverySecond) {
    FakeSource source;
    source.state.multiChannel = false;
    source.state.globalTime_s = kNoon;
    source.state.channels.resize(1);
    DebugPanel panel(source);
    EXPECT_EQ(panel.Mode(), "Single Channel");
    EXPECT_EQ(panel.Direction(), "Forward");
    EXPECT_EQ(panel.Speed(), "1x");
    EXPECT_EQ(panel.Cell(0, 1), "0");
    EXPECT_EQ(panel.Cell(0, 4), "");

    // The single site starts playing at 8x: the next tick shows it.
    source.state.channels[0] = Playing(0);
    source.state.channels[0].speed = 0;
    // Counted after construction, so the wait ends only on a further read, which must come from
    // the timer. Five seconds leave a slow machine ample room for a one-second tick.
    const int reads = source.reads;
    ASSERT_TRUE(test::WaitUntil([&] { return source.reads > reads; }, std::chrono::seconds(5)));
    // Speed index 0 replaces the 1x shown while nothing played, so text and row both come from the
    // new reading.
    EXPECT_EQ(panel.Speed(), "8x");
    EXPECT_EQ(panel.Cell(0, 1), "1");
}

}  // namespace
}  // namespace tarnwell::app
