#include "app/main_view/main_view.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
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
    CreateControls();
    MapHandlers();
    for (int w = 0; w < kAllWindows; ++w) {
        if (QWidget* window = m_sites.Window(w)) window->setParent(this);
    }
    resize(1032, 776);
    m_layout.Resize(size());
    m_layout.LayoutMulti(4, 0);
    PlaceControls();
    ApplyWindows();
    m_sites.SetHighlight(0, true);
    m_sites.SetHighlight(kSingleWindow, true);
    ApplyEnableRules();
    ApplySound();
}

MainView::~MainView() {
    // The windows belong to the sites: give them back before the view's children go.
    for (int w = 0; w < kAllWindows; ++w) {
        QWidget* window = m_sites.Window(w);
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
            m_searchSlider->setRange(0, 59);
            m_searchSlider->setEnabled(false);
            connect(m_searchSlider, &controls::SearchSlider::moveFinished, this,
                    [this](int position) { SearchMoveFinished(position); });
            control = m_searchSlider;
        } else if (id == kIdSpeedSlider || id == kIdVolumeSlider) {
            auto* slider = new controls::SearchSlider(this);
            if (id == kIdSpeedSlider) {
                slider->UseCataloguePictures("speed_channel", "speed_thumb");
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
            connect(button, &QToolButton::clicked, this, [this, id] { Trigger(id); });
            control = button;
        }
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
    // The tab order follows the placement table (controls are created in its order).
    for (std::size_t i = 1; i < m_tabOrder.size(); ++i) {
        setTabOrder(m_tabOrder[i - 1], m_tabOrder[i]);
    }
    m_singleTree->hide();
}

void MainView::MapHandlers() {
    m_handlers = {
        {kIdConnect, [this] { emit connectRequested(); }},
        {kIdRefresh, [this] { emit refreshRequested(); }},
        {kIdMultiChannel,
         [this] {
             if (m_layout.State().multiChannel) return;
             m_sites.CloseAll(false);
             m_layout.EnterMultiChannel();
             m_multiTree->show();
             m_singleTree->hide();
             m_searchSlider->setRange(0, 59);
             m_sites.SetHighlight(0, true);
             ApplyWindows();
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

void MainView::ReloadTrees() {
    m_multiTree->Reload();
    m_singleTree->Reload();
}

void MainView::TreeActivated(const QModelIndex& index) {
    const auto kind = static_cast<ssf::NodeKind>(index.data(controls::kKindRole).toInt());
    if (kind == ssf::NodeKind::kHour) {
        const auto* record = index.data(controls::kDateRecordRole).value<const ssf::DateRecord*>();
        if (record == nullptr) return;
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
    if (QWidget* control = Control(id); control != nullptr && !control->isEnabled()) return false;
    handler->second();
    return true;
}

QWidget* MainView::Control(int id) const {
    const auto it = m_controls.find(id);
    return it == m_controls.end() ? nullptr : it->second;
}

bool MainView::Muted() const {
    return !m_layout.State().multiChannel && m_mutedSingle;
}

int MainView::SelectedChannel() const {
    return m_layout.State().multiChannel ? m_layout.State().selected : kSingleWindow;
}

void MainView::PlaceControls() {
    for (const ControlPlacement& placement : app::PlaceControls(size())) {
        if (QWidget* control = Control(placement.id)) control->setGeometry(placement.rect);
    }
}

void MainView::ApplyWindows() {
    const WindowRects& rects = m_layout.Windows();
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
            window->setGeometry(-10, -10, 0, 0);
        }
    }
    setUpdatesEnabled(true);
    update();
}

void MainView::ApplySound() {
    AudioInputs in;
    in.multiChannel = m_layout.State().multiChannel;
    in.selected = m_layout.State().selected;
    in.muted = Muted();
    in.audioDisabled = m_audioDisabled;
    in.allAudio = m_allAudio;
    in.speedPosition = m_speedPosition;
    in.volumePosition = m_volumePosition;
    for (int w = 0; w < kAllWindows; ++w) {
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
    const bool paused = !open || m_sites.IsPaused(f) || m_playState == 0;
    for (const int id : {kIdBackStep, kIdBackPlay, kIdPause, kIdPlay, kIdForwStep}) {
        Control(id)->setEnabled(open);
    }
    m_speedSlider->setEnabled(open && m_playButton != PlayButton::kPause);
    for (const int id : {kIdPrint, kIdSaveImage, kIdZoom, kIdAviConvert}) {
        Control(id)->setEnabled(open && paused);
    }
    m_searchSlider->setEnabled(open);
    for (const int id : {kIdMode1, kIdMode4, kIdMode9, kIdMode16}) {
        Control(id)->setEnabled(m_layout.State().multiChannel);
    }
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
    for (const auto& [id, state] : buttons) {
        static_cast<QAbstractButton*>(Control(id))->setChecked(state == shown);
    }
    if (shown == PlayButton::kPause) m_playButton = PlayButton::kPause;
    ApplyEnableRules();
}

void MainView::FanOut(int command) {
    if (!m_layout.State().multiChannel) {
        if (m_sites.IsOpen(kSingleWindow)) m_sites.PlayCommand(kSingleWindow, command);
        return;
    }
    for (int w = 0; w < kMultiWindows; ++w) {
        if (m_sites.IsOpen(w)) m_sites.PlayCommand(w, command);
    }
}

void MainView::Play() {
    // At 4x and 8x every channel takes the speed before it plays.
    if (m_speedPosition >= 5) {
        const int first = m_layout.State().multiChannel ? 0 : kSingleWindow;
        const int last = m_layout.State().multiChannel ? kMultiWindows : kAllWindows;
        for (int w = first; w < last; ++w) {
            if (m_sites.IsOpen(w)) m_sites.SetSpeed(w, 6 - m_speedPosition);
        }
    }
    FanOut(kForward);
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
    FanOut(kBackward);
    m_playState = 2;
    SetPlayButton(PlayButton::kBackPlay);
    ApplySound();
}

void MainView::Step(int command, PlayButton button) {
    FanOut(command);
    m_playState = 0;
    SetPlayButton(button);
    ApplySound();
}

void MainView::ToggleMute() {
    if (m_layout.State().multiChannel) return;  // the multi-channel mode has no mute
    m_mutedSingle = !m_mutedSingle;
    ApplyEnableRules();
    ApplySound();
}

void MainView::SpeedReleased(int position) {
    if (position == m_speedPosition) return;
    m_speedPosition = position;
    const int first = m_layout.State().multiChannel ? 0 : kSingleWindow;
    const int last = m_layout.State().multiChannel ? kMultiWindows : kAllWindows;
    for (int w = first; w < last; ++w) {
        if (m_sites.IsOpen(w)) m_sites.SetSpeed(w, 6 - position);
    }
    ApplySound();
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
    m_sites.SeekTo(m_layout.State().multiChannel, position);
}

void MainView::FollowPlayPosition(int position) {
    if (m_searchSlider->IsDragging()) return;
    m_searchSlider->setValue(position);
    m_searchPositionBeforeMove = m_searchSlider->value();
}

void MainView::SetSearchRange(int maximum) {
    if (m_layout.State().multiChannel || m_searchSlider->maximum() == maximum) return;
    m_searchSlider->setRange(0, std::max(maximum, 0));
}

void MainView::AviConvert() {
    if (m_playState != 0) Pause();
    emit aviConvertRequested(SelectedChannel());
}

void MainView::SelectScreenMode(int mode) {
    m_sites.SetHighlight(m_layout.State().selected, false);
    m_layout.SelectScreenMode(mode);
    m_sites.SetHighlight(m_layout.State().selected, true);
    ApplyWindows();
    ApplyEnableRules();
    ApplySound();
}

void MainView::OnWindowEvent(int code, int index) {
    const bool multi = m_layout.State().multiChannel;
    switch (code) {
        case kWindowPressed:
        case kWindowDragEnter:
            if (multi && index >= 0 && index < kMultiWindows) {
                m_sites.SetHighlight(m_layout.State().selected, false);
                m_layout.SelectWindow(index);
                m_sites.SetHighlight(index,
                                     code == kWindowDragEnter || m_layout.State().screenMode != 1);
            } else if (!multi) {
                m_sites.SetHighlight(kSingleWindow, true);
            }
            ApplyEnableRules();
            ApplySound();
            break;
        case kWindowDoubleClicked:
            m_layout.DoubleClick(multi ? index : kSingleWindow);
            ApplyWindows();
            ApplySound();
            break;
        default:
            break;
    }
}

void MainView::SetControlsShown(bool shown) {
    for (const auto& [id, control] : m_controls) {
        if (id == kIdMultiTree || id == kIdSingleTree) continue;
        control->setVisible(shown);
    }
    const bool multi = m_layout.State().multiChannel;
    m_multiTree->setVisible(shown && multi);
    m_singleTree->setVisible(shown && !multi);
}

void MainView::SetFullScreenLayout(bool fullScreen) {
    if (fullScreen == m_layout.State().fullScreen) return;
    if (!fullScreen) {
        LeaveFullScreen();
        return;
    }
    std::vector<QRect> monitors;
    for (const QScreen* screen : QGuiApplication::screens()) monitors.push_back(screen->geometry());
    const QScreen* primary = QGuiApplication::primaryScreen();
    const QRect monitor = FullScreenMonitor(window()->frameGeometry(), monitors,
                                            primary != nullptr ? primary->geometry() : QRect());
    EnterFullScreen(monitor.size());
}

bool MainView::ContextMenuAllowedAt(QPoint global) const {
    const int shown = SelectedChannel();
    if (m_sites.IsOpen(shown) && m_sites.IsZoomed(shown)) return false;
    const std::optional<QRect>& rect = m_layout.Windows()[static_cast<std::size_t>(shown)];
    return rect.has_value() && rect->contains(mapFromGlobal(global));
}

void MainView::CloseAllChannels() {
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
    static_cast<QAbstractButton*>(Control(kIdZoom))->setChecked(m_sites.IsZoomed(shown));
}

void MainView::EnterFullScreen(QSize monitor) {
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

void MainView::ChannelsChanged() {
    m_layout.Resize(size());
    ApplyWindows();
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
        bar.scale = multi ? controls::HourScale(start.time().hour())
                          : controls::FileScale(start.time(), end, QLocale::system());
        break;
    }
    const int shown = SelectedChannel();
    if (m_sites.IsOpen(shown)) bar.minutes = m_sites.MinuteMap(shown);
    controls::DrawTimeBar(painter, bar);
}

void MainView::keyPressEvent(QKeyEvent* event) {
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    int id = 0;
    switch (event->key()) {
        case Qt::Key_Space:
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
            id = m_layout.State().screenMode == 1   ? kIdMode1
                 : m_layout.State().screenMode == 4 ? kIdMode4
                 : m_layout.State().screenMode == 9 ? kIdMode9
                                                    : kIdMode16;
            break;
        case Qt::Key_PageUp:
            if (m_layout.State().multiChannel) {
                m_sites.SetHighlight(m_layout.State().selected, false);
                m_layout.PreviousPage();
                m_sites.SetHighlight(m_layout.State().selected, true);
                ApplyWindows();
                ApplyEnableRules();
                ApplySound();
            }
            event->accept();
            return;
        case Qt::Key_F5:
            id = kIdRefresh;
            break;
        case Qt::Key_O:
            if (!(event->modifiers() & Qt::ControlModifier)) {
                QWidget::keyPressEvent(event);
                return;
            }
            id = kIdConnect;
            break;
        case Qt::Key_Plus:
        case Qt::Key_Minus:
            // Faster is a higher position (6 = "8x").
            if (m_speedSlider->isEnabled()) {
                const int step = event->key() == Qt::Key_Plus ? 1 : -1;
                m_speedSlider->setValue(m_speedSlider->value() + step);
                SpeedReleased(m_speedSlider->value());
            }
            event->accept();
            return;
        default:
            QWidget::keyPressEvent(event);
            return;
    }
    Trigger(id);
    event->accept();
}

}  // namespace tarnwell::app
