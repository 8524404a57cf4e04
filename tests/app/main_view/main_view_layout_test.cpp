// The main view's geometry: every control at three window sizes, the split layouts with their
// remainder cells, pictures at their own size, paging, the double-click zoom cycle, the
// full-screen layouts on two monitors, and the smallest window.

#include "app/main_view/main_view_layout.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <vector>

namespace tarnwell::app {
namespace {

// A control id with the rectangle it should have in the form's client coordinates, written as x,
// y, width, height.
struct Expected {
    int id;
    QRect rect;
};

// Looks each control up by id at one window size. The ASSERT returns only from this helper, so a
// control with no rectangle skips the rest of this list while the calling test goes on with its
// next check.
void ExpectControls(QSize client, const std::vector<Expected>& expected) {
    for (const Expected& e : expected) {
        const std::optional<QRect> rect = ControlRect(client, e.id);
        ASSERT_TRUE(rect.has_value()) << e.id;
        EXPECT_EQ(*rect, e.rect) << client.width() << "x" << client.height() << " control " << e.id;
    }
}

// The one size with a row for every control. The rows go through ControlRect one id at a time, and
// the size of PlaceControls is compared with the 29 rows, so a control added to the placement
// fails here until it gets a row too.
TEST(MainViewLayout, EveryControlAt1232x768) {
    const QSize client(1232, 768);
    const std::vector<Expected> kControls = {
        {kIdOption, {1092, 6, 20, 20}},         {kIdAbout, {1136, 6, 20, 20}},
        {kIdMinimize, {1158, 6, 20, 20}},       {kIdMaximize, {1180, 6, 20, 20}},
        {kIdPower, {1202, 6, 20, 20}},          {kIdSingleChannel, {6, 88, 103, 22}},
        {kIdMultiChannel, {110, 88, 103, 22}},  {kIdMultiTree, {6, 111, 207, 507}},
        {kIdSingleTree, {6, 111, 207, 507}},    {kIdConnect, {7, 620, 26, 26}},
        {kIdRefresh, {35, 620, 26, 26}},        {kIdMode1, {38, 654, 22, 37}},
        {kIdMode4, {77, 654, 22, 37}},          {kIdMode9, {116, 654, 22, 37}},
        {kIdMode16, {155, 654, 22, 37}},        {kIdZoom, {7, 715, 38, 38}},
        {kIdPrint, {49, 715, 38, 38}},          {kIdSaveImage, {91, 715, 38, 38}},
        {kIdAviConvert, {133, 715, 38, 38}},    {kIdWatermark, {175, 715, 38, 38}},
        {kIdSearchSlider, {228, 656, 992, 15}}, {kIdMute, {481, 724, 22, 22}},
        {kIdVolumeSlider, {504, 734, 118, 11}}, {kIdSpeedSlider, {681, 731, 290, 16}},
        {kIdBackStep, {1009, 722, 26, 26}},     {kIdBackPlay, {1047, 722, 26, 26}},
        {kIdPause, {1085, 718, 34, 34}},        {kIdPlay, {1127, 718, 34, 34}},
        {kIdForwStep, {1170, 722, 26, 26}},
    };
    ExpectControls(client, kControls);
    EXPECT_EQ(PlaceControls(client).size(), kControls.size()) << "a control without a case";
    // The video area starts at (218, 42) and is 225 pixels narrower and 165 lower than the client:
    // 1232 - 225 = 1007 and 768 - 165 = 603. The split and centring tests below take their numbers
    // from this rectangle.
    EXPECT_EQ(VideoArea(client), QRect(218, 42, 1007, 603));
    EXPECT_FALSE(ControlRect(client, 1408).has_value()) << "hidden controls are not placed";
}

// A selection of controls, enough to show what each group is tied to. kIdOption keeps 140 pixels
// from its left side to the right edge (892, 1092 and 1780 at the three widths), while the trees
// keep x and y and grow in height as client height - 261.
TEST(MainViewLayout, ControlsFollowTheEdgesAt1032x776And1920x1080) {
    ExpectControls({1032, 776}, {
                                    {kIdOption, {892, 6, 20, 20}},
                                    {kIdPower, {1002, 6, 20, 20}},
                                    {kIdMultiTree, {6, 111, 207, 515}},
                                    {kIdConnect, {7, 628, 26, 26}},
                                    {kIdMode9, {116, 662, 22, 37}},
                                    {kIdWatermark, {175, 723, 38, 38}},
                                    {kIdSearchSlider, {228, 664, 792, 15}},
                                    {kIdMute, {281, 732, 22, 22}},
                                    {kIdVolumeSlider, {304, 742, 118, 11}},
                                    {kIdSpeedSlider, {481, 739, 290, 16}},
                                    {kIdBackStep, {809, 730, 26, 26}},
                                    {kIdPause, {885, 726, 34, 34}},
                                    {kIdPlay, {927, 726, 34, 34}},
                                    {kIdForwStep, {970, 730, 26, 26}},
                                });
    EXPECT_EQ(VideoArea({1032, 776}), QRect(218, 42, 807, 611));
    // At this size the search slider is 1920 - 240 = 1680 wide and sits at y = 1080 - 112 = 968.
    // The mute button stays 751 pixels from the right edge, 1920 - 751 = 1169, so it moves with
    // the width where the slider stretches.
    ExpectControls({1920, 1080}, {
                                     {kIdOption, {1780, 6, 20, 20}},
                                     {kIdMaximize, {1868, 6, 20, 20}},
                                     {kIdSingleTree, {6, 111, 207, 819}},
                                     {kIdRefresh, {35, 932, 26, 26}},
                                     {kIdMode16, {155, 966, 22, 37}},
                                     {kIdZoom, {7, 1027, 38, 38}},
                                     {kIdSearchSlider, {228, 968, 1680, 15}},
                                     {kIdMute, {1169, 1036, 22, 22}},
                                     {kIdVolumeSlider, {1192, 1046, 118, 11}},
                                     {kIdSpeedSlider, {1369, 1043, 290, 16}},
                                     {kIdBackPlay, {1735, 1034, 26, 26}},
                                     {kIdPlay, {1815, 1030, 34, 34}},
                                 });
    EXPECT_EQ(VideoArea({1920, 1080}), QRect(218, 42, 1695, 915));
}

// Checks relations rather than numbers, so it also covers controls that have no row at 1032x776
// and 1920x1080 in the tables above.
TEST(MainViewLayout, ControlsNeitherOverlapNorLeaveTheFormNorCoverTheVideo) {
    for (const QSize client : {QSize(1032, 776), QSize(1232, 768), QSize(1920, 1080)}) {
        const std::vector<ControlPlacement> controls = PlaceControls(client);
        std::set<int> ids;
        for (std::size_t a = 0; a < controls.size(); ++a) {
            // insert() reports false in second for an id that is already in the set, so a control
            // placed twice fails here.
            EXPECT_TRUE(ids.insert(controls[a].id).second) << controls[a].id;
            EXPECT_TRUE(QRect(QPoint(0, 0), client).contains(controls[a].rect)) << controls[a].id;
            EXPECT_FALSE(controls[a].rect.intersects(VideoArea(client))) << controls[a].id;
            for (std::size_t b = a + 1; b < controls.size(); ++b) {
                // The two trees share one rectangle, and they are the only pair allowed to
                // overlap. The test expects them to overlap, not just tolerates it. It also relies
                // on order: kIdMultiTree has to come before kIdSingleTree in PlaceControls, or
                // this flag stays false for the pair and the comparison fails.
                const bool trees =
                    controls[a].id == kIdMultiTree && controls[b].id == kIdSingleTree;
                EXPECT_EQ(controls[a].rect.intersects(controls[b].rect), trees)
                    << client.width() << ": " << controls[a].id << " and " << controls[b].id;
            }
        }
    }
}

// Windows by number as a layout leaves them.
std::map<int, QRect> Shown(const WindowRects& windows) {
    // Windows without a rectangle are left out of the map. Comparing two maps therefore checks
    // which windows are visible as well as where they are, and a window left showing by mistake
    // fails the test. The single-channel window is included, since the loop runs to kAllWindows.
    std::map<int, QRect> shown;
    for (int w = 0; w < kAllWindows; ++w) {
        if (windows[static_cast<std::size_t>(w)]) shown[w] = *windows[static_cast<std::size_t>(w)];
    }
    return shown;
}

// Stands in for the open channels: the tests fill playing with a window's state and picture size.
// A window without an entry gets a default ChannelShape, which the layout treats as a closed
// channel.
struct Channels {
    std::map<int, ChannelShape> playing;
    // The lambda holds this and reads the map at each call, so the Channels object must stay in
    // place and outlive the ScreenLayout that uses it. That is why the tests declare it before the
    // layout.
    ChannelLookup Lookup() const {
        return [this](int window) {
            const auto it = playing.find(window);
            return it == playing.end() ? ChannelShape{} : it->second;
        };
    }
};

// Each row lists the windows in cell order, left to right and then down. A split may start at any
// window, not only at a page start: mode 4 from 7 shows 7 to 10, and mode 9 from 12 runs past
// window 15 and goes on with 0 to 4.
TEST(MainViewLayout, SplitLayoutsPlaceTheirCellsFromTheFirstWindow) {
    // The cells of 1232 x 768 (area 1007 x 603) and 1032 x 776 (area 807 x 611): a pixel between
    // neighbours, the last column and row ending at the area's edge.
    const QRect c4[] = {
        {218, 42, 503, 301}, {722, 42, 503, 301}, {218, 344, 503, 301}, {722, 344, 503, 301}};
    // Three columns fit exactly, 3 * 335 + 2 gaps = 1007, but the rows do not: 201 + 1 + 201 + 1 +
    // 199 = 603, so the bottom row is two pixels lower than the others.
    const QRect c9[] = {{218, 42, 335, 201},  {554, 42, 335, 201},  {890, 42, 335, 201},
                        {218, 244, 335, 201}, {554, 244, 335, 201}, {890, 244, 335, 201},
                        {218, 446, 335, 199}, {554, 446, 335, 199}, {890, 446, 335, 199}};
    // Here both directions come out even: 4 * 251 + 3 = 1007 and 4 * 150 + 3 = 603, so all sixteen
    // cells have the same size.
    const QRect c16[] = {
        {218, 42, 251, 150},  {470, 42, 251, 150},  {722, 42, 251, 150},  {974, 42, 251, 150},
        {218, 193, 251, 150}, {470, 193, 251, 150}, {722, 193, 251, 150}, {974, 193, 251, 150},
        {218, 344, 251, 150}, {470, 344, 251, 150}, {722, 344, 251, 150}, {974, 344, 251, 150},
        {218, 495, 251, 150}, {470, 495, 251, 150}, {722, 495, 251, 150}, {974, 495, 251, 150}};
    // The remainder falls on the other axis at this size: 269 + 1 + 269 + 1 + 267 = 807 makes the
    // last column narrower, while 3 * 203 + 2 = 611 keeps the rows equal.
    const QRect c9small[] = {{218, 42, 269, 203},  {488, 42, 269, 203},  {758, 42, 267, 203},
                             {218, 246, 269, 203}, {488, 246, 269, 203}, {758, 246, 267, 203},
                             {218, 450, 269, 203}, {488, 450, 269, 203}, {758, 450, 267, 203}};
    const struct {
        QSize client;
        int mode;
        int first;
        std::vector<int> windows;  // in cell order
        // A view of one of the arrays above, which must live as long as the table. It needs at
        // least as many cells as the row has windows, because the loop below indexes it by window
        // position without a check.
        std::span<const QRect> cells;
    } kCases[] = {
        {{1232, 768}, 4, 0, {0, 1, 2, 3}, c4},
        {{1232, 768}, 4, 7, {7, 8, 9, 10}, c4},
        {{1232, 768}, 4, 12, {12, 13, 14, 15}, c4},
        {{1232, 768}, 9, 0, {0, 1, 2, 3, 4, 5, 6, 7, 8}, c9},
        {{1232, 768}, 9, 7, {7, 8, 9, 10, 11, 12, 13, 14, 15}, c9},
        {{1232, 768}, 9, 12, {12, 13, 14, 15, 0, 1, 2, 3, 4}, c9},
        {{1232, 768}, 16, 0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, c16},
        {{1232, 768}, 16, 7, {7, 8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2, 3, 4, 5, 6}, c16},
        {{1232, 768}, 16, 12, {12, 13, 14, 15, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, c16},
        {{1032, 776}, 9, 7, {7, 8, 9, 10, 11, 12, 13, 14, 15}, c9small},
        {{1232, 768}, 4, 16, {0, 1, 2, 3}, c4},  // no such window: the first page
        {{1232, 768}, 5, 0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, c16},
    };
    Channels channels;
    for (const auto& c : kCases) {
        ScreenLayout layout(channels.Lookup(), c.client);
        layout.LayoutMulti(c.mode, c.first);
        std::map<int, QRect> expected;
        for (std::size_t k = 0; k < c.windows.size(); ++k) expected[c.windows[k]] = c.cells[k];
        EXPECT_EQ(Shown(layout.Windows()), expected) << "mode " << c.mode << " first " << c.first;
        // Mode 5 is not a known split and falls back to 16 cells. The state must then say 16 too,
        // not the number that was asked for.
        EXPECT_EQ(layout.State().screenMode, c.mode == 5 ? 16 : c.mode);
    }
}

// The height alone does not decide: 704x240 is doubled to 704x480, but 352x240 stays as it is.
// Only the height changes, never the width.
TEST(MainViewLayout, FieldPicturesAreShownTwiceAsHigh) {
    const struct {
        QSize picture;
        QSize shown;
    } kCases[] = {
        {{704, 240}, {704, 480}},    {{720, 288}, {720, 576}},     {{944, 240}, {944, 480}},
        {{960, 288}, {960, 576}},    {{1280, 352}, {1280, 704}},   {{1920, 528}, {1920, 1056}},
        {{1920, 540}, {1920, 1080}}, {{704, 480}, {704, 480}},     {{352, 240}, {352, 240}},
        {{1280, 720}, {1280, 720}},  {{1920, 1080}, {1920, 1080}}, {{960, 240}, {960, 480}},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(ShownPictureSize(c.picture), c.shown) << c.picture.width();
}

// Centring worked for 704x240, shown as 704x480 in the 1007x603 area: x = 218 + 503 - 352 = 369
// and y = 42 + 301 - 240 = 103. A picture has to be narrower than the area to keep its own size,
// so one exactly 1007 wide fills it.
TEST(MainViewLayout, OneWindowAtItsPictureSizeOrOverTheArea) {
    const struct {
        QSize picture;
        bool playing;
        QRect multi;  // mode 1 in the multi-channel mode
        bool fullSizeAfter;
    } kCases[] = {
        {{704, 240}, true, {369, 103, 704, 480}, false},  // doubled, centred
        {{352, 288}, true, {545, 199, 352, 288}, false},
        {{1920, 540}, true, {218, 42, 1007, 603}, true},   // too large: over the area
        {{1007, 480}, true, {218, 42, 1007, 603}, true},   // not narrower than the area
        {{704, 240}, false, {218, 42, 1007, 603}, false},  // closed
    };
    for (const auto& c : kCases) {
        Channels channels;
        channels.playing[3] = {c.playing, c.picture};
        channels.playing[kSingleWindow] = {c.playing, c.picture};
        ScreenLayout multi(channels.Lookup(), {1232, 768});
        multi.LayoutMulti(1, 3);
        EXPECT_EQ(Shown(multi.Windows()), (std::map<int, QRect>{{3, c.multi}}))
            << c.picture.width();
        // A closed channel and an oversized picture get the same rectangle, and only fullSize
        // tells them apart: true for the picture that did not fit, false for the closed channel.
        EXPECT_EQ(multi.State().fullSize, c.fullSizeAfter) << c.picture.width();

        // The single window at its own size sits 4 pixels further right and down; each layout
        // toggles between that and the whole area.
        ScreenLayout single(channels.Lookup(), {1232, 768});
        // Entering the single-channel mode already does the first layout, at the picture's own
        // size if it fits. The LayoutSingle calls that follow are the toggles.
        single.EnterSingleChannel();
        // Rows that fill the area are recognised by its size and are not shifted. The others move
        // by four, so 704x240 goes from (369, 103) to (373, 107).
        const QRect own = c.multi.size() == QSize(1007, 603) ? c.multi : c.multi.translated(4, 4);
        EXPECT_EQ(Shown(single.Windows()), (std::map<int, QRect>{{kSingleWindow, own}}));
        single.LayoutSingle();
        EXPECT_EQ(Shown(single.Windows()),
                  (std::map<int, QRect>{{kSingleWindow, QRect(218, 42, 1007, 603)}}));
        if (c.playing) {
            // The second toggle brings the own size back. For a picture too large for the area
            // both states are the whole area, so the rectangle stays the same.
            single.LayoutSingle();
            EXPECT_EQ(Shown(single.Windows()), (std::map<int, QRect>{{kSingleWindow, own}}));
            // A resize keeps the picture at its own size, centred in the new area.
            single.Resize({1920, 1080});
            // The centring formula below only holds for a picture that keeps its own size. For
            // 704x240 it gives 847 - 352 + 222 = 717 and 457 - 240 + 46 = 263, where 222 and 46
            // are the area's origin plus the four-pixel shift.
            if (c.fullSizeAfter) continue;
            const QSize shown = ShownPictureSize(c.picture);
            EXPECT_EQ(*single.Windows()[kSingleWindow],
                      QRect(1695 / 2 - shown.width() / 2 + 222, 915 / 2 - shown.height() / 2 + 46,
                            shown.width(), shown.height()));
        }
    }
}

// Pressing the current mode's button again goes one page on, and pressing another mode's button
// starts at window 0. The last page is kept full: mode 9 goes from 0 to 7, since 7 + 9 = 16, and
// then back to 0.
TEST(MainViewLayout, ScreenModeButtonsPageThroughTheWindows) {
    const struct {
        const char* what;
        int selectFirst;  // -1: keep window 0 selected
        std::vector<int> presses;
        std::vector<int> firsts;  // first window after each press
    } kCases[] = {
        {"Mode4 again and again", -1, {4, 4, 4, 4, 4}, {4, 8, 12, 0, 4}},
        {"Mode9 from mode 4", -1, {9, 9, 9}, {0, 7, 0}},
        {"Mode16 twice", -1, {16, 16}, {0, 0}},
        {"Mode4 from window 2", 2, {4}, {6}},
        {"Mode4 near the end", 13, {4}, {12}},
        {"another mode starts at 0", 5, {9, 4}, {0, 0}},
        {"Mode1 steps window by window", -1, {1, 1, 1}, {0, 1, 2}},
    };
    Channels channels;
    for (const auto& c : kCases) {
        ScreenLayout layout(channels.Lookup(), {1232, 768});
        layout.LayoutMulti(4, 0);
        // Paging counts from the selected window, not from the first one shown: with window 2
        // selected in mode 4 the next page starts at 6. From 13 a whole step would pass the end,
        // so the page becomes 12 to 15.
        if (c.selectFirst >= 0) layout.SelectWindow(c.selectFirst);
        for (std::size_t i = 0; i < c.presses.size(); ++i) {
            layout.SelectScreenMode(c.presses[i]);
            EXPECT_EQ(layout.State().first, c.firsts[i]) << c.what << " press " << i;
            EXPECT_EQ(layout.State().selected, c.firsts[i]) << c.what << " press " << i;
            EXPECT_EQ(layout.State().screenMode, c.presses[i]) << c.what;
            // The top-left cell shows the first window.
            const std::optional<QRect> topLeft = layout.Windows()[c.firsts[i]];
            ASSERT_TRUE(topLeft.has_value()) << c.what;
            EXPECT_EQ(topLeft->topLeft(), QPoint(218, 42)) << c.what;
        }
    }
}

// The mirror of the button paging, with a wrap at the front: mode 1 goes from window 1 to 0 and
// then to 15. In mode 9 the pages start at 0 and 7, so going back alternates between them.
TEST(MainViewLayout, PageUpGoesBackAPageInTheWindowAndInFullScreen) {
    const struct {
        const char* what;
        int mode;
        int pagesForward;         // the mode's button pressed again this often first
        std::vector<int> firsts;  // first window after each PgUp
    } kCases[] = {
        {"mode 4 from the first page wraps to the last", 4, 0, {12, 8, 4, 0}},
        {"mode 4 from the third page", 4, 2, {4, 0}},
        {"mode 9", 9, 0, {7, 0}},
        {"mode 1", 1, 1, {0, 15}},
        {"mode 16 has no other page", 16, 0, {0}},
    };
    Channels channels;
    for (const bool fullScreen : {false, true}) {
        for (const auto& c : kCases) {
            SCOPED_TRACE(std::string(c.what) + (fullScreen ? ", full screen" : ""));
            ScreenLayout layout(channels.Lookup(), {1232, 768});
            // Another mode first, so that the mode's button starts at window 0.
            layout.LayoutMulti(c.mode == 16 ? 4 : 16, 0);
            // Full screen is entered before the mode is chosen, so the button presses as well as
            // the page-ups run in full screen.
            if (fullScreen) layout.EnterFullScreen({1920, 1080});
            layout.SelectScreenMode(c.mode);
            for (int i = 0; i < c.pagesForward; ++i) layout.SelectScreenMode(c.mode);
            for (const int first : c.firsts) {
                layout.PreviousPage();
                EXPECT_EQ(layout.State().first, first);
                EXPECT_EQ(layout.State().selected, first);
                EXPECT_EQ(layout.State().screenMode, c.mode);
                const std::optional<QRect> topLeft = layout.Windows()[first];
                ASSERT_TRUE(topLeft.has_value());
                // One cell in full screen keeps the picture's ratio inside the monitor.
                const QPoint corner = !fullScreen   ? QPoint(218, 42)
                                      : c.mode == 1 ? QPoint(0, 1)
                                                    : QPoint(0, 0);
                EXPECT_EQ(topLeft->topLeft(), corner);
                // Exactly as many windows as the mode has cells may be visible, so windows of the
                // page just left must have lost their rectangles.
                EXPECT_EQ(Shown(layout.Windows()).size(), static_cast<std::size_t>(c.mode));
            }
        }
    }
}

TEST(MainViewLayout, DoubleClicksCycleSplitPictureSizeWholeAreaAndBack) {
    Channels channels;
    channels.playing[5] = {true, {704, 240}};
    channels.playing[7] = {true, {1920, 1080}};
    ScreenLayout layout(channels.Lookup(), {1232, 768});
    layout.LayoutMulti(4, 0);
    // The layout is already in mode 4, so this press turns the page from 0 to 4. The split to
    // return to then starts away from window 0, and a return to the first page would show up.
    layout.SelectScreenMode(4);  // windows 4..7
    const std::map<int, QRect> split = Shown(layout.Windows());
    ASSERT_EQ(split.size(), 4u);

    layout.DoubleClick(6);  // closed channel: nothing
    EXPECT_EQ(Shown(layout.Windows()), split);
    EXPECT_EQ(layout.State().screenMode, 4);

    // The first double-click leaves the split for mode 1 with window 5 at its picture size; the
    // split's page is kept for the way back.
    layout.DoubleClick(5);
    EXPECT_EQ(Shown(layout.Windows()), (std::map<int, QRect>{{5, QRect(369, 103, 704, 480)}}));
    EXPECT_EQ(layout.State().screenMode, 1);
    EXPECT_EQ(layout.State().first, 5);
    EXPECT_FALSE(layout.State().fullSize);

    layout.DoubleClick(5);
    EXPECT_EQ(Shown(layout.Windows()), (std::map<int, QRect>{{5, QRect(218, 42, 1007, 603)}}));
    EXPECT_TRUE(layout.State().fullSize);
    EXPECT_EQ(layout.State().first, 5) << "the window on screen stays the first";

    // A resize or a trip to full screen shows the same window.
    layout.Resize({1920, 1080});
    EXPECT_EQ(Shown(layout.Windows()), (std::map<int, QRect>{{5, QRect(218, 42, 1695, 915)}}));
    layout.EnterFullScreen({1920, 1080});
    EXPECT_EQ(Shown(layout.Windows()), (std::map<int, QRect>{{5, QRect(0, 1, 1918, 1078)}}));
    // The client size is still 1920x1080 when full screen ends, so the resize after it is what
    // brings the 1007x603 area back.
    layout.LeaveFullScreen();
    layout.Resize({1232, 768});
    EXPECT_EQ(Shown(layout.Windows()), (std::map<int, QRect>{{5, QRect(218, 42, 1007, 603)}}));

    // The third double-click restores the split as it was, with first window 4 and not the 5 that
    // was on screen alone.
    layout.DoubleClick(5);
    EXPECT_EQ(Shown(layout.Windows()), split);
    EXPECT_EQ(layout.State().screenMode, 4);
    EXPECT_EQ(layout.State().first, 4);
    EXPECT_FALSE(layout.State().fullSize);

    // A picture larger than the area goes straight to the whole area, then back.
    layout.DoubleClick(7);
    EXPECT_EQ(Shown(layout.Windows()), (std::map<int, QRect>{{7, QRect(218, 42, 1007, 603)}}));
    EXPECT_TRUE(layout.State().fullSize);
    layout.DoubleClick(7);
    EXPECT_EQ(Shown(layout.Windows()), split);

    // Mode 1 chosen by its button has no split to return to.
    layout.SelectScreenMode(1);
    layout.DoubleClick(layout.State().first);
    layout.DoubleClick(layout.State().first);
    EXPECT_EQ(layout.State().screenMode, 1);
}

// The right-hand monitor starts at x = 1920. A 1032 wide window at 1450 has its centre near 1966
// and belongs to it, while at 1400 the centre is near 1916 and still on the left one. With the
// centre on no monitor, or with an empty list, the primary one is used.
TEST(MainViewLayout, FullScreenCoversTheMonitorThatHoldsTheWindow) {
    const QRect monitors[] = {{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}};
    const QRect primary = monitors[0];
    EXPECT_EQ(FullScreenMonitor({2000, 100, 1032, 776}, monitors, primary), monitors[1]);
    EXPECT_EQ(FullScreenMonitor({1450, 100, 1032, 776}, monitors, primary), monitors[1])
        << "the centre decides";
    EXPECT_EQ(FullScreenMonitor({1400, 100, 1032, 776}, monitors, primary), monitors[0]);
    EXPECT_EQ(FullScreenMonitor({5000, 3000, 1032, 776}, monitors, primary), primary);
    EXPECT_EQ(FullScreenMonitor({0, 0, 10, 10}, {}, primary), primary);

    // Full-screen cells touch without the pixel between them: 2 * 640 = 1280. Mode 4 laid out from
    // window 5 shows the page 4 to 7 in full screen, though the split inside the window can start
    // at any number.
    const struct {
        QSize monitor;
        int mode;
        int first;
        std::map<int, QRect> windows;
    } kCases[] = {
        {{1280, 1024},
         4,
         5,
         {{4, {0, 0, 640, 512}},
          {5, {640, 0, 640, 512}},
          {6, {0, 512, 640, 512}},
          {7, {640, 512, 640, 512}}}},
        {{1920, 1080},
         9,
         7,
         {{7, {0, 0, 640, 360}},
          {8, {640, 0, 640, 360}},
          {9, {1280, 0, 640, 360}},
          {10, {0, 360, 640, 360}},
          {11, {640, 360, 640, 360}},
          {12, {1280, 360, 640, 360}},
          {13, {0, 720, 640, 360}},
          {14, {640, 720, 640, 360}},
          {15, {1280, 720, 640, 360}}}},
        {{1366, 768}, 1, 9, {{9, {0, 1, 1364, 766}}}},
    };
    Channels channels;
    for (const auto& c : kCases) {
        ScreenLayout layout(channels.Lookup(), {1232, 768});
        layout.LayoutMulti(c.mode, c.first);
        layout.EnterFullScreen(c.monitor);
        EXPECT_EQ(Shown(layout.Windows()), c.windows) << c.monitor.width() << " mode " << c.mode;
    }

    // 16 cells of 1366 x 768: the last column and row take the remainder, no gaps.
    ScreenLayout layout(channels.Lookup(), {1232, 768});
    layout.LayoutMulti(16, 0);
    layout.EnterFullScreen({1366, 768});
    EXPECT_EQ(*layout.Windows()[0], QRect(0, 0, 341, 192));
    // 1366 / 4 rounds down to 341, so the last column starts at 3 * 341 = 1023 and is 1366 - 1023
    // = 343 wide. The height divides evenly into 4 * 192 = 768.
    EXPECT_EQ(*layout.Windows()[3], QRect(1023, 0, 343, 192));
    EXPECT_EQ(*layout.Windows()[15], QRect(1023, 576, 343, 192));
    // Paging goes on in full screen; leaving it returns to the normal window's cells.
    layout.SelectScreenMode(9);
    // The first press changes from mode 16 to mode 9 at window 0, and the second turns the page to
    // window 7.
    layout.SelectScreenMode(9);
    EXPECT_EQ(layout.State().first, 7);
    EXPECT_EQ(*layout.Windows()[7], QRect(0, 0, 455, 256));
    layout.LeaveFullScreen();
    EXPECT_EQ(*layout.Windows()[7], QRect(218, 42, 335, 201));
    // Window 0 is not on the page 7 to 15, so it must stay hidden after full screen ends.
    EXPECT_FALSE(layout.Windows()[0].has_value());
}

TEST(MainViewLayout, FullScreenDoubleClickAndTheSingleChannel) {
    Channels channels;
    channels.playing[3] = {true, {704, 480}};
    channels.playing[kSingleWindow] = {true, {704, 480}};
    ScreenLayout layout(channels.Lookup(), {1232, 768});
    layout.LayoutMulti(9, 0);
    layout.EnterFullScreen({1920, 1080});
    // In full screen there is no step at the picture's own size: one double-click goes from the
    // split to the whole monitor and the next one goes back.
    layout.DoubleClick(3);
    EXPECT_EQ(Shown(layout.Windows()), (std::map<int, QRect>{{3, QRect(0, 1, 1918, 1078)}}));
    layout.DoubleClick(3);
    EXPECT_EQ(layout.State().screenMode, 9);
    EXPECT_EQ(Shown(layout.Windows()).size(), 9u);
    layout.LeaveFullScreen();

    layout.EnterSingleChannel();
    // The split mode is stored on entering the single channel, because screenMode itself becomes 1
    // there. EnterMultiChannel reads it back at the end of this test.
    EXPECT_EQ(layout.State().rememberedMultiMode, 9);
    layout.EnterFullScreen({1920, 1080});
    EXPECT_EQ(Shown(layout.Windows()),
              (std::map<int, QRect>{{kSingleWindow, QRect(0, 1, 1918, 1078)}}));
    layout.LeaveFullScreen();
    // The picture would fit at its own size, but after full screen the single window covers the
    // whole area.
    EXPECT_EQ(Shown(layout.Windows()),
              (std::map<int, QRect>{{kSingleWindow, QRect(218, 42, 1007, 603)}}));
    layout.SelectScreenMode(4);  // the screen-mode buttons do nothing here
    EXPECT_EQ(layout.State().screenMode, 1);

    // Returns to the remembered nine cells from window 0. The single-channel window must lose its
    // rectangle, or it would lie over the split.
    layout.EnterMultiChannel();
    EXPECT_EQ(layout.State().screenMode, 9);
    EXPECT_EQ(layout.State().first, 0);
    EXPECT_EQ(Shown(layout.Windows()).size(), 9u);
    EXPECT_FALSE(layout.Windows()[kSingleWindow].has_value());
}

// The usual minimum is 1020x764, and each side is cut to the available screen on its own: 1366x740
// limits only the height. A default QSize is -1x-1, which means no known screen size, so the usual
// minimum stays instead of turning negative.
TEST(MainViewLayout, TheSmallestWindowFitsTheScreen) {
    const struct {
        QSize available;
        QSize minimum;
    } kCases[] = {
        {{1366, 740}, {1020, 740}},
        {{1920, 1040}, {1020, 764}},
        {{1000, 600}, {1000, 600}},
        {{}, {1020, 764}},
    };
    for (const auto& c : kCases) EXPECT_EQ(MinimumWindowSize(c.available), c.minimum);
}

}  // namespace
}  // namespace tarnwell::app
