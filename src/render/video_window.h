#pragma once
// VideoWindow: one channel's cell (16 multi-channel windows, channel 16 the single-channel
// window). It runs the channel's decode thread (VideoDecodeWorker), shows the due picture with
// its captions through the software path (VideoPainter, the default) or the OpenGL path
// (GlVideoRenderer), holds the digital zoom, and reports clicks and drops to the main view as
// signals.
//
// Pictures: the decode thread converts each due picture to the cell's size straight from the
// decoder's planes into the window's back buffer (software path, while the window is shown; a
// hidden cell or the OpenGL path copies the planes instead), swaps the back and front buffers
// under the window's picture lock and asks for a repaint through one queued call; while a
// repaint is pending, later pictures are coalesced into it. paintEvent draws the front buffer.
// The window's texts are guarded by its text lock.
//
// Threads: a QWidget of the GUI thread. ChannelDisplay's decode control runs on the GUI thread;
// its text setters may be called from any thread. Ownership: the window owns its decode thread,
// buffers and renderer child; the site owns the window (through the widget tree), the timing and
// the feed (see playback/channel_display.h).

#include <QImage>
#include <QMutex>
#include <QWidget>
#include <atomic>
#include <deque>
#include <memory>
#include <utility>

#include "playback/channel_display.h"
#include "render/captions.h"
#include "render/tree_item_drop.h"
#include "render/window_metrics.h"
#include "render/zoom_state.h"

namespace tarnwell::app {
struct ViewerResources;
class Prompter;
}  // namespace tarnwell::app

namespace tarnwell::render {

class VideoDecodeWorker;
class VideoPainter;
class GlVideoRenderer;
struct DeliveredPicture;
struct FrontPicture;
struct KeptPicture;

class VideoWindow : public QWidget, public playback::ChannelDisplay {
    Q_OBJECT

  public:
    static constexpr int kSingleChannel = 16;
    static constexpr int kMaxPosLines = 11;

    // `resources` (the logo and the caption font) may be null: then the window draws without
    // them. It must outlive the window.
    VideoWindow(int channel, const app::ViewerResources* resources, QWidget* parent = nullptr);
    ~VideoWindow() override;

    int Channel() const { return m_channel; }

    // ChannelDisplay.
    void SetTiming(const playback::ChannelTiming* timing) override;
    bool StartDecode(const playback::DecodeStart& start) override;
    void StopDecode(bool keepPicture) override;
    bool IsDecoding() const override;
    void HoldPicture() override;
    void ReleasePicture() override;
    void StepPicture() override;
    bool IsHolding() const override;
    void SetPlayCommand(int command) override;
    void RequestDecoderReset() override;
    void DrawNextAtOnce() override;
    void ShowFrom(std::uint32_t time_ms) override;
    std::int64_t ShownPicture_ms() const override;
    void SetTitle(const QString& title) override;
    void SetStatusText(const QString& text) override;
    void SetNoticeText(const QString& text, bool repaint) override;
    QString NoticeText() const override;
    void SetTimeText(const QString& text, std::uint32_t pictureTime_ms) override;
    void SetCameraName(const QString& name) override;
    void ClearChannelLabel() override;
    void SetResolutionText(const QString& text) override;
    void AddPosLine(const QString& text, bool clearFirst) override;
    void ClearPosLines() override;
    void SetPosDisplayOff(bool off) override;
    void Repaint() override;

    // View settings (GUI thread).
    void SetSelected(bool selected);
    bool IsSelected() const { return m_selected; }
    void SetOneClickMode(bool on) { m_oneClickMode = on; }
    void SetDigitalZoom(bool on);
    bool DigitalZoom() const { return m_digitalZoom; }
    void SetOriginalRatio(bool on);
    // 0 off, 1 double the even field, 2 the odd field ("DeInterlacing").
    void SetDeinterlaceMode(int mode);
    void SetCaptionFlags(const CaptionFlags& flags);
    CaptionFlags Captions() const;
    // Where the window's one message box goes ("Video Stream has some problem..."); without
    // one only streamProblem is emitted. Must outlive the window.
    void SetPrompter(app::Prompter* prompter) { m_prompter = prompter; }
    // The view's channel mode, carried in the drop record.
    void SetChannelMode(int mode) { m_channelMode = mode; }

    // Drawing path: the OpenGL renderer when asked and usable, else software. The first window
    // whose OpenGL set-up fails sends itself and every later window to software.
    void SetUseOpenGl(bool use);
    bool UsesOpenGl() const { return m_gl != nullptr; }

    // What the window shows and counts (GUI thread unless said otherwise).
    const ZoomState& Zoom() const { return m_zoom; }
    QString ChannelLabel() const;
    QString StatusText() const;
    QString TimeText() const;
    QStringList PosLines() const;
    std::uint32_t PictureTime_ms() const { return m_pictureTime_ms.load(); }
    // File position of the picture on screen (0 without one).
    std::uint32_t ShownPictureTime_ms() const;
    bool HasPicture() const;
    QSize PictureSize() const;
    bool PictureDeinterlaced() const;
    // The picture as the cell shows it, without captions: the cell-sized image (software path)
    // or the planes converted at the shown size (either path). Null when there is no picture.
    QImage GrabPicture() const;
    // A copy of the picture shown, at the picture's own size (tight I420 planes, see
    // video_painter.h), taken under the picture lock, which is let go at once; sequence 0 when
    // there is none. For snapshots and prints, which then work on the copy. The selected window,
    // the single-channel window and a held or stopped picture always have their planes; another
    // playing cell may have let them go (then `own` is false and the planes are empty). Any
    // thread.
    void CopyPicture(KeptPicture& out) const;
    QString Title() const;
    // The whole window as drawn, captions included, through whichever path draws it.
    QImage GrabRendered();
    // Any thread.
    WindowMetricsSnapshot Metrics() const { return m_metrics.Snapshot(); }
    bool NoRecordedData() const;
    // The decode thread's 15 ms waits on the picture not yet due (the debug panel's column).
    int WaitCount() const;

    static const QString& NoRecordedDataText();

  signals:
    // The window asks to become the selected channel.
    void selectRequested(int channel);
    // Toggle the single-cell layout for this channel.
    void toggleSingleLayout(int channel);
    // A drag from a backup tree entered the window.
    void dragEntered(int channel);
    // A backup file dropped on the window.
    void fileDropped(int channel, const QString& path);
    // A backup-tree item dropped on the window.
    void treeItemDropped(int channel, const tarnwell::render::DropRecord& record);
    // The MPEG-4 decoder could not start (once per StartDecode).
    void streamProblem(int channel);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    friend class GlVideoRenderer;

    // What the decode thread asks of the GUI thread, queued by name: the call and its event are
    // made inside Qt, so no object built on one thread is read on the other.
    Q_INVOKABLE void OnRepaintPosted();
    Q_INVOKABLE void OnStreamProblemPosted();

    void OnPicture(const DeliveredPicture& picture);
    void OnNoRecordedData(bool on);
    void RequestRepaint();
    void UpdateDrawTarget();
    void SyncZoomPicture();
    // The picture point under widget point `p` (for zoom).
    QPoint PicturePoint(const QPointF& p) const;
    CaptionTexts TakeTexts() const;
    void PaintCell(QPainter& painter);
    void FallBackToSoftware();

    const int m_channel;
    const app::ViewerResources* m_resources;
    app::Prompter* m_prompter = nullptr;
    const playback::ChannelTiming* m_timing = nullptr;
    std::unique_ptr<VideoDecodeWorker> m_worker;
    std::unique_ptr<VideoPainter> m_painter;
    GlVideoRenderer* m_gl = nullptr;    // GUI thread
    std::atomic<bool> m_usesGl{false};  // m_gl is set; the decode thread reads it
    WindowMetrics m_metrics;

    mutable QMutex m_textLock;  // guards the texts below
    QString m_label;
    QString m_title;
    QString m_status;
    QString m_notice;
    QString m_time;
    // Time texts of frames taken but not yet shown, oldest first.
    static constexpr std::size_t kPendingTimes = 64;
    std::deque<std::pair<std::uint32_t, QString>> m_pendingTimes;
    QString m_resolution;
    QStringList m_posLines;
    bool m_posOff = false;
    CaptionFlags m_captions;

    std::atomic<std::uint32_t> m_pictureTime_ms{0};
    std::atomic<bool> m_repaintPending{false};
    std::atomic<bool> m_shown{false};
    std::atomic<bool> m_streamProblemTold{false};
    std::atomic<bool> m_selectedForStills{false};  // m_selected, for the decode thread

    ZoomState m_zoom;
    bool m_digitalZoom = false;
    bool m_originalRatio = false;
    bool m_selected = false;
    bool m_oneClickMode = false;
    bool m_dragging = false;
    QPointF m_dragFrom;
    int m_channelMode = 0;
    QImage m_logo;                    // made from the resources' logo when first drawn
    CaptionLayouts m_captionLayouts;  // GUI thread (paintEvent)
};

}  // namespace tarnwell::render
