// The main form over fake sites that record every command: controls at their places by object
// name, the play buttons' command sequences, the sound rules, the search slider's seeks, window
// events and full screen.

#include "app/main_view/main_view.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QSignalSpy>
#include <QTest>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "controls/backup_tree_view.h"
#include "controls/search_slider.h"
#include "ssfgen/backup_set.h"
#include "support/temp_dir.h"

namespace tarnwell::app {
namespace {

// The state behind one window, from which the fake answers the view's questions. The defaults
// describe a closed, silent window, and CloseAll goes back to them by assigning a fresh
// FakeChannel.
struct FakeChannel {
    bool open = false;
    bool playing = false;
    bool paused = false;
    bool audio = false;
    // DoubleClicksAndFullScreenMoveTheWindows relies on this size: the first double-click has to
    // give the window exactly 704 by 480.
    QSize picture{704, 480};
    // The view silences a window with -1, so -2 keeps "told to be silent" apart from "told
    // nothing". A window the view forgot fails the comparison with Form::Heard.
    int volume = -2;  // never set
    bool zoomed = false;
    bool posShown = true;  // as a site starts
};

// Stands in for the real sites in two ways: commands go into a log as text, so that a test can
// compare their order and content, and a few of them also change the channel state that the view
// reads back. Volume, highlight and POS calls leave no log line, so they cannot disturb a
// comparison of commands.
class FakeSites : public ViewSites {
  public:
    FakeSites() {
        for (auto& window : windows) window = std::make_unique<QWidget>();
    }

    // Changes the fake's state and tells nobody. Once a view exists, a test has to call
    // ChannelsChanged afterwards for the view to take the new channel in.
    void Open(int index, bool audio = false) {
        channels[index].open = true;
        channels[index].playing = true;
        channels[index].audio = audio;
    }
    // The commands since the last call, volumes left out.
    std::vector<std::string> TakeLog() { return std::exchange(log, {}); }

    QWidget* Window(int index) override { return windows[index].get(); }
    bool IsOpen(int index) const override { return channels[index].open; }
    bool IsPlaying(int index) const override { return channels[index].playing; }
    bool IsPaused(int index) const override { return channels[index].paused; }
    bool HasAudio(int index) const override { return channels[index].audio; }
    QSize PictureSize(int index) const override { return channels[index].picture; }
    QDateTime StreamStart(int index) const override {
        // A closed channel gives a null QDateTime, while the open ones share one fixed start, so
        // results do not depend on the clock.
        return channels[index].open ? QDateTime(QDate(2026, 12, 16), QTime(10, 0)) : QDateTime();
    }
    std::span<const std::uint8_t> MinuteMap(int) const override { return {}; }

    void PlayCommand(int index, int command) override {
        log.push_back("play " + std::to_string(index) + " " + std::to_string(command));
        // Command 10 is a toggle, so sending it twice resumes the channel. Commands 13 and 16
        // clear the pause whatever it was, and the step commands 17 and 18 leave the flag alone.
        if (command == 10) channels[index].paused = !channels[index].paused;
        if (command == 13 || command == 16) channels[index].paused = false;
    }
    // The code is not the slider's position. The tests expect position 4 to arrive as code 2,
    // position 5 as 1 and position 6 as 0.
    void SetSpeed(int index, int code) override {
        log.push_back("speed " + std::to_string(index) + " " + std::to_string(code));
    }
    void SetVolume(int index, int volume) override { channels[index].volume = volume; }
    void SetHighlight(int, bool) override {}
    void SetZoom(int index, bool on) override {
        log.push_back("zoom " + std::to_string(index) + (on ? " on" : " off"));
        channels[index].zoomed = on;
    }
    bool IsZoomed(int index) const override { return channels[index].zoomed; }
    void SeekTo(bool multi, int position) override {
        log.push_back(std::string("seek ") + (multi ? "multi " : "single ") +
                      std::to_string(position));
    }
    void CloseAll(bool multi) override {
        log.push_back(std::string("close ") + (multi ? "multi" : "single"));
        // The multi-channel windows run from 0 up to kMultiWindows, the single-channel ones from
        // kSingleWindow up to kAllWindows. Closing one group must leave the other as it was.
        const int first = multi ? 0 : kSingleWindow;
        const int last = multi ? kMultiWindows : kAllWindows;
        // The reset also puts the volume back to -2, so after a close the view has to set the
        // volumes again before a test can expect -1 there.
        for (int w = first; w < last; ++w) channels[w] = FakeChannel{};
    }
    void SetPosShown(int index, bool shown, bool) override { channels[index].posShown = shown; }

    std::array<FakeChannel, kAllWindows> channels{};
    std::array<std::unique_ptr<QWidget>, kAllWindows> windows;
    std::vector<std::string> log;
};

// A shown view over its own fake sites, ready for commands. The sites are declared before the view
// because the view is built over them: members are destroyed in reverse order, so the view goes
// first.
struct Form {
    FakeSites sites;
    std::unique_ptr<MainView> view;

    // At most one channel gets sound, and only if it is also in the open list; -1 gives a form
    // without sound. The channels are opened before the view is built, so ChannelsChanged is what
    // announces them.
    explicit Form(std::initializer_list<int> open = {0, 1, 2}, int withAudio = 0) {
        for (int c : open) sites.Open(c, c == withAudio);
        view = std::make_unique<MainView>(sites);
        // Tests that compare fixed geometry count on this size, for example the grid computed for
        // 1232 by 768 after the third double-click.
        view->resize(1232, 768);
        view->show();
        view->ChannelsChanged();
        // Whatever the view sent while it was set up is dropped here, so a test's log starts with
        // its own actions.
        sites.TakeLog();
    }
    // The cast is unchecked, so the id must belong to one of the view's sliders.
    controls::SearchSlider* Slider(int id) const {
        return static_cast<controls::SearchSlider*>(view->Control(id));
    }
    // The user lets the slider's thumb go at `value`.
    void Release(int id, int value) const {
        // Setting the value only moves the thumb. The view acts on moveFinished, which is emitted
        // by hand because no mouse is involved; with the first line alone the speed would stay as
        // it was.
        Slider(id)->setValue(value);
        emit Slider(id)->moveFinished(value);
    }
    // Lists every window in index order, hidden ones and the single-channel one included, so a
    // comparison with Heard also catches sound in a window that is not on the page.
    std::vector<int> Volumes() const {
        std::vector<int> volumes;
        for (const auto& c : sites.channels) volumes.push_back(c.volume);
        return volumes;
    }
    // -1 everywhere but `heard` at `volume`.
    static std::vector<int> Heard(std::map<int, int> heard) {
        // Starting from -1 for all windows means a test names only the audible ones: Heard({{0,
        // 7200}}) is 7200 for window 0 and -1 for the rest.
        std::vector<int> volumes(kAllWindows, -1);
        for (const auto& [w, v] : heard) volumes[w] = v;
        return volumes;
    }
};

TEST(MainView, ControlsAndWindowsSitAtTheirPlacesByObjectName) {
    // Seven channels are open but the page has four cells, so windows 4 to 6 show that an open
    // channel off the page stays hidden.
    Form form({0, 1, 2, 3, 4, 5, 6});
    for (const QSize size : {QSize(1232, 768), QSize(1920, 1080), QSize(1032, 776)}) {
        form.view->resize(size);
        for (const ControlPlacement& placement : PlaceControls(size)) {
            // Controls carry their id in decimal as object name. Looking them up by that name, not
            // through Control, tests the name itself.
            QWidget* control = form.view->findChild<QWidget*>(QString::number(placement.id));
            ASSERT_NE(control, nullptr) << placement.id;
            EXPECT_EQ(control->geometry(), placement.rect) << size.width() << " " << placement.id;
            EXPECT_FALSE(control->accessibleName().isEmpty()) << placement.id;
        }
        const std::vector<QRect> cells = GridCells(VideoArea(size), 4, true);
        for (int w = 0; w < kAllWindows; ++w) {
            QWidget* window = form.sites.Window(w);
            EXPECT_EQ(window->parentWidget(), form.view.get());
            if (w < 4) {
                EXPECT_EQ(window->geometry(), cells[w]) << w;
                EXPECT_FALSE(window->isHidden()) << w;
            } else {
                EXPECT_TRUE(window->isHidden()) << w;
            }
        }
    }
    EXPECT_TRUE(form.view->Control(kIdSingleTree)->isHidden());
}

TEST(MainView, PlayButtonsSendTheirCommandsToEveryOpenChannel) {
    // Each row sets the speed slider, presses the buttons in order and compares the whole log.
    // Commands go out one kind at a time over channels 0, 1 and 2, and speeds come before the play
    // command. At position 3 no speed command is expected at all.
    const struct {
        const char* what;
        int speedPosition;
        std::vector<int> presses;
        std::vector<std::string> log;
        PlayButton pressed;
    } kCases[] = {
        {"Play", 3, {kIdPlay}, {"play 0 13", "play 1 13", "play 2 13"}, PlayButton::kPlay},
        {"Play at 8x takes the speed first",
         6,
         {kIdPlay},
         {"speed 0 0", "speed 1 0", "speed 2 0", "play 0 13", "play 1 13", "play 2 13"},
         PlayButton::kPlay},
        {"Play at 4x",
         5,
         {kIdPlay},
         {"speed 0 1", "speed 1 1", "speed 2 1", "play 0 13", "play 1 13", "play 2 13"},
         PlayButton::kPlay},
        {"Pause",
         3,
         {kIdPlay, kIdPause},
         {"play 0 13", "play 1 13", "play 2 13", "play 0 10", "play 1 10", "play 2 10"},
         PlayButton::kPause},
        {"BackPlay",
         3,
         {kIdBackPlay},
         {"play 0 16", "play 1 16", "play 2 16"},
         PlayButton::kBackPlay},
        {"steps show Pause pressed",
         3,
         {kIdForwStep, kIdBackStep},
         {"play 0 17", "play 1 17", "play 2 17", "play 0 18", "play 1 18", "play 2 18"},
         PlayButton::kPause},
    };
    for (const auto& c : kCases) {
        // A new form for each row keeps the pressed button, the pause state and the speed of one
        // row out of the next.
        Form form;
        form.Release(kIdSpeedSlider, c.speedPosition);
        // Releasing the speed slider may send speed commands of its own. They are dropped, so the
        // speed lines in the expected logs can only come from the button.
        form.sites.TakeLog();
        for (const int id : c.presses) EXPECT_TRUE(form.view->Trigger(id)) << c.what;
        EXPECT_EQ(form.sites.TakeLog(), c.log) << c.what;
        EXPECT_EQ(form.view->PressedPlayButton(), c.pressed) << c.what;
        const auto* pause = static_cast<QAbstractButton*>(form.view->Control(kIdPause));
        EXPECT_EQ(pause->isChecked(), c.pressed == PlayButton::kPause) << c.what;
    }
}

TEST(MainView, AviConvertPausesFirstAndNamesTheSelectedChannel) {
    Form form;
    QSignalSpy requested(form.view.get(), &MainView::aviConvertRequested);
    // Selecting window 2, not the first one, makes the signal's argument tell the selected channel
    // from a default of 0.
    form.view->OnWindowEvent(kWindowPressed, 2);
    form.view->Trigger(kIdPlay);
    form.sites.TakeLog();
    EXPECT_FALSE(form.view->Control(kIdAviConvert)->isEnabled()) << "only while paused";
    form.view->Trigger(kIdPause);
    ASSERT_TRUE(form.view->Control(kIdAviConvert)->isEnabled());
    // The pause just sent its own commands. Without emptying the log here, the check at the end
    // could not show that the convert button adds none.
    form.sites.TakeLog();
    EXPECT_TRUE(form.view->Trigger(kIdAviConvert));
    ASSERT_EQ(requested.size(), 1);
    EXPECT_EQ(requested.at(0).at(0).toInt(), 2);
    EXPECT_TRUE(form.sites.TakeLog().empty()) << "already paused: nothing more to send";
}

TEST(MainView, OneChannelIsHeardByTheVolumeAndSpeedRules) {
    Form form({0, 1, 2}, 0);
    form.view->Trigger(kIdPlay);
    EXPECT_EQ(form.Volumes(), Form::Heard({{0, 10000}}));
    // The rows share one form and build on each other. 7150 is still silent and 7200 is heard,
    // which holds the limit between the two. At speed position 4 the sound goes off and the volume
    // slider is disabled, whatever the volume.
    const struct {
        const char* what;
        int volume;
        int speed;
        std::vector<int> volumes;
        bool volumeSlider;
    } kCases[] = {
        {"at 7200 it is heard", 7200, 3, Form::Heard({{0, 7200}}), true},
        {"at 7100 silent", 7100, 3, Form::Heard({}), true},
        {"at 7150 silent", 7150, 3, Form::Heard({}), true},
        {"at 2x nothing is heard", 9000, 4, Form::Heard({}), false},
        {"back at 1x", 9000, 3, Form::Heard({{0, 9000}}), true},
    };
    for (const auto& c : kCases) {
        // The volume is released before the speed. In the last row the speed is therefore still 4
        // when 9000 is set, and the sound returns only once the speed is back at 3.
        form.Release(kIdVolumeSlider, c.volume);
        form.Release(kIdSpeedSlider, c.speed);
        EXPECT_EQ(form.Volumes(), c.volumes) << c.what;
        EXPECT_EQ(form.Slider(kIdVolumeSlider)->isEnabled(), c.volumeSlider) << c.what;
    }
    // The selection carries the sound; a channel without sound is silent.
    form.view->OnWindowEvent(kWindowPressed, 1);
    EXPECT_EQ(form.Volumes(), Form::Heard({}));
    EXPECT_FALSE(form.Slider(kIdVolumeSlider)->isEnabled());
    form.view->OnWindowEvent(kWindowPressed, 0);
    EXPECT_EQ(form.Volumes(), Form::Heard({{0, 9000}}));
}

TEST(MainView, AllAudioLetsEveryShownChannelWithSoundBeHeard) {
    Form form({0, 1, 2, 5}, 0);
    // The flags are changed behind the view's back, with no ChannelsChanged, so the expected
    // volumes need the view to ask HasAudio again later.
    form.sites.channels[2].audio = true;
    form.sites.channels[5].audio = true;  // not on the first page
    form.view->Trigger(kIdPlay);
    form.view->SetAudioOptions(true, false);
    EXPECT_EQ(form.Volumes(), Form::Heard({{0, 10000}, {2, 10000}}));
    // The larger grid brings window 5 onto the page. It must become audible through the change of
    // mode alone, without the audio options being set again.
    form.view->Trigger(kIdMode16);
    EXPECT_EQ(form.Volumes(), Form::Heard({{0, 10000}, {2, 10000}, {5, 10000}}));
    // The second option wins over the first: with both set, no window is heard.
    form.view->SetAudioOptions(true, true);
    EXPECT_EQ(form.Volumes(), Form::Heard({}));
}

TEST(MainView, MuteIsInertInMultiAndKeptPerMode) {
    Form form({0, 1}, 0);
    form.view->Trigger(kIdPlay);
    // Trigger still reports true here although the button changes nothing in the multi-channel
    // mode, so its result does not tell whether the mute changed.
    EXPECT_TRUE(form.view->Trigger(kIdMute));
    EXPECT_FALSE(form.view->Muted());
    EXPECT_EQ(form.Volumes(), Form::Heard({{0, 10000}}));

    form.sites.TakeLog();
    form.view->Trigger(kIdSingleChannel);
    EXPECT_EQ(form.sites.TakeLog().front(), "close multi");
    // The switch closed the multi-channel windows, so the single one is opened only afterwards and
    // then announced to the view.
    form.sites.Open(kSingleWindow, true);
    form.view->ChannelsChanged();
    form.view->Trigger(kIdPlay);
    EXPECT_EQ(form.Volumes(), Form::Heard({{kSingleWindow, 10000}}));
    form.view->Trigger(kIdMute);
    EXPECT_TRUE(form.view->Muted());
    EXPECT_EQ(form.Volumes(), Form::Heard({}));

    // Back to multi: not muted; and the single channel's mute is still there afterwards.
    form.view->Trigger(kIdMultiChannel);
    // Channel 0 lost its state when the mode was left, its sound flag included, so it has to be
    // opened anew.
    form.sites.Open(0, true);
    form.view->ChannelsChanged();
    form.view->Trigger(kIdPlay);
    EXPECT_FALSE(form.view->Muted());
    EXPECT_EQ(form.Volumes(), Form::Heard({{0, 10000}}));
    form.view->Trigger(kIdSingleChannel);
    // The mute is remembered by the mode and not by the channel: nothing has been opened in the
    // single window since the switch back, yet it is still muted.
    EXPECT_TRUE(form.view->Muted());
    form.view->Trigger(kIdMute);
    EXPECT_FALSE(form.view->Muted());
}

TEST(MainView, TheSpeedSliderActsWhenItsThumbIsReleased) {
    Form form;
    controls::SearchSlider* slider = form.Slider(kIdSpeedSlider);
    form.view->Trigger(kIdPlay);
    form.sites.TakeLog();
    ASSERT_TRUE(slider->isEnabled());
    const int y = slider->height() / 2;
    QTest::mousePress(slider, Qt::LeftButton, {}, QPoint(slider->ThumbCentrePixel(), y));
    // The drag runs to the right edge in steps of 4 pixels, passing over the positions between 3
    // and 6. Acting on every change of value would leave speed commands in the log.
    for (int x = slider->ThumbCentrePixel(); x < slider->width(); x += 4) {
        QTest::mouseMove(slider, QPoint(x, y));
    }
    EXPECT_EQ(slider->value(), 6);
    EXPECT_TRUE(form.sites.TakeLog().empty()) << "nothing while the thumb is held";
    // During the drag the slider's value and the view's speed differ on purpose: the thumb is at 6
    // while the speed in force is still 3.
    EXPECT_EQ(form.view->SpeedPosition(), 3);
    QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(slider->width() - 1, y));
    EXPECT_EQ(form.sites.TakeLog(),
              (std::vector<std::string>{"speed 0 0", "speed 1 0", "speed 2 0"}));
    EXPECT_EQ(form.view->SpeedPosition(), 6);
}

TEST(MainView, TheSearchSliderSeeksOnlyWhenAMoveEndsElsewhere) {
    Form form;
    auto* slider = static_cast<controls::SearchSlider*>(form.view->Control(kIdSearchSlider));
    ASSERT_TRUE(slider->isEnabled());
    // The positions are the minutes 0 to 59 of an hour, which is why the End key later seeks to
    // 59.
    EXPECT_EQ(slider->maximum(), 59);
    const int y = slider->height() / 2;
    // A drag across pixels that ends where it began, then one that ends at another minute.
    QTest::mousePress(slider, Qt::LeftButton, {}, QPoint(slider->ThumbCentrePixel(), y));
    for (int x = 0; x < 300; x += 3) QTest::mouseMove(slider, QPoint(x, y));
    // Half the thumb's extent is where its centre lies at position 0, so this brings the drag back
    // to its starting minute before the release.
    QTest::mouseMove(slider, QPoint(slider->ThumbExtent() / 2, y));
    QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(slider->ThumbExtent() / 2, y));
    EXPECT_TRUE(form.sites.TakeLog().empty());
    QTest::mousePress(slider, Qt::LeftButton, {}, QPoint(slider->ThumbCentrePixel(), y));
    for (int x = 0; x < slider->width() / 2; x += 2) QTest::mouseMove(slider, QPoint(x, y));
    QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(slider->width() / 2, y));
    EXPECT_EQ(form.sites.TakeLog(),
              std::vector<std::string>{"seek multi " + std::to_string(slider->value())});
    QTest::keyClick(slider, Qt::Key_End);
    EXPECT_EQ(form.sites.TakeLog(), std::vector<std::string>{"seek multi 59"});

    // Playback moves the thumb; a move that ends where playback left it seeks nothing.
    form.view->FollowPlayPosition(12);
    EXPECT_EQ(slider->value(), 12);
    // Each key press is a finished move of its own. Right goes from 12 to 13 and seeks; Left then
    // ends at 12, which differs from the 13 before it, and seeks again.
    QTest::keyClick(slider, Qt::Key_Right);
    QTest::keyClick(slider, Qt::Key_Left);
    EXPECT_EQ(form.sites.TakeLog(), (std::vector<std::string>{"seek multi 13", "seek multi 12"}));
    form.view->FollowPlayPosition(20);
    const int held = slider->value();
    QTest::mousePress(slider, Qt::LeftButton, {}, QPoint(slider->ThumbCentrePixel(), y));
    // Playback moves on to 40 while the thumb is held at 20. The slider must not be pulled away
    // from the user, and letting go without having moved must not count as a seek.
    form.view->FollowPlayPosition(40);
    EXPECT_EQ(slider->value(), held) << "the user holds the thumb";
    QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(slider->ThumbCentrePixel(), y));
    EXPECT_TRUE(form.sites.TakeLog().empty());
}

TEST(MainView, DoubleClicksAndFullScreenMoveTheWindows) {
    Form form({0, 1, 2, 3});
    form.view->OnWindowEvent(kWindowPressed, 2);
    // Double-clicks on the selected window go through three stages: alone at its picture size,
    // alone over the whole video area, then back in the grid.
    form.view->OnWindowEvent(kWindowDoubleClicked, 2);
    QWidget* window = form.sites.Window(2);
    EXPECT_EQ(window->geometry(), QRect(369, 103, 704, 480));
    EXPECT_TRUE(form.sites.Window(0)->isHidden());
    form.view->OnWindowEvent(kWindowDoubleClicked, 2);
    EXPECT_EQ(window->geometry(), VideoArea(form.view->size()));
    form.view->OnWindowEvent(kWindowDoubleClicked, 2);
    EXPECT_EQ(form.sites.Window(0)->geometry(), GridCells(VideoArea({1232, 768}), 4, true)[0]);

    form.view->EnterFullScreen({1920, 1080});
    EXPECT_TRUE(form.view->Control(kIdPlay)->isHidden());
    EXPECT_TRUE(form.view->Control(kIdMultiTree)->isHidden());
    // Full screen divides the whole screen without gaps: 1920 / 2 = 960 and 1080 / 2 = 540, so the
    // fourth window starts at (960, 540) and is just as large.
    EXPECT_EQ(form.sites.Window(3)->geometry(), QRect(960, 540, 960, 540));
    form.view->LeaveFullScreen();
    EXPECT_FALSE(form.view->Control(kIdPlay)->isHidden());
    EXPECT_FALSE(form.view->Control(kIdMultiTree)->isHidden());
    // Leaving full screen must restore what was visible before, not show everything: the
    // single-channel tree was hidden and has to stay so.
    EXPECT_TRUE(form.view->Control(kIdSingleTree)->isHidden());
}

TEST(MainView, KeysRunTheControlsHandlers) {
    const struct {
        int key;
        Qt::KeyboardModifiers modifiers;
        std::vector<std::string> log;
    } kCases[] = {
        {Qt::Key_Space, {}, {"play 0 13", "play 1 13", "play 2 13"}},
        {Qt::Key_Right, {}, {"play 0 17", "play 1 17", "play 2 17"}},
        {Qt::Key_Left, {}, {"play 0 18", "play 1 18", "play 2 18"}},
        {Qt::Key_Left, Qt::ShiftModifier, {"play 0 16", "play 1 16", "play 2 16"}},
    };
    for (const auto& c : kCases) {
        // The keys act on a new form each time, since a step or a play would change the state the
        // next key starts from.
        Form form;
        QTest::keyClick(form.view.get(), static_cast<Qt::Key>(c.key), c.modifiers);
        EXPECT_EQ(form.sites.TakeLog(), c.log) << c.key;
    }
    Form form;
    QTest::keyClick(form.view.get(), Qt::Key_9);
    EXPECT_EQ(form.view->Layout().State().screenMode, 9);
    // The second page starts at 7 and not at 9, so that it is still full: 7 + 9 = 16. Windows 7
    // and 8 are therefore on both pages.
    QTest::keyClick(form.view.get(), Qt::Key_PageDown);
    EXPECT_EQ(form.view->Layout().State().first, 7);
    QTest::keyClick(form.view.get(), Qt::Key_PageUp);
    EXPECT_EQ(form.view->Layout().State().first, 0);
    // Page Up on the first page wraps round to the last one, which again starts at 7.
    QTest::keyClick(form.view.get(), Qt::Key_PageUp);
    EXPECT_EQ(form.view->Layout().State().first, 7);
}

TEST(MainView, TheMainWindowsQuestionsAndTheZoomButton) {
    Form form({0, 1, 2, 3});
    form.view->OnWindowEvent(kWindowPressed, 1);
    // Window geometry is relative to the view, their parent, so the view does the mapping to the
    // screen coordinates that ContextMenuAllowedAt takes.
    const auto global = [&](int window, QPoint offset) {
        return form.view->mapToGlobal(form.sites.Window(window)->geometry().topLeft() + offset);
    };
    const struct {
        const char* what;
        QPoint at;
        bool allowed;
    } kCases[] = {
        {"in the selected window", global(1, {10, 10}), true},
        {"in another window", global(0, {10, 10}), false},
        {"on the trees", form.view->mapToGlobal(QPoint(50, 300)), false},
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(form.view->ContextMenuAllowedAt(c.at), c.allowed) << c.what;
    }
    form.view->Trigger(kIdPause);
    EXPECT_TRUE(form.view->Trigger(kIdZoom));
    // The log also holds what the pause sent, so only its last entry is compared.
    EXPECT_EQ(form.sites.TakeLog().back(), "zoom 1 on");
    EXPECT_TRUE(static_cast<QAbstractButton*>(form.view->Control(kIdZoom))->isChecked());
    EXPECT_FALSE(form.view->ContextMenuAllowedAt(global(1, {10, 10}))) << "zoomed in: no menu";
    form.view->Trigger(kIdZoom);
    EXPECT_EQ(form.sites.TakeLog().back(), "zoom 1 off");
    EXPECT_TRUE(form.view->ContextMenuAllowedAt(global(1, {10, 10})));

    form.view->Trigger(kIdMode9);
    EXPECT_EQ(form.view->ScreenMode(), 9);
    form.view->CloseAllChannels();
    // The comparison covers the whole log, so it also shows that the change to nine windows before
    // it sent no command.
    EXPECT_EQ(form.sites.TakeLog(), (std::vector<std::string>{"close multi", "close single"}));
    EXPECT_FALSE(form.view->Control(kIdPlay)->isEnabled());
}

// Two clicks in quick succession on an item, as the item views see them.
void DoubleClick(QAbstractItemView& view, const QModelIndex& index) {
    // The item must be visible, with its parents expanded and scrolled into view; otherwise its
    // rectangle is empty and the clicks miss it. The rectangle is in the viewport's coordinates,
    // so the clicks go to the viewport and not to the view.
    const QPoint at = view.visualRect(index).center();
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, at);
}

TEST(MainView, ADoubleClickOnAnHourOrAFileAsksToOpenIt) {
    test::TempDir dir;
    ssfgen::SetSpec spec;
    spec.layout = ssfgen::SetLayout::kArchiveData;
    spec.video = {ssfgen::VideoCodec::kMjpeg, 64, 48, 1, 1, 9};
    // The segments put channels 0 and 1 into hour 10 and channel 0 alone into hour 11, so the date
    // gets two hour rows and the second has a single file.
    spec.segments = {{0, 10, 0, 0, 1000}, {1, 10, 0, 0, 1000}, {0, 11, 0, 0, 1000}};
    const ssfgen::GeneratedSet set = ssfgen::GenerateSet(dir / "backups", spec);
    Form form;
    // Searching only fills the trees' data; the reload after it brings the result into the views.
    form.view->SearchTrees().SearchFolderIntoTree(dir / "backups");
    form.view->ReloadTrees();
    QSignalSpy hours(form.view.get(), &MainView::hourActivated);
    QSignalSpy files(form.view.get(), &MainView::fileActivated);

    auto* tree = static_cast<controls::BackupTreeView*>(form.view->Control(kIdMultiTree));
    const QAbstractItemModel& model = tree->Model();
    // The date is three levels down, under the first item of each level, and the hours are its
    // children.
    const QModelIndex date = model.index(0, 0, model.index(0, 0, model.index(0, 0)));
    tree->expand(date);
    const QModelIndex eleven = model.index(1, 0, date);
    ASSERT_EQ(eleven.data().toString(), "11");
    tree->scrollTo(eleven);
    DoubleClick(*tree, eleven);
    ASSERT_EQ(hours.size(), 1);
    const auto* record = hours.at(0).at(0).value<const ssf::DateRecord*>();
    ASSERT_NE(record, nullptr);
    // The file name is made of hour, minute and channel: 11, 00 and 0000.
    EXPECT_EQ(record->Hour(11).fileNames[0], std::vector<std::string>{"11000000"});
    EXPECT_EQ(hours.at(0).at(1).toInt(), 0);
    EXPECT_EQ(hours.at(0).at(2).toInt(), 11);
    DoubleClick(*tree, date);
    EXPECT_EQ(hours.size(), 1) << "a date opens nothing";

    form.view->Trigger(kIdSingleChannel);
    for (const auto& file : set.files) form.view->SearchTrees().AddFileToSingleTree(file.path);
    form.view->ReloadTrees();
    auto* single = static_cast<controls::BackupTreeView*>(form.view->Control(kIdSingleTree));
    ASSERT_FALSE(single->isHidden());
    // The second file is used because a handler that took the first one by mistake would then
    // fail. The last check needs the tree to keep the files in the order they were added.
    const QModelIndex second = single->Model().index(1, 0, single->Model().index(0, 0));
    DoubleClick(*single, second);
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(files.at(0).at(0).toString().toStdString(), set.files[1].path.string());
}

TEST(MainView, TabOrderToolTipsAndMoreKeys) {
    Form form;
    // Tab goes through the controls in the placement table's order.
    const std::vector<ControlPlacement> placements = PlaceControls(form.view->size());
    for (std::size_t i = 0; i + 1 < placements.size(); ++i) {
        QWidget* control = form.view->Control(placements[i].id);
        QWidget* next = control->nextInFocusChain();
        // Widgets that take no focus lie in the chain between the controls and are skipped. The
        // chain is a ring, so the comparison with the starting control ends the search if nothing
        // else takes focus.
        while (next != nullptr && next->focusPolicy() == Qt::NoFocus && next != control) {
            next = next->nextInFocusChain();
        }
        EXPECT_EQ(next, form.view->Control(placements[i + 1].id))
            << placements[i].id << " then " << placements[i + 1].id;
    }
    const struct {
        int id;
        const char* key;
    } kTips[] = {{kIdPlay, "(Space)"}, {kIdMode9, "(9)"}, {kIdConnect, "(Ctrl+O)"}};
    for (const auto& c : kTips) {
        EXPECT_TRUE(form.view->Control(c.id)->toolTip().endsWith(c.key))
            << form.view->Control(c.id)->toolTip().toStdString();
    }
    for (const ControlPlacement& p : placements) {
        // A name equal to the bare id would tell a screen reader nothing, so it counts as missing.
        EXPECT_NE(form.view->Control(p.id)->accessibleName(), QString::number(p.id)) << p.id;
    }

    QSignalSpy connect(form.view.get(), &MainView::connectRequested);
    QTest::keyClick(form.view.get(), Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(connect.size(), 1);
    // Without Ctrl the same key must do nothing, so the count stays at 1.
    QTest::keyClick(form.view.get(), Qt::Key_O);
    EXPECT_EQ(connect.size(), 1);
    form.view->Trigger(kIdPlay);
    form.sites.TakeLog();
    QTest::keyClick(form.view.get(), Qt::Key_Plus);
    EXPECT_EQ(form.view->SpeedPosition(), 4);
    EXPECT_EQ(form.sites.TakeLog(),
              (std::vector<std::string>{"speed 0 2", "speed 1 2", "speed 2 2"}));
    // Two presses take the speed from 4 past the starting 3 down to 2, which shows that the key
    // works on both sides of it.
    QTest::keyClick(form.view.get(), Qt::Key_Minus);
    QTest::keyClick(form.view.get(), Qt::Key_Minus);
    EXPECT_EQ(form.view->SpeedPosition(), 2);
}

}  // namespace
}  // namespace tarnwell::app

namespace tarnwell::app {
namespace {

// In the single-channel mode the time bar's scale ends where the file ends: its right-hand label
// follows the length of the open file.
TEST(MainView, TheSingleChannelTimeBarEndsWithTheFile) {
    Form form({}, -1);
    form.view->Trigger(kIdSingleChannel);
    form.sites.Open(kSingleWindow);
    form.view->ChannelsChanged();
    const auto endLabels = [&](int length_ms) {
        // The length is in milliseconds: 60'000 is one minute and 30 * 60'000 half an hour.
        form.view->SetSearchRange(length_ms);
        const QImage image = form.view->grab().toImage();
        const QSize size = form.view->size();
        // Only a strip 20 pixels high in the right half is compared, so changes elsewhere in the
        // form do not count. At 1232 by 768 it starts at (616, 676).
        return image.copy(QRect(size.width() / 2, size.height() - 92, size.width() / 2, 20));
    };
    const QImage oneMinute = endLabels(60'000);
    EXPECT_NE(endLabels(30 * 60'000), oneMinute);
    // Going back to one minute must give the first image again. This shows that the difference
    // came from the length and not from something that changes with every grab.
    EXPECT_EQ(endLabels(60'000), oneMinute);
}

}  // namespace
}  // namespace tarnwell::app
