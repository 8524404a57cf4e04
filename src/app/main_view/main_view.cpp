/*
 * Turns clicks, keys, tree choices and slider moves into calls on the sites and outgoing signals,
 * and keeps controls, cells and sound in step. Buttons and most keys meet in Trigger, which runs
 * the handler MapHandlers stored for an id. Handlers change the layout, the play state or the
 * speed and then call the refresh methods: ApplyWindows for geometry, RefreshPosDisplay for the
 * POS text, ApplyEnableRules for the buttons, ApplySound for the volumes. These do not notice a
 * change by themselves, so new code that alters such state has to call the ones it affects.
 */
#include "app/main_view/main_view.h"

#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTextEdit>
#include <QToolButton>
#include <algorithm>
#include <array>
#include <vector>

#include "base/pictures/form_background.h"
#include "base/pictures/picture_catalog.h"
#include "base/pictures/pictures.h"
#include "base/strings/string_table.h"
#include "base/viewer_resources.h"
#include "controls/backup_tree_view.h"
#include "controls/search_slider.h"
#include "controls/texts.h"
#include "controls/time_bar.h"

namespace tarnwell::app {
namespace {

// FanOut hands these numbers unchanged to the sites' PlayCommand, so they have to agree with what
// the sites understand.
constexpr int kPauseToggle = 10;
constexpr int kForward = 13;
constexpr int kBackward = 16;
constexpr int kStepForward = 17;
constexpr int kStepBackward = 18;

// Tool tips (string numbers) of the buttons, which also name them for assistive technology.
const std::map<int, int> kToolTips = {
    {kIdConnect, kStrConnect},
    {kIdRefresh, kStrRefresh},
    {kIdMode1, kStrMode1},
    {kIdMode4, kStrMode4},
    {kIdMode9, kStrMode9},
    {kIdMode16, kStrMode16},
    {kIdZoom, kStrZoom},
    {kIdPrint, kStrPrint},
    {kIdSaveImage, kStrSaveImage},
    {kIdAviConvert, kStrAviConvert},
    {kIdWatermark, kStrWatermark},
    {kIdOption, kStrOption},
    {kIdMinimize, kStrMinimize},
    {kIdMaximize, kStrMaximize},
    {kIdPower, kStrPower},
    {kIdBackStep, kStrBackStep},
    {kIdBackPlay, kStrBackPlay},
    {kIdPause, kStrPause},
    {kIdPlay, kStrPlay},
    {kIdForwStep, kStrForwStep},
    {kIdMute, kStrMute},
    {kIdSpeedSlider, kStrPlaySpeedControl},
    {kIdVolumeSlider, kStrVolumeControl},
};

// Names of the controls that have no numbered string.
const std::map<int, const char*> kOwnNames = {
    {kIdSingleChannel, QT_TRANSLATE_NOOP("MainView", "Single channel")},
    {kIdMultiChannel, QT_TRANSLATE_NOOP("MainView", "Multi channel")},
    {kIdAbout, QT_TRANSLATE_NOOP("MainView", "About")},
    {kIdMultiTree, QT_TRANSLATE_NOOP("MainView", "Backups by date and hour")},
    {kIdSingleTree, QT_TRANSLATE_NOOP("MainView", "Backup files")},
};

// The keys of the controls, shown in their tool tips (keyPressEvent handles them).
const std::map<int, const char*> kShortcuts = {
    {kIdPlay, "Space"},
    {kIdPause, "Space"},
    {kIdForwStep, "Right"},
    {kIdBackStep, "Left"},
    {kIdBackPlay, "Shift+Left"},
    {kIdMute, "M"},
    {kIdMode1, "1"},
    {kIdMode4, "4"},
    {kIdMode9, "9"},
    {kIdMode16, "0"},
    {kIdRefresh, "F5"},
    {kIdConnect, "Ctrl+O"},
    {kIdSpeedSlider, "+ / -"},
};

// The first source that knows the id wins: numbered strings, the slider's own text, then
// kOwnNames. A control in none of them is named by its number, so it still has a name for
// assistive technology.
QString ControlName(int id) {
    if (const auto tip = kToolTips.find(id); tip != kToolTips.end()) return StringText(tip->second);
    if (id == kIdSearchSlider) {
        return QCoreApplication::translate(controls::kTextContext, controls::kTextSearchPosition);
    }
    if (const auto own = kOwnNames.find(id); own != kOwnNames.end()) {
        return QCoreApplication::translate("MainView", own->second);
    }
    return QString::number(id);
}

// Buttons that show a pressed state.
bool IsCheckable(int id) {
    // Qt ignores setChecked on a button that is not checkable, so a button whose pressed state
    // SetPlayButton or ApplyEnableRules writes has to be listed here.
    switch (id) {
        case kIdZoom:
        case kIdMute:
        case kIdPlay:
        case kIdPause:
        case kIdBackPlay:
        case kIdMultiChannel:
        case kIdSingleChannel:
            return true;
        default:
            return false;
    }
}

}  // namespace

MainView::MainView(ViewSites& sites, QWidget* parent)
    : QWidget(parent),
      m_sites(sites),
      m_layout([this](int window) { return PictureOf(window); }),
      m_background(LoadPictureById(kFormBackgroundId)) {
    setObjectName(QStringLiteral("138"));
    setFocusPolicy(Qt::StrongFocus);
    // Comes before the sizing and refresh calls below, which use the sliders and buttons without a
    // null check.
    CreateControls();
    MapHandlers();
    // A focused button or tree receives its key presses itself, so the filter sits on the
    // application; eventFilter then picks out the presses that belong to this view.
    qApp->installEventFilter(this);
    for (int w = 0; w < kAllWindows; ++w) {
        // setParent also hides the window; ApplyWindows below shows those that have a place in the
        // layout.
        if (QWidget* window = m_sites.Window(w)) window->setParent(this);
    }
    // A hidden widget gets its resize event only when it is about to be shown, so the layout and
    // the controls are sized by hand in the next lines.
    resize(1032, 776);
    m_layout.Resize(size());
    m_layout.LayoutMulti(4, 0);
    PlaceControls();
    ApplyWindows();
    // The single-channel window gets its outline here as well, because the switch to that mode
    // sets none.
    m_sites.SetHighlight(0, true);
    m_sites.SetHighlight(kSingleWindow, true);
    RefreshPosDisplay(true, false);
    ApplyEnableRules();
    ApplySound();
}

MainView::~MainView() {
    qApp->removeEventFilter(this);
    // The windows belong to the sites: give them back before the view's children go.
    for (int w = 0; w < kAllWindows; ++w) {
        QWidget* window = m_sites.Window(w);
        // Qt deletes children with their parent, which would destroy a window its owner still
        // holds. One that has moved to another parent meanwhile is left alone.
        if (window != nullptr && window->parentWidget() == this) {
            window->hide();
            window->setParent(nullptr);
        }
    }
}

ChannelShape MainView::PictureOf(int window) const {
    return {m_sites.IsPlaying(window), m_sites.PictureSize(window)};
}

void MainView::CreateControls() {
    // The app:: prefix picks the free function that returns the placement table; without it the
    // member PlaceControls, which takes no argument, would hide it.
    for (const ControlPlacement& placement : app::PlaceControls(size())) {
        const int id = placement.id;
        QWidget* control = nullptr;
        if (id == kIdMultiTree || id == kIdSingleTree) {
            const int treeId =
                id == kIdMultiTree ? controls::kMultiChannelTreeId : controls::kSingleChannelTreeId;
            auto* tree = new controls::BackupTreeView(&m_trees, treeId, this);
            (id == kIdMultiTree ? m_multiTree : m_singleTree) = tree;
            connect(tree, &QAbstractItemView::doubleClicked, this,
                    [this](const QModelIndex& index) { TreeActivated(index); });
            control = tree;
        } else if (id == kIdSearchSlider) {
            m_searchSlider = new controls::SearchSlider(this);
            m_searchSlider->UseCataloguePictures();
            // Minutes of the hour, as the multi-channel mode needs them. SetSearchRange puts the
            // file's length here in the single-channel mode.
            m_searchSlider->setRange(0, 59);
            m_searchSlider->setEnabled(false);
            connect(m_searchSlider, &controls::SearchSlider::moveFinished, this,
                    [this](int position) { SearchMoveFinished(position); });
            control = m_searchSlider;
        } else if (id == kIdSpeedSlider || id == kIdVolumeSlider) {
            auto* slider = new controls::SearchSlider(this);
            if (id == kIdSpeedSlider) {
                slider->UseCataloguePictures("speed_channel", "speed_thumb");
                // One position for each of the seven texts in SpeedText.
                slider->setRange(0, 6);
                slider->setValue(kNormalSpeedPosition);
                m_speedSlider = slider;
            } else {
                slider->UseCataloguePictures("volume_channel", "volume_thumb");
                slider->setRange(7000, 10000);
                slider->setValue(10000);
                slider->setPageStep(50);
                m_volumeSlider = slider;
            }
            // Sliders act when a move ends (the button's release, a key), never on every value
            // of a drag.
            connect(slider, &controls::SearchSlider::moveFinished, this, [this, id](int value) {
                id == kIdSpeedSlider ? SpeedReleased(value) : VolumeReleased(value);
            });
            control = slider;
        } else {
            auto* button = new QToolButton(this);
            if (const PictureSpec* picture = FindPictureById(id)) {
                button->setIcon(LoadStateIcon(picture->name));
                button->setIconSize(placement.rect.size());
            }
            button->setAutoRaise(true);
            button->setCheckable(IsCheckable(id));
            connect(button, &QToolButton::clicked, this, [this, id] {
                // Qt has already toggled a checkable button when clicked arrives, so a refused
                // switch has to be undone on the buttons. The question is asked only here: Trigger
                // called directly with a mode id closes the channels without asking.
                if (!ModeSwitchConfirmed(id)) {
                    ApplyEnableRules();  // the buttons show the mode that stays
                    return;
                }
                Trigger(id);
            });
            control = button;
        }
        // The id doubles as the object name, so a control can be found by its number with
        // findChild.
        control->setObjectName(QString::number(id));
        const QString name = ControlName(id);
        control->setAccessibleName(name);
        QString tip = name;
        if (const auto key = kShortcuts.find(id); key != kShortcuts.end()) {
            tip.append(QStringLiteral(" ("));
            tip.append(QString::fromUtf8(key->second));
            tip.append(QLatin1Char(')'));
        }
        control->setToolTip(tip);
        m_controls[id] = control;
        m_tabOrder.push_back(control);
    }
    // The speed as text beside its slider, following the thumb while it is dragged.
    m_speedText = new QLabel(this);
    m_speedText->setObjectName(QStringLiteral("speedText"));
    m_speedText->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_speedText->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_speedText->setAutoFillBackground(true);
    QPalette palette = m_speedText->palette();
    palette.setColor(QPalette::WindowText, QColor(222, 222, 222));
    m_speedText->setPalette(palette);
    m_speedText->setFont(FontForCellHeight({QStringLiteral("Arial")}, 12, QFont::Bold));
    connect(m_speedSlider, &QAbstractSlider::valueChanged, this,
            [this](int position) { ShowSpeedText(position); });
    // The slider took its value before the connection above existed, so the first text has to be
    // set by hand.
    ShowSpeedText(kNormalSpeedPosition);
    m_volumeSlider->SetFillUpToThumb(true);
    // The tab order follows the placement table (controls are created in its order).
    for (std::size_t i = 1; i < m_tabOrder.size(); ++i) {
        setTabOrder(m_tabOrder[i - 1], m_tabOrder[i]);
    }
    m_singleTree->hide();
}

void MainView::MapHandlers() {
    // One table serves the mouse and the keyboard. The handlers check neither the enabled state
    // nor the user's consent: Trigger does the first, the button's click the second.
    m_handlers = {
        {kIdConnect, [this] { emit connectRequested(); }},
        {kIdRefresh, [this] { emit refreshRequested(); }},
        {kIdMultiChannel,
         [this] {
             if (m_layout.State().multiChannel) return;
             // The argument says which mode's channels close: false for the single channel, true
             // for the cells. It is the mode being left, and it closes before the layout changes.
             m_sites.CloseAll(false);
             m_layout.EnterMultiChannel();
             m_multiTree->show();
             m_singleTree->hide();
             // SetSearchRange may have stretched the slider to a file's length, and it does
             // nothing in the multi-channel mode, so the minutes are restored here.
             m_searchSlider->setRange(0, 59);
             // The first cell is selected again: only it is outlined.
             for (int w = 0; w < kMultiWindows; ++w) {
                 m_sites.SetHighlight(w, w == m_layout.State().selected);
             }
             ApplyWindows();
             RefreshPosDisplay(true, false);
             ApplyEnableRules();
             ApplySound();
         }},
        {kIdSingleChannel,
         [this] {
             if (!m_layout.State().multiChannel) return;
             m_sites.CloseAll(true);
             m_layout.EnterSingleChannel();
             m_multiTree->hide();
             m_singleTree->show();
             ApplyWindows();
             RefreshPosDisplay(true, false);
             ApplyEnableRules();
             ApplySound();
         }},
        {kIdMode1, [this] { SelectScreenMode(1); }},
        {kIdMode4, [this] { SelectScreenMode(4); }},
        {kIdMode9, [this] { SelectScreenMode(9); }},
        {kIdMode16, [this] { SelectScreenMode(16); }},
        {kIdPlay, [this] { Play(); }},
        {kIdPause, [this] { Pause(); }},
        {kIdBackPlay, [this] { BackPlay(); }},
        {kIdForwStep, [this] { Step(kStepForward, PlayButton::kForwStep); }},
        {kIdBackStep, [this] { Step(kStepBackward, PlayButton::kBackStep); }},
        {kIdMute, [this] { ToggleMute(); }},
        {kIdAviConvert, [this] { AviConvert(); }},
        {kIdSaveImage, [this] { emit saveImageRequested(SelectedChannel()); }},
        {kIdPrint, [this] { emit printRequested(SelectedChannel()); }},
        {kIdZoom, [this] { ToggleZoom(); }},
        {kIdWatermark, [this] { emit watermarkRequested(); }},
        {kIdOption, [this] { emit optionRequested(); }},
        {kIdAbout, [this] { emit aboutRequested(); }},
        {kIdMinimize, [this] { emit minimizeRequested(); }},
        {kIdMaximize, [this] { emit maximizeRequested(); }},
        {kIdPower, [this] { emit powerRequested(); }},
    };
}

bool MainView::ModeSwitchConfirmed(int id) {
    if (id != kIdMultiChannel && id != kIdSingleChannel) return true;
    const bool toMulti = id == kIdMultiChannel;
    if (!m_confirmModeSwitch || toMulti == m_layout.State().multiChannel) return true;
    // Counts the open channels of the mode being left, the only ones the switch closes: the single
    // window on the way to multi-channel, the cells on the way back. With none open there is
    // nothing to ask.
    int closing = 0;
    for (int w = toMulti ? kSingleWindow : 0; w < (toMulti ? kAllWindows : kMultiWindows); ++w) {
        if (m_sites.IsOpen(w)) ++closing;
    }
    return closing == 0 || m_confirmModeSwitch(toMulti, closing);
}

void MainView::ReloadTrees() {
    m_multiTree->Reload();
    m_singleTree->Reload();
}

void MainView::TreeActivated(const QModelIndex& index) {
    // Only hours and files can be played; a double click on another kind of node does nothing
    // here.
    const auto kind = static_cast<ssf::NodeKind>(index.data(controls::kKindRole).toInt());
    if (kind == ssf::NodeKind::kHour) {
        const auto* record = index.data(controls::kDateRecordRole).value<const ssf::DateRecord*>();
        if (record == nullptr) return;
        // The signal carries the record's pointer, not a copy, so a receiver may use it only as
        // long as the record exists.
        emit hourActivated(record, index.data(controls::kEntryRole).toInt(),
                           index.data(controls::kHourRole).toInt());
    } else if (kind == ssf::NodeKind::kFile) {
        const QString path = index.data(controls::kFilePathRole).toString();
        if (!path.isEmpty()) emit fileActivated(path);
    }
}

bool MainView::Trigger(int id) {
    const auto handler = m_handlers.find(id);
    if (handler == m_handlers.end()) return false;
    // A click cannot reach a disabled button, but a key can reach this method. In the
    // single-channel mode, for example, key 4 stops here because ApplyEnableRules has disabled the
    // screen modes.
    if (QWidget* control = Control(id); control != nullptr && !control->isEnabled()) return false;
    handler->second();
    return true;
}

QWidget* MainView::Control(int id) const {
    const auto it = m_controls.find(id);
    return it == m_controls.end() ? nullptr : it->second;
}

bool MainView::Muted() const {
    // The flag itself outlasts a visit to the multi-channel mode: a single channel that was muted
    // is muted again on return.
    return !m_layout.State().multiChannel && m_mutedSingle;
}

int MainView::SelectedChannel() const {
    return m_layout.State().multiChannel ? m_layout.State().selected : kSingleWindow;
}

void MainView::PlaceControls() {
    for (const ControlPlacement& placement : app::PlaceControls(size())) {
        if (QWidget* control = Control(placement.id)) control->setGeometry(placement.rect);
    }
    // Left of the speed slider, in the gap before the volume slider. The label paints the piece
    // of the form under it itself: a new text then repaints only the label, not the whole form
    // behind it while the channels play.
    const QRect speed = m_speedSlider->geometry();
    // With the slider at x = 700 the label covers 646 to 695, which leaves 4 pixels between them.
    const QRect text(speed.left() - 54, speed.top() - 2, 50, speed.height() + 4);
    m_speedText->setGeometry(text);
    QPixmap under(text.size());
    {
        // Moving the origin by the label's corner brings the part of the form that lies under the
        // label to (0, 0) of the pixmap. The braces end the painter before the pixmap is used as a
        // brush.
        QPainter painter(&under);
        painter.translate(-text.topLeft());
        PaintFormBackground(painter, m_background, size());
    }
    QPalette palette = m_speedText->palette();
    palette.setBrush(QPalette::Window, QBrush(under));
    m_speedText->setPalette(palette);
}

QString MainView::SpeedText(int position) {
    // Indexed by slider position: 3 is "1x". A position outside 0..6 takes the nearest end, so 9
    // reads "8x".
    static const char* const kTexts[] = {"1/8x", "1/4x", "1/2x", "1x", "2x", "4x", "8x"};
    return QString::fromLatin1(kTexts[std::clamp(position, 0, 6)]);
}

void MainView::ShowSpeedText(int position) {
    const QString text = SpeedText(position);
    m_speedText->setText(text);
    m_speedSlider->setAccessibleDescription(text);
}

void MainView::SetMaximizedLook(bool maximized) {
    // Relies on the placement table listing this id as a button; Control returns null for an id it
    // does not know. The other casts of this kind in the class rest on the same rule.
    auto* button = static_cast<QAbstractButton*>(Control(kIdMaximize));
    button->setIcon(LoadStateIcon(maximized ? "restore" : "maximize"));
    button->update();
}

void MainView::ApplyWindows() {
    const WindowRects& rects = m_layout.Windows();
    // Updates stay off while the cells move, so the view repaints once for the new arrangement and
    // not once per cell.
    setUpdatesEnabled(false);
    for (int w = 0; w < kAllWindows; ++w) {
        QWidget* window = m_sites.Window(w);
        if (window == nullptr) continue;
        const std::optional<QRect>& rect = rects[static_cast<std::size_t>(w)];
        if (rect) {
            window->setGeometry(*rect);
            window->show();
        } else {
            window->hide();
            // A window without a place also loses its size, so no old rectangle remains from the
            // previous layout.
            window->setGeometry(-10, -10, 0, 0);
        }
    }
    setUpdatesEnabled(true);
    update();
}

void MainView::ApplySound() {
    // Works out the volumes of all windows anew from the present state, so a caller need not know
    // which channel its change affects. It has to run after the change, since it reads the members
    // and not arguments.
    AudioInputs in;
    in.multiChannel = m_layout.State().multiChannel;
    in.selected = m_layout.State().selected;
    in.muted = Muted();
    in.audioDisabled = m_audioDisabled;
    in.allAudio = m_allAudio;
    in.speedPosition = m_speedPosition;
    in.volumePosition = m_volumePosition;
    for (int w = 0; w < kAllWindows; ++w) {
        // In order: in the layout, open, has audio, paused. With m_playState 0 all channels count
        // as paused, whatever the sites report.
        in.channels[static_cast<std::size_t>(w)] = {
            m_layout.Windows()[static_cast<std::size_t>(w)].has_value(), m_sites.IsOpen(w),
            m_sites.HasAudio(w), m_sites.IsPaused(w) || m_playState == 0};
    }
    const std::array<int, kAllWindows> volumes = ChannelVolumes(in);
    for (int w = 0; w < kAllWindows; ++w)
        m_sites.SetVolume(w, volumes[static_cast<std::size_t>(w)]);
    m_volumeSlider->setEnabled(VolumeSliderEnabled(in));
}

void MainView::ApplyEnableRules() {
    const int f = SelectedChannel();
    const bool open = m_sites.IsOpen(f);
    // A closed channel counts as paused, which is why the picture buttons below test open as well.
    const bool paused = !open || m_sites.IsPaused(f) || m_playState == 0;
    // The play controls act on every open channel of the mode, so they stay usable while an
    // empty cell is selected; what works on one picture follows the selected cell.
    const bool multi = m_layout.State().multiChannel;
    bool anyOpen = false;
    // The windows of the current mode: the cells from 0, or the range that starts at
    // kSingleWindow. Other loops in this class choose their bounds the same way.
    for (int w = multi ? 0 : kSingleWindow; w < (multi ? kMultiWindows : kAllWindows); ++w) {
        anyOpen = anyOpen || m_sites.IsOpen(w);
    }
    for (const int id : {kIdBackStep, kIdBackPlay, kIdPause, kIdPlay, kIdForwStep}) {
        Control(id)->setEnabled(anyOpen);
    }
    // Paused too: the speed chosen then is the one Play goes on at.
    m_speedSlider->setEnabled(anyOpen);
    // Enabled only while the selected picture stands still. Trigger looks at these flags too, so
    // they bind its callers as well as the mouse.
    for (const int id : {kIdPrint, kIdSaveImage, kIdZoom, kIdAviConvert}) {
        Control(id)->setEnabled(open && paused);
    }
    m_searchSlider->setEnabled(anyOpen);
    for (const int id : {kIdMode1, kIdMode4, kIdMode9, kIdMode16}) {
        Control(id)->setEnabled(m_layout.State().multiChannel);
    }
    // setChecked does not emit clicked, so writing the states here never runs a handler.
    static_cast<QAbstractButton*>(Control(kIdMultiChannel))
        ->setChecked(m_layout.State().multiChannel);
    static_cast<QAbstractButton*>(Control(kIdSingleChannel))
        ->setChecked(!m_layout.State().multiChannel);
    static_cast<QAbstractButton*>(Control(kIdMute))->setChecked(Muted());
    static_cast<QAbstractButton*>(Control(kIdZoom))->setChecked(open && m_sites.IsZoomed(f));
}

void MainView::SetPlayButton(PlayButton button) {
    m_playButton = button;
    // A step shows "Pause" pressed.
    const PlayButton shown = button == PlayButton::kForwStep || button == PlayButton::kBackStep
                                 ? PlayButton::kPause
                                 : button;
    const std::pair<int, PlayButton> buttons[] = {{kIdPause, PlayButton::kPause},
                                                  {kIdPlay, PlayButton::kPlay},
                                                  {kIdBackPlay, PlayButton::kBackPlay}};
    // All three are written each time, because a click has already toggled its button: a second
    // press of Play would otherwise leave Play looking released.
    for (const auto& [id, state] : buttons) {
        static_cast<QAbstractButton*>(Control(id))->setChecked(state == shown);
    }
    // After a step the remembered button is Pause too, the same as the one shown.
    if (shown == PlayButton::kPause) m_playButton = PlayButton::kPause;
    // Reads m_playState, so callers set that before they call SetPlayButton.
    ApplyEnableRules();
}

void MainView::FanOut(int command) {
    if (!m_layout.State().multiChannel) {
        if (m_sites.IsOpen(kSingleWindow)) m_sites.PlayCommand(kSingleWindow, command);
        return;
    }
    // Cells that the screen mode hides get the command as well, so they are not left behind in
    // another play state when they come into view.
    for (int w = 0; w < kMultiWindows; ++w) {
        if (m_sites.IsOpen(w)) m_sites.PlayCommand(w, command);
    }
}

void MainView::Play() {
    // The POS text is taken away before the channels start, if they will run at another speed than
    // normal.
    RefreshPosDisplay(true, m_speedPosition != kNormalSpeedPosition);
    // At 4x and 8x every channel takes the speed before it plays.
    if (m_speedPosition >= 5) ApplySpeed();
    // Example: with 2x (position 4) chosen while paused, the command goes out first and the speed
    // follows below. With 8x (position 6) the speed has just been applied, so the second test
    // finds nothing left to do.
    FanOut(kForward);
    // A speed chosen while paused: the channels take it as they go on.
    if (m_appliedSpeedPosition != m_speedPosition) ApplySpeed();
    // 1 is forward, 2 is backward, 0 is paused or stepping. The Space key, the sound and the
    // enable rules depend on it.
    m_playState = 1;
    SetPlayButton(PlayButton::kPlay);
    ApplySound();
}

void MainView::Pause() {
    FanOut(kPauseToggle);
    m_playState = 0;
    SetPlayButton(PlayButton::kPause);
    ApplySound();
}

void MainView::BackPlay() {
    // Backward play hides the POS text even at normal speed; ChannelsChanged keeps to this by
    // testing for play state 2.
    RefreshPosDisplay(true, true);
    FanOut(kBackward);
    if (m_appliedSpeedPosition != m_speedPosition) ApplySpeed();
    m_playState = 2;
    SetPlayButton(PlayButton::kBackPlay);
    ApplySound();
}

void MainView::Step(int command, PlayButton button) {
    RefreshPosDisplay(true, true);
    FanOut(command);
    // A step leaves the channels paused, so the next Space plays and the picture buttons become
    // usable.
    m_playState = 0;
    SetPlayButton(button);
    ApplySound();
}

void MainView::ToggleMute() {
    if (m_layout.State().multiChannel) return;  // the multi-channel mode has no mute
    m_mutedSingle = !m_mutedSingle;
    // Brings the button into line with Muted().
    ApplyEnableRules();
    ApplySound();
}

void MainView::SpeedReleased(int position) {
    // The plus and minus keys call this even when the slider is at its end; an unchanged position
    // stops here.
    if (position == m_speedPosition) return;
    m_speedPosition = position;
    ShowSpeedText(position);
    // Paused, the pictures stay as they are: Play (or BackPlay) gives the channels the speed.
    if (m_playState == 0) {
        // The volumes depend on the speed position, so they are refreshed even though the channels
        // have not taken the speed. m_appliedSpeedPosition stays behind, and that difference tells
        // Play and BackPlay to catch up.
        ApplySound();
        return;
    }
    RefreshPosDisplay(true, position != kNormalSpeedPosition);
    ApplySpeed();
    ApplySound();
}

void MainView::ApplySpeed() {
    const int first = m_layout.State().multiChannel ? 0 : kSingleWindow;
    const int last = m_layout.State().multiChannel ? kMultiWindows : kAllWindows;
    for (int w = first; w < last; ++w) {
        // The sites count the speeds the other way round: 8x (position 6) is passed as 0, 1x as 3
        // and 1/8x (position 0) as 6.
        if (m_sites.IsOpen(w)) m_sites.SetSpeed(w, 6 - m_speedPosition);
    }
    // Marks the speed as handed out, so Play and BackPlay do not send it again.
    m_appliedSpeedPosition = m_speedPosition;
}

void MainView::VolumeReleased(int position) {
    if (position == m_volumePosition) return;
    m_volumePosition = position;
    ApplySound();
}

void MainView::SearchMoveFinished(int position) {
    // A move that ends where it began seeks nothing: every channel would jump back.
    if (position == m_searchPositionBeforeMove) return;
    m_searchPositionBeforeMove = position;
    // The position is a minute of the hour in the multi-channel mode and milliseconds into the
    // file in the single-channel mode, so the mode goes with it.
    m_sites.SeekTo(m_layout.State().multiChannel, position);
    RefreshPosDisplay(true, false);
}

void MainView::FollowPlayPosition(int position) {
    // During a drag the thumb belongs to the user. Moving it would also replace the start position
    // that SearchMoveFinished compares with.
    if (m_searchSlider->IsDragging()) return;
    m_searchSlider->setValue(position);
    // Read back, since the slider keeps its value within its range: 75 on a scale of 0..59 becomes
    // 59, and that is where the next move begins.
    m_searchPositionBeforeMove = m_searchSlider->value();
}

void MainView::SetSearchRange(int maximum) {
    // The multi-channel scale is fixed to the minutes of an hour. A negative maximum is taken as 0
    // below, which leaves the slider a single position.
    if (m_layout.State().multiChannel || m_searchSlider->maximum() == maximum) return;
    m_searchSlider->setRange(0, std::max(maximum, 0));
}

void MainView::AviConvert() {
    // The selected channel can be paused while m_playState still says playing. Pause then settles
    // the state and the buttons before the request goes out.
    if (m_playState != 0) Pause();
    emit aviConvertRequested(SelectedChannel());
}

void MainView::SelectScreenMode(int mode) {
    // The outline goes off before the layout changes, because the selection may be another cell
    // afterwards. A mode that is already shown is passed on too: Page Down relies on that to reach
    // the next cells.
    m_sites.SetHighlight(m_layout.State().selected, false);
    m_layout.SelectScreenMode(mode);
    m_sites.SetHighlight(m_layout.State().selected, true);
    ApplyWindows();
    RefreshPosDisplay(true, false);
    ApplyEnableRules();
    ApplySound();
}

void MainView::OnWindowEvent(int code, int index) {
    const bool multi = m_layout.State().multiChannel;
    switch (code) {
        case kWindowPressed:
        case kWindowDragEnter:
            // An event whose index is not a cell is dropped, as it would select a window the grid
            // does not have.
            if (multi && index >= 0 && index < kMultiWindows) {
                m_sites.SetHighlight(m_layout.State().selected, false);
                m_layout.SelectWindow(index);
                // With a single cell on screen a press leaves the outline off, while a drag that
                // enters the cell still turns it on.
                m_sites.SetHighlight(index,
                                     code == kWindowDragEnter || m_layout.State().screenMode != 1);
            } else if (!multi) {
                m_sites.SetHighlight(kSingleWindow, true);
            }
            ApplyEnableRules();
            ApplySound();
            break;
        case kWindowDoubleClicked:
            // In the single-channel mode the reported index does not matter: there is only one
            // window to act on.
            m_layout.DoubleClick(multi ? index : kSingleWindow);
            ApplyWindows();
            RefreshPosDisplay(true, false);
            ApplySound();
            break;
        default:
            break;
    }
}

void MainView::SetControlsShown(bool shown) {
    for (const auto& [id, control] : m_controls) {
        // At most one tree may be visible, the one of the current mode, so both are left to the
        // lines after the loop.
        if (id == kIdMultiTree || id == kIdSingleTree) continue;
        control->setVisible(shown);
    }
    m_speedText->setVisible(shown);
    const bool multi = m_layout.State().multiChannel;
    m_multiTree->setVisible(shown && multi);
    m_singleTree->setVisible(shown && !multi);
}

void MainView::SetFullScreenLayout(bool fullScreen) {
    // Asking for the layout already in use changes nothing, so the call may be repeated.
    if (fullScreen == m_layout.State().fullScreen) return;
    if (!fullScreen) {
        LeaveFullScreen();
        return;
    }
    std::vector<QRect> monitors;
    for (const QScreen* screen : QGuiApplication::screens()) monitors.push_back(screen->geometry());
    const QScreen* primary = QGuiApplication::primaryScreen();
    // The choice uses the frame of the top-level window in screen coordinates. Only the size is
    // passed on, because the layout works in the view's own coordinates.
    const QRect monitor = FullScreenMonitor(window()->frameGeometry(), monitors,
                                            primary != nullptr ? primary->geometry() : QRect());
    EnterFullScreen(monitor.size());
}

bool MainView::ContextMenuAllowedAt(QPoint global) const {
    const int shown = SelectedChannel();
    if (m_sites.IsOpen(shown) && m_sites.IsZoomed(shown)) return false;
    // Empty when the layout gives the window no place; then no menu opens. The rectangle is in
    // view coordinates, hence the mapping of the point.
    const std::optional<QRect>& rect = m_layout.Windows()[static_cast<std::size_t>(shown)];
    return rect.has_value() && rect->contains(mapFromGlobal(global));
}

void MainView::CloseAllChannels() {
    // Both modes are closed, whichever is shown. The play state is reset only after that, and
    // ChannelsChanged then refreshes the view from the closed sites.
    m_sites.CloseAll(true);
    m_sites.CloseAll(false);
    m_playState = 0;
    SetPlayButton(PlayButton::kPause);
    ChannelsChanged();
}

void MainView::ToggleZoom() {
    const int shown = SelectedChannel();
    const bool on = !m_sites.IsZoomed(shown);
    m_sites.SetZoom(shown, on);
    // Shows what the site reports after the call and not what was asked for, since the click has
    // already toggled the button.
    static_cast<QAbstractButton*>(Control(kIdZoom))->setChecked(m_sites.IsZoomed(shown));
}

void MainView::EnterFullScreen(QSize monitor) {
    // The layout changes first, because ApplyWindows only carries out the rectangles it holds.
    m_layout.EnterFullScreen(monitor);
    SetControlsShown(false);
    ApplyWindows();
    ApplySound();
}

void MainView::LeaveFullScreen() {
    m_layout.LeaveFullScreen();
    SetControlsShown(true);
    ApplyWindows();
    ApplySound();
}

void MainView::SetAudioOptions(bool allAudio, bool audioDisabled) {
    m_allAudio = allAudio;
    m_audioDisabled = audioDisabled;
    ApplySound();
}

void MainView::SetPosDisplay(bool on) {
    if (on == m_posDisplay) return;
    m_posDisplay = on;
    RefreshPosDisplay(true, false);
}

// Here force means hide: it takes the POS text off all windows of the mode, even when m_posDisplay
// is on.
void MainView::RefreshPosDisplay(bool clear, bool force) {
    const ScreenState& state = m_layout.State();
    const bool multi = state.multiChannel;
    // Up to four cells leave room for the lines; 9 and 16 do not.
    const bool room = !multi || state.screenMode == 1 || state.screenMode == 4;
    const bool otherSpeed = m_speedPosition != kNormalSpeedPosition;
    for (int w = multi ? 0 : kSingleWindow; w < (multi ? kMultiWindows : kAllWindows); ++w) {
        // With nine cells each gets (false, true): hidden and cleared. With four cells at 1x an
        // open one gets (true, clear), so the caller decides about clearing only where the text
        // stays.
        if (!m_posDisplay || force || !room) {
            m_sites.SetPosShown(w, false, true);
        } else if (!m_sites.IsOpen(w)) {
            m_sites.SetPosShown(w, false, false);
        } else if (otherSpeed && m_sites.IsPlaying(w)) {
            // At another speed only a playing channel loses its text; a paused one falls through
            // to the last case and keeps it.
            m_sites.SetPosShown(w, false, true);
        } else {
            m_sites.SetPosShown(w, true, clear);
        }
    }
}

void MainView::ChannelsChanged() {
    m_layout.Resize(size());
    ApplyWindows();
    // A channel that opened draws its POS text only where the rule allows.
    RefreshPosDisplay(false, m_playState == 2);
    ApplyEnableRules();
    ApplySound();
}

void MainView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    PlaceControls();
    m_layout.Resize(size());
    ApplyWindows();
}

void MainView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    PaintFormBackground(painter, m_background, size());
    if (m_layout.State().fullScreen) return;
    controls::TimeBarInput bar;
    bar.client = size();
    bar.background = &m_background;
    bar.clockText = controls::ClockText(QDateTime::currentDateTime(), QLocale::system());
    bar.clockFont = FontForCellHeight({QStringLiteral("Arial")}, 16, QFont::ExtraBold);
    const bool multi = m_layout.State().multiChannel;
    // The scale: the hour of the first open channel, or the single channel's file.
    for (int w = multi ? 0 : kSingleWindow; w < (multi ? kMultiWindows : kAllWindows); ++w) {
        const QDateTime start = m_sites.StreamStart(w);
        if (!m_sites.IsOpen(w) || !start.isValid()) continue;
        // In the single-channel mode the search slider spans the file, in milliseconds.
        const QTime end = start.time().addMSecs(m_searchSlider->maximum());
        // QTime wraps at midnight: a file from 23:50 with a maximum of 1,200,000 ms ends at 00:10.
        bar.scale = multi ? controls::HourScale(start.time().hour())
                          : controls::FileScale(start.time(), end, QLocale::system());
        break;
    }
    // The minute marks belong to the selected channel, which need not be the one that gave the
    // scale.
    const int shown = SelectedChannel();
    if (m_sites.IsOpen(shown)) bar.minutes = m_sites.MinuteMap(shown);
    controls::DrawTimeBar(painter, bar);
}

void MainView::keyPressEvent(QKeyEvent* event) {
    // A key that HandleKey leaves, such as Escape, goes to QWidget, which ignores it so that the
    // parent widget gets it.
    if (HandleKey(event)) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool MainView::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    // isAncestorOf holds only within one window, so keys pressed in a dialog are left alone, even
    // if this view is its parent.
    if (widget == nullptr || (widget != this && !isAncestorOf(widget))) return false;
    // Text is typed into a text field, not played.
    if (qobject_cast<QLineEdit*>(widget) != nullptr ||
        qobject_cast<QAbstractSpinBox*>(widget) != nullptr ||
        qobject_cast<QTextEdit*>(widget) != nullptr ||
        qobject_cast<QPlainTextEdit*>(widget) != nullptr) {
        return false;
    }
    auto* key = static_cast<QKeyEvent*>(event);
    // A slider with the focus moves with the arrow and page keys.
    if (qobject_cast<QAbstractSlider*>(widget) != nullptr) {
        switch (key->key()) {
            case Qt::Key_Left:
            case Qt::Key_Right:
            case Qt::Key_Up:
            case Qt::Key_Down:
            case Qt::Key_PageUp:
            case Qt::Key_PageDown:
            case Qt::Key_Home:
            case Qt::Key_End:
                return false;
            default:
                break;
        }
    }
    // Returning true keeps the key from the focused widget: Space on a focused button plays or
    // pauses instead of pressing it, and Left in a tree steps back instead of closing a branch.
    if (!HandleKey(key)) return false;
    key->accept();
    return true;
}

bool MainView::HandleKey(QKeyEvent* event) {
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    int id = 0;
    switch (event->key()) {
        case Qt::Key_Space:
            // A step also leaves play state 0, so Space after a step plays.
            id = m_playState == 0 ? kIdPlay : kIdPause;
            break;
        case Qt::Key_Right:
            id = shift ? kIdPlay : kIdForwStep;
            break;
        case Qt::Key_Left:
            id = shift ? kIdBackPlay : kIdBackStep;
            break;
        case Qt::Key_M:
            id = kIdMute;
            break;
        case Qt::Key_1:
            id = kIdMode1;
            break;
        case Qt::Key_4:
            id = kIdMode4;
            break;
        case Qt::Key_9:
            id = kIdMode9;
            break;
        case Qt::Key_0:
            id = kIdMode16;
            break;
        case Qt::Key_PageDown:
            // Triggers the mode that is already shown, which moves on to the next cells. Going
            // through Trigger means that nothing happens in the single-channel mode, where these
            // buttons are disabled.
            id = m_layout.State().screenMode == 1   ? kIdMode1
                 : m_layout.State().screenMode == 4 ? kIdMode4
                 : m_layout.State().screenMode == 9 ? kIdMode9
                                                    : kIdMode16;
            break;
        case Qt::Key_F1:
            emit keyboardHelpRequested();
            return true;
        case Qt::Key_PageUp:
            if (m_layout.State().multiChannel) {
                // No button stands for the previous page, so the key does the work itself, in the
                // same order as SelectScreenMode.
                m_sites.SetHighlight(m_layout.State().selected, false);
                m_layout.PreviousPage();
                m_sites.SetHighlight(m_layout.State().selected, true);
                ApplyWindows();
                RefreshPosDisplay(true, false);
                ApplyEnableRules();
                ApplySound();
            }
            return true;
        case Qt::Key_F5:
            id = kIdRefresh;
            break;
        case Qt::Key_O:
            // A plain O is not a shortcut and stays with the focused widget.
            if (!(event->modifiers() & Qt::ControlModifier)) return false;
            id = kIdConnect;
            break;
        case Qt::Key_Plus:
        case Qt::Key_Minus:
            // Faster is a higher position (6 = "8x").
            if (m_speedSlider->isEnabled()) {
                const int step = event->key() == Qt::Key_Plus ? 1 : -1;
                m_speedSlider->setValue(m_speedSlider->value() + step);
                // The value is read back after the slider has kept it within 0..6. At 6 another
                // plus leaves 6, and SpeedReleased returns at once.
                SpeedReleased(m_speedSlider->value());
            }
            return true;
        default:
            return false;
    }
    // The result is ignored on purpose: the key of a disabled control counts as handled and does
    // not reach the focused widget.
    Trigger(id);
    return true;
}

QString MainView::KeyboardHelpText() {
    // Key, then what it does; the keys' names stay as printed on the keyboard.
    static const std::pair<const char*, const char*> kLines[] = {
        {"Space", QT_TRANSLATE_NOOP("MainView", "Play / Pause")},
        {"Right", QT_TRANSLATE_NOOP("MainView", "One frame forward")},
        {"Left", QT_TRANSLATE_NOOP("MainView", "One frame backward")},
        {"Shift+Right", QT_TRANSLATE_NOOP("MainView", "Play forward")},
        {"Shift+Left", QT_TRANSLATE_NOOP("MainView", "Play backward")},
        {"+ / -", QT_TRANSLATE_NOOP("MainView", "Faster / slower")},
        {"M", QT_TRANSLATE_NOOP("MainView", "Mute (single channel)")},
        {"1, 4, 9, 0", QT_TRANSLATE_NOOP("MainView", "1, 4, 9 or 16 cells")},
        {"PgDn / PgUp", QT_TRANSLATE_NOOP("MainView", "Next / previous cells")},
        {"Ctrl+O", QT_TRANSLATE_NOOP("MainView", "Search for backups")},
        {"F5", QT_TRANSLATE_NOOP("MainView", "Repeat the last search")},
        {"Esc", QT_TRANSLATE_NOOP("MainView", "Leave full screen")},
        {"F1", QT_TRANSLATE_NOOP("MainView", "This list")},
        {"", QT_TRANSLATE_NOOP("MainView", "Click a cell: select it (its sound is heard)")},
        {"", QT_TRANSLATE_NOOP("MainView", "Double-click a cell: that cell alone, and back")},
        {"", QT_TRANSLATE_NOOP("MainView", "Double-click an hour or a file: play it")},
        {"", QT_TRANSLATE_NOOP("MainView", "Right-click a cell: full screen")},
        {"",
         QT_TRANSLATE_NOOP("MainView", "Zoom on: wheel zooms in and out, drag moves the picture")},
    };
    // The table holds the source texts and the translation happens at each call, so the list comes
    // out in the language installed at that moment. A shortcut changed in HandleKey has to be
    // changed in the table by hand.
    QStringList lines;
    for (const auto& [key, what] : kLines) {
        const QString text = QCoreApplication::translate("MainView", what);
        // A tab separates key and meaning, as in "F1", tab, "This list". Mouse hints have an empty
        // key and stand alone without a tab.
        lines.append(*key == '\0' ? text : QString::fromLatin1(key) + QStringLiteral("\t") + text);
    }
    return lines.join(QLatin1Char('\n'));
}

}  // namespace tarnwell::app
