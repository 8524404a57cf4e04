#pragma once
// The main form: every control at its place for the window's size (main_view_layout.h), the
// background cut from picture 137, the time bar, the video windows of the sites laid out by the
// screen modes, and the controls' handlers kept in one table by control number, so that a
// button, a key and a test all go through Trigger(id).
//
// GUI thread only. The view owns its controls and the search trees; it does not own the sites
// (ViewSites), whose windows it reparents into itself and lays out.

#include <QPixmap>
#include <QWidget>
#include <functional>
#include <map>
#include <vector>

#include "app/main_view/frame_view.h"
#include "app/main_view/main_view_audio.h"
#include "app/main_view/main_view_layout.h"
#include "app/main_view/view_sites.h"
#include "ssf/search/search_trees.h"

class QAbstractButton;
class QLabel;

namespace tarnwell::controls {
class BackupTreeView;
class SearchSlider;
}  // namespace tarnwell::controls

namespace tarnwell::app {

// Codes of the video windows' event message.
inline constexpr int kWindowPressed = 50;
inline constexpr int kWindowDoubleClicked = 56;
inline constexpr int kWindowDragEnter = 64;

// Which play button shows pressed.
enum class PlayButton { kPause = 0, kPlay = 1, kBackPlay = 2, kForwStep = 5, kBackStep = 6 };

class MainView : public QWidget, public FrameView {
    Q_OBJECT

  public:
    explicit MainView(ViewSites& sites, QWidget* parent = nullptr);
    ~MainView() override;

    // Asked when a click on "MULTI CH" or "SINGLE CH" would close channels that are open: the
    // mode asked for and how many would close; false keeps the mode as it is. Without one the
    // click switches at once (as Trigger always does).
    using ModeSwitchConfirm = std::function<bool(bool toMulti, int closing)>;
    void SetModeSwitchConfirm(ModeSwitchConfirm confirm) {
        m_confirmModeSwitch = std::move(confirm);
    }

    // Runs the handler of control `id` as a click on it does; false when the control has none or
    // is disabled.
    bool Trigger(int id);
    // The control of number `id` (also found by its object name, the number as text).
    QWidget* Control(int id) const;

    // The video windows' events (pressed, double-clicked, something dragged in).
    void OnWindowEvent(int code, int index);
    // The view covers a monitor of that size; and back.
    void EnterFullScreen(QSize monitor);
    void LeaveFullScreen();

    // FrameView: what the main window asks of its centre.
    bool LongTaskRunning() const override { return m_longTaskRunning && m_longTaskRunning(); }
    void CancelLongTaskAndWait() override {
        if (m_cancelLongTask) m_cancelLongTask();
    }
    // What runs long beside playback (an export): Power asks whether it runs and cancels it,
    // waiting until it has finished its file.
    void SetLongTask(std::function<bool()> running, std::function<void()> cancelAndWait) {
        m_longTaskRunning = std::move(running);
        m_cancelLongTask = std::move(cancelAndWait);
    }
    void CloseAllChannels() override;
    int ScreenMode() const override { return m_layout.State().screenMode; }
    // The view plays in real time from its first update on: "RealTime" is written 1.
    bool RealTime() const override { return true; }
    // Full screen on the monitor that holds the centre of the view's window (the primary screen
    // when none does), which the main window has just covered; or back.
    void SetFullScreenLayout(bool fullScreen) override;
    bool ContextMenuAllowedAt(QPoint global) const override;
    // Sets "AllAudio" and "DisableAudio" (the Option dialog's OK) and re-applies the sound.
    void SetAudioOptions(bool allAudio, bool audioDisabled);
    // "Use POS Display": with it off no channel draws its POS text; with it on the text shows
    // in the 1- and 4-cell layouts (and the single channel) while the channel plays at normal
    // speed, and is cleared and hidden otherwise.
    void SetPosDisplay(bool on);
    bool PosDisplay() const { return m_posDisplay; }
    // The play position moved (timer 100): the search slider follows it, unless the user holds
    // its thumb. Multi-channel: the minute of the hour; single: ms in the file.
    void FollowPlayPosition(int position);
    // Single-channel mode: the search slider spans the open file, 0..maximum ms.
    void SetSearchRange(int maximum);
    // A channel opened or closed: enable rules and sound follow.
    void ChannelsChanged();
    // The Maximize button shows what it does next: maximize, or restore while maximized.
    void SetMaximizedLook(bool maximized);
    // The speed's text, "1/8x" .. "8x", of a speed slider position (6 = "8x").
    static QString SpeedText(int position);

    const ScreenLayout& Layout() const { return m_layout; }
    int PlayState() const { return m_playState; }  // 0 stopped/paused, 1 forward, 2 backward
    PlayButton PressedPlayButton() const { return m_playButton; }
    bool Muted() const;  // the current mode's mute
    // The speed chosen on the slider; while paused it waits for Play (or BackPlay), which gives
    // it to the channels.
    int SpeedPosition() const { return m_speedPosition; }
    ssf::SearchTrees& SearchTrees() { return m_trees; }
    // The search trees changed (a search, a folder scan): both tree controls show them again.
    void ReloadTrees();
    // The keys and mouse gestures of the player, one line each ("Space<tab>Play / Pause"), in
    // the user's language: what F1 shows.
    static QString KeyboardHelpText();

  signals:
    // A double-click on an hour of the multi-channel tree: open that hour of the date whose
    // record (owned by the search trees) and result entry are given.
    void hourActivated(const tarnwell::ssf::DateRecord* record, int entry, int hour);
    // A double-click on a file of the single-channel tree.
    void fileActivated(const QString& path);
    // The commands that open dialogs belong to the main window; the view only reports them.
    void aviConvertRequested(int channel);
    // "SaveImage" and "Print" on the selected window (0..15 a cell, 16 the single channel).
    void saveImageRequested(int window);
    void printRequested(int window);
    void watermarkRequested();
    void connectRequested();
    void refreshRequested();
    void optionRequested();
    void aboutRequested();
    void minimizeRequested();
    void maximizeRequested();
    void powerRequested();

    // F1: show KeyboardHelpText().
    void keyboardHelpRequested();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // The player's keys work whatever widget of the view has the focus (a tree after a
    // double-click on an hour, a button after a click), except a text field.
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // The player's key `event`; false when it is not one of them.
    bool HandleKey(QKeyEvent* event);
    void CreateControls();
    void TreeActivated(const QModelIndex& index);
    void MapHandlers();
    void PlaceControls();
    void ApplyWindows();
    void ApplySound();
    void ApplyEnableRules();
    // A click on a channel-mode button: false when the user keeps the channels open.
    bool ModeSwitchConfirmed(int id);
    // Which channels draw their POS text (see SetPosDisplay); `clear` empties the shown lines
    // first, `force` hides them all (backward play, steps, another speed).
    void RefreshPosDisplay(bool clear, bool force);
    void SetPlayButton(PlayButton button);
    void SetControlsShown(bool shown);
    void FanOut(int command);
    int SelectedChannel() const;
    ChannelShape PictureOf(int window) const;

    void SelectScreenMode(int mode);
    void Play();
    void Pause();
    void BackPlay();
    void Step(int command, PlayButton button);
    void ToggleMute();
    void SpeedReleased(int position);
    // Gives the chosen speed to every open channel of the mode (the slider's rule for sound and
    // POS text follows).
    void ApplySpeed();
    void ShowSpeedText(int position);
    void VolumeReleased(int position);
    void SearchMoveFinished(int position);
    void AviConvert();
    void ToggleZoom();

    ViewSites& m_sites;
    ScreenLayout m_layout;
    ssf::SearchTrees m_trees;
    std::map<int, QWidget*> m_controls;
    std::vector<QWidget*> m_tabOrder;  // the placement table's order
    std::map<int, std::function<void()>> m_handlers;
    controls::BackupTreeView* m_multiTree = nullptr;
    controls::BackupTreeView* m_singleTree = nullptr;
    controls::SearchSlider* m_searchSlider = nullptr;
    controls::SearchSlider* m_speedSlider = nullptr;
    controls::SearchSlider* m_volumeSlider = nullptr;
    QLabel* m_speedText = nullptr;  // the speed beside its slider
    QPixmap m_background;

    int m_playState = 0;
    PlayButton m_playButton = PlayButton::kPause;
    int m_speedPosition = kNormalSpeedPosition;
    int m_appliedSpeedPosition = kNormalSpeedPosition;  // what the channels were last given
    int m_volumePosition = 10000;
    bool m_mutedSingle = false;  // the multi-channel mode has no mute of its own to set
    bool m_allAudio = false;
    bool m_audioDisabled = false;
    bool m_posDisplay = false;
    int m_searchPositionBeforeMove = 0;
    ModeSwitchConfirm m_confirmModeSwitch;
    std::function<bool()> m_longTaskRunning;
    std::function<void()> m_cancelLongTask;
};

}  // namespace tarnwell::app
