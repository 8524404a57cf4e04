/*
 * Connects a decode worker, a painter that holds the pictures, and the widget events of one cell.
 * Delivered pictures and changed texts end in RequestRepaint, which folds them into one queued
 * call that leads to PaintCell on the GUI thread. Everything that alters size, ratio or zoom goes
 * through UpdateDrawTarget, so the painter converts for the geometry in use. Texts are shared
 * between threads under m_textLock, single flags as atomics, and zoom and drag state stays with
 * the GUI thread. The worker must be stopped before state it uses is reset or destroyed.
 */
#include "render/video_window.h"

#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QMouseEvent>
#include <QMutexLocker>
#include <QPainter>
#include <QUrl>
#include <QWheelEvent>
#include <chrono>
#include <cstdlib>

#include "base/prompts/prompter.h"
#include "base/viewer_resources.h"
#include "render/gl_video_renderer.h"
#include "render/screen_saver_inhibitor.h"
#include "render/texts.h"
#include "render/video_decode_worker.h"
#include "render/video_painter.h"

namespace tarnwell::render {
namespace {

using Clock = std::chrono::steady_clock;

// Channels count from 0 but are shown from 1: channel 0 gives "[01]" and two spaces. The
// single-channel window has no label.
QString DefaultLabel(int channel) {
    if (channel == VideoWindow::kSingleChannel) return QString();
    return QString::asprintf("[%02d]  ", channel + 1);
}

// Every command other than these two counts as backward when PaintCell measures lateness.
bool IsForward(int command) {
    return command == playback::kPlayForward || command == playback::kPlayFastForward;
}

// The logo as an image: 24-bit bitmaps only (the only kind the resources accept for it), rows
// bottom-up and padded to 4 bytes.
QImage LogoImage(const media::BitmapPicture& logo) {
    // A null image means "no logo" to PaintCell, which then leaves the cell black. Height may be
    // negative here; only zero is refused.
    if (logo.IsEmpty() || logo.BitCount() != 24 || logo.Width() <= 0 || logo.Height() == 0)
        return QImage();
    const int width = logo.Width();
    const int height = std::abs(logo.Height());
    // Rounds the row up to a multiple of 4 bytes: a width of 5 needs 15 bytes, and (15 + 3) / 4 *
    // 4 gives 16.
    const std::size_t row = (static_cast<std::size_t>(width) * 3 + 3) / 4 * 4;
    // The size in the header must be backed by enough pixel bytes, or the loop below would read
    // past the end of the buffer.
    if (logo.PixelBytes() < row * static_cast<std::size_t>(height)) return QImage();
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        // A positive height means the last row is stored first: with height 4, y 0 reads row 3. A
        // negative height means the rows are already top-down and are read in order.
        const int sourceRow = logo.Height() > 0 ? height - 1 - y : y;
        const std::uint8_t* in = logo.Pixels() + row * static_cast<std::size_t>(sourceRow);
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        // The source bytes are in blue, green, red order, hence the reversed indexes.
        for (int x = 0; x < width; ++x) out[x] = qRgb(in[3 * x + 2], in[3 * x + 1], in[3 * x]);
    }
    return image;
}

// Set once the first window's OpenGL set-up failed: every later window draws in software.
std::atomic<bool> g_openGlRefused{false};

}  // namespace

// Translated once, at the first call, and shared afterwards. OnNoRecordedData recognises its own
// notice by comparing with this string, so the setting and the clearing side must both take it
// from here.
const QString& VideoWindow::NoRecordedDataText() {
    static const QString text = QCoreApplication::translate("render", kTextNoRecordedData);
    return text;
}

VideoWindow::VideoWindow(int channel, const app::ViewerResources* resources, QWidget* parent)
    : QWidget(parent),
      m_channel(channel),
      m_resources(resources),
      m_painter(std::make_unique<VideoPainter>(m_metrics)),
      m_label(DefaultLabel(channel)) {
    // A DropRecord travels as a signal argument; Qt needs the type registered to carry it over a
    // queued connection.
    qRegisterMetaType<tarnwell::render::DropRecord>();
    setObjectName(QStringLiteral("Video Window"));
    // Qt no longer erases the background before a paint, so PaintCell has to cover the whole cell
    // itself, with the picture or with black.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(false);
    // Every window takes dropped backup files and tree items.
    setAcceptDrops(true);
    // The hooks capture this and are the worker's way back into the window. They touch only
    // atomics, locked texts, the painter and queued calls, because they serve the decode thread.
    WorkerHooks hooks;
    hooks.deliver = [this](const DeliveredPicture& p) { OnPicture(p); };
    // Stills are taken of the selected window (or the single-channel one) while it plays: its
    // pictures keep their planes; the other cells let them go.
    hooks.releasePlanes = [this](bool keep) {
        m_painter->ReleaseDecoderPlanes(keep || m_channel == kSingleChannel ||
                                        m_selectedForStills.load());
    };
    hooks.noRecordedData = [this](bool on) { OnNoRecordedData(on); };
    hooks.streamProblem = [this] {
        // The exchange lets only the first report since StartDecode through; later ones find the
        // flag already set and are dropped.
        if (m_streamProblemTold.exchange(true)) return;
        QMetaObject::invokeMethod(this, "OnStreamProblemPosted", Qt::QueuedConnection);
    };
    m_worker = std::make_unique<VideoDecodeWorker>(std::move(hooks));
}

VideoWindow::~VideoWindow() {
    // The thread hands pictures to this object: it ends before anything else goes.
    const bool wasDecoding = IsDecoding();
    m_worker->Stop();
    if (wasDecoding) ScreenSaverInhibitor::Instance().Release();
}

// The pointer is kept, not owned, and is read later while painting and in OnNoRecordedData, so it
// must stay valid as long as it is set. Null is allowed: lateness is then not measured and the
// file-edge check is skipped.
void VideoWindow::SetTiming(const playback::ChannelTiming* timing) {
    m_timing = timing;
}

// Restarts cleanly from any state: the old thread is stopped first, then the per-run state
// (problem flag, zoom, waiting time texts) is reset, and only then does the new thread start. The
// notice is left as it is.
bool VideoWindow::StartDecode(const playback::DecodeStart& start) {
    const bool wasDecoding = IsDecoding();
    m_worker->Stop();
    m_streamProblemTold.store(false);
    m_zoom.Reset();
    UpdateDrawTarget();
    {
        QMutexLocker lock(&m_textLock);
        // Shown until the first picture with a waiting time text arrives through OnPicture.
        m_time = QStringLiteral("00 : 00 : 00");
        m_pendingTimes.clear();
    }
    // The worker gets the current command before it starts, so its first pictures already follow
    // the right direction.
    if (m_timing != nullptr) m_worker->SetCommand(m_timing->command.load());
    // Without waitForDecoder a wait of zero milliseconds is passed in place of the worker's
    // default.
    const bool decodes = start.waitForDecoder
                             ? m_worker->Start(start, m_timing)
                             : m_worker->Start(start, m_timing, std::chrono::milliseconds(0));
    // Keeps one screen saver hold per decoding window. Idle to decoding acquires, decoding to a
    // failed start releases, and a restart that succeeds changes nothing because the earlier hold
    // carries over.
    if (decodes && !wasDecoding) ScreenSaverInhibitor::Instance().Acquire();
    if (!decodes && wasDecoding) ScreenSaverInhibitor::Instance().Release();
    update();
    return decodes;
}

// Unlike a restart, this also clears the notice and the time text. With keepPicture the last
// picture stays on screen, drawn without zoom.
void VideoWindow::StopDecode(bool keepPicture) {
    const bool wasDecoding = IsDecoding();
    m_worker->Stop();
    if (wasDecoding) ScreenSaverInhibitor::Instance().Release();
    m_zoom.Reset();
    {
        QMutexLocker lock(&m_textLock);
        m_notice.clear();
        m_time.clear();
        m_pendingTimes.clear();
    }
    // Cleared before UpdateDrawTarget, which takes the picture size from the painter and hands it
    // to the zoom.
    if (!keepPicture) m_painter->Clear();
    UpdateDrawTarget();
    update();
}

bool VideoWindow::IsDecoding() const {
    return m_worker->State() != DecodeState::kIdle;
}

void VideoWindow::HoldPicture() {
    m_worker->Hold();
}

void VideoWindow::ReleasePicture() {
    m_worker->Release();
}

void VideoWindow::StepPicture() {
    m_worker->Step();
}

bool VideoWindow::IsHolding() const {
    return m_worker->State() == DecodeState::kHolding;
}

void VideoWindow::SetPlayCommand(int command) {
    m_worker->SetCommand(command);
}

void VideoWindow::RequestDecoderReset() {
    m_worker->RequestReset();
}

void VideoWindow::DrawNextAtOnce() {
    m_worker->DrawNextAtOnce();
}

void VideoWindow::ShowFrom(std::uint32_t time_ms) {
    m_worker->ShowFrom(time_ms);
}

// Gives -1 when there is no picture, so a picture at position 0 can be told from none;
// ShownPictureTime_ms gives 0 in both cases.
std::int64_t VideoWindow::ShownPicture_ms() const {
    return m_painter->HasPicture() ? static_cast<std::int64_t>(m_painter->PictureTime_ms()) : -1;
}

void VideoWindow::SetTitle(const QString& title) {
    {
        QMutexLocker lock(&m_textLock);
        m_title = title;
    }
    RequestRepaint();
}

void VideoWindow::SetStatusText(const QString& text) {
    {
        QMutexLocker lock(&m_textLock);
        m_status = text;
    }
    RequestRepaint();
}

// With repaint false the text is only stored and appears at the next paint. An unchanged text asks
// for no repaint.
void VideoWindow::SetNoticeText(const QString& text, bool repaint) {
    bool changed = false;
    {
        QMutexLocker lock(&m_textLock);
        changed = m_notice != text;
        m_notice = text;
    }
    if (repaint && changed) RequestRepaint();
}

QString VideoWindow::NoticeText() const {
    QMutexLocker lock(&m_textLock);
    return m_notice;
}

// While decoding, the text is queued under its picture's time and OnPicture moves it into m_time.
// An empty text, or any text while idle, takes effect at once and drops those still waiting. No
// repaint is requested here.
void VideoWindow::SetTimeText(const QString& text, std::uint32_t pictureTime_ms) {
    {
        QMutexLocker lock(&m_textLock);
        if (text.isEmpty() || !IsDecoding()) {
            m_time = text;
            m_pendingTimes.clear();
        } else {
            // The decode thread takes frames ahead of the picture shown: the text waits for its
            // picture (OnPicture), so the caption is the shown picture's own second.
            if (m_pendingTimes.size() >= kPendingTimes) m_pendingTimes.pop_front();
            m_pendingTimes.push_back({pictureTime_ms, text});
        }
    }
    // This is the time passed with the latest text, which can be ahead of the picture on screen;
    // ShownPictureTime_ms reports the latter.
    m_pictureTime_ms.store(pictureTime_ms);
}

void VideoWindow::SetCameraName(const QString& name) {
    {
        QMutexLocker lock(&m_textLock);
        m_label = m_channel == kSingleChannel ? QString()
                                              : QString::asprintf("[%02d] ", m_channel + 1) + name;
    }
    RequestRepaint();
}

void VideoWindow::ClearChannelLabel() {
    {
        QMutexLocker lock(&m_textLock);
        m_label = DefaultLabel(m_channel);
    }
    RequestRepaint();
}

void VideoWindow::SetResolutionText(const QString& text) {
    {
        QMutexLocker lock(&m_textLock);
        m_resolution = text;
    }
    RequestRepaint();
}

void VideoWindow::AddPosLine(const QString& text, bool clearFirst) {
    {
        QMutexLocker lock(&m_textLock);
        if (clearFirst) m_posLines.clear();
        // Keeps the newest lines: with 11 stored, a twelfth removes the first.
        if (m_posLines.size() >= kMaxPosLines) m_posLines.removeFirst();
        m_posLines.append(text);
    }
    RequestRepaint();
}

void VideoWindow::ClearPosLines() {
    {
        QMutexLocker lock(&m_textLock);
        m_posLines.clear();
    }
    RequestRepaint();
}

void VideoWindow::SetPosDisplayOff(bool off) {
    {
        QMutexLocker lock(&m_textLock);
        m_posOff = off;
    }
    RequestRepaint();
}

void VideoWindow::Repaint() {
    RequestRepaint();
}

QString VideoWindow::ChannelLabel() const {
    QMutexLocker lock(&m_textLock);
    return m_label;
}

QString VideoWindow::StatusText() const {
    QMutexLocker lock(&m_textLock);
    return m_status;
}

std::uint32_t VideoWindow::ShownPictureTime_ms() const {
    return m_painter->HasPicture() ? m_painter->PictureTime_ms() : 0;
}

QString VideoWindow::TimeText() const {
    QMutexLocker lock(&m_textLock);
    return m_time;
}

QStringList VideoWindow::PosLines() const {
    QMutexLocker lock(&m_textLock);
    return m_posLines;
}

bool VideoWindow::HasPicture() const {
    return m_painter->HasPicture();
}

QSize VideoWindow::PictureSize() const {
    return m_painter->PictureSize();
}

bool VideoWindow::PictureDeinterlaced() const {
    return m_painter->Deinterlaced();
}

bool VideoWindow::NoRecordedData() const {
    return m_worker->NoRecordedData();
}

int VideoWindow::WaitCount() const {
    return m_worker->WaitCount();
}

QImage VideoWindow::GrabPicture() const {
    return m_painter->Grab();
}

void VideoWindow::CopyPicture(KeptPicture& out) const {
    m_painter->CopyFront(out);
}

QString VideoWindow::Title() const {
    QMutexLocker lock(&m_textLock);
    return m_title;
}

// Under OpenGL the window's own paintEvent draws nothing, so grab() would miss the picture; the
// renderer's framebuffer is read instead.
QImage VideoWindow::GrabRendered() {
    if (m_gl != nullptr) return m_gl->grabFramebuffer();
    return grab().toImage();
}

void VideoWindow::SetSelected(bool selected) {
    if (m_selected == selected) return;
    m_selected = selected;
    // m_selected belongs to the GUI thread; this atomic copy is what the releasePlanes hook reads
    // when deciding whether a picture keeps its planes.
    m_selectedForStills.store(selected);
    update();
}

// Switching on only permits zooming; the wheel then does it. Switching off also drops a zoom in
// effect, as nothing could undo it afterwards.
void VideoWindow::SetDigitalZoom(bool on) {
    m_digitalZoom = on;
    if (!on && m_zoom.Zoomed()) {
        m_zoom.Reset();
        UpdateDrawTarget();
        update();
    }
}

void VideoWindow::SetOriginalRatio(bool on) {
    m_originalRatio = on;
    UpdateDrawTarget();
    update();
}

void VideoWindow::SetDeinterlaceMode(int mode) {
    m_worker->SetDeinterlaceMode(mode);
}

void VideoWindow::SetCaptionFlags(const CaptionFlags& flags) {
    {
        QMutexLocker lock(&m_textLock);
        m_captions = flags;
    }
    RequestRepaint();
}

CaptionFlags VideoWindow::Captions() const {
    QMutexLocker lock(&m_textLock);
    return m_captions;
}

// Can be called repeatedly: an existing renderer is kept, and a refusal for whatever reason ends
// on the software path.
void VideoWindow::SetUseOpenGl(bool use) {
    if (!use || g_openGlRefused.load() || !GlVideoRenderer::Usable()) {
        FallBackToSoftware();
        return;
    }
    if (m_gl != nullptr) return;
    m_gl = new GlVideoRenderer(this, m_painter.get());
    // From here on OnPicture tells the painter not to convert, since the renderer does that.
    m_usesGl = true;
    m_gl->setGeometry(rect());
    m_gl->show();
    // A window that cannot set up OpenGL says so once it is shown; until then it draws nothing
    // itself, the renderer does.
    connect(m_gl, &GlVideoRenderer::failed, this, [this] {
        g_openGlRefused.store(true);
        FallBackToSoftware();
    });
}

void VideoWindow::FallBackToSoftware() {
    if (m_gl == nullptr) return;
    m_gl->hide();
    // Deferred because this can run inside the renderer's own failed signal, where deleting the
    // sender at once would pull it away mid-call. The pointer is cleared right away so that no
    // other method uses it meanwhile.
    m_gl->deleteLater();
    m_gl = nullptr;
    m_usesGl = false;
    UpdateDrawTarget();
    update();
}

// Runs through the worker's deliver hook. The caption time is settled before the repaint is
// requested, so the picture and its second appear together.
void VideoWindow::OnPicture(const DeliveredPicture& picture) {
    m_metrics.AddDelivered();
    {
        QMutexLocker lock(&m_textLock);
        for (auto it = m_pendingTimes.begin(); it != m_pendingTimes.end(); ++it) {
            // Only an exact time match counts, and entries passed over stay queued for pictures
            // still to come. If two share a time, the older one is used first.
            if (it->first != picture.time_ms) continue;
            // Pictures leave in display order, not always in the order they were taken.
            m_time = it->second;
            m_pendingTimes.erase(it);
            break;
        }
    }
    // The OpenGL path converts in its shader; hidden cells keep pacing but convert nothing.
    m_painter->Accept(picture, m_shown.load() && !m_usesGl.load());
    RequestRepaint();
}

// Sets the notice only away from the file edges, and clears it only if it is still this method's
// own text, so a notice set by others survives.
void VideoWindow::OnNoRecordedData(bool on) {
    {
        QMutexLocker lock(&m_textLock);
        if (on) {
            const bool atEdge =
                m_timing != nullptr && (m_timing->endOfFile.load() || m_timing->firstOfFile.load());
            if (!atEdge) m_notice = NoRecordedDataText();
        } else if (m_notice == NoRecordedDataText()) {
            // "End of File" and "First of File" stay: the site put them there.
            m_notice.clear();
        }
    }
    RequestRepaint();
}

// Callable from any thread. The first request posts one event; until that runs, others are only
// counted. Three pictures arriving in that time give one post and two coalesced.
void VideoWindow::RequestRepaint() {
    if (m_repaintPending.exchange(true)) {
        m_metrics.AddCoalesced();
        return;
    }
    QMetaObject::invokeMethod(this, "OnRepaintPosted", Qt::QueuedConnection);
}

void VideoWindow::OnRepaintPosted() {
    // Cleared before the updates, so a picture arriving from now on posts a new request. Clearing
    // it afterwards could swallow that request and leave the picture undrawn.
    m_repaintPending.store(false);
    if (m_gl != nullptr) m_gl->update();
    update();
}

void VideoWindow::OnStreamProblemPosted() {
    emit streamProblem(m_channel);
    if (m_prompter != nullptr) {
        app::MessagePrompt prompt;
        prompt.icon = app::PromptIcon::kWarning;
        prompt.title = QStringLiteral("Tarnwell");
        prompt.text = QCoreApplication::translate("render", kTextStreamNotDecoded);
        m_prompter->Message(this, prompt);
    }
}

// Rebuilds the target from the current size, ratio and zoom. Call it after every change to one of
// these, or the painter goes on working for the old geometry.
void VideoWindow::UpdateDrawTarget() {
    DrawTarget target;
    target.cell = size();
    target.originalRatio = m_originalRatio;
    const QSize picture = m_painter->PictureSize();
    // Must come before Zoomed() is asked: a changed picture size resets the zoom, and the old
    // rectangle would not fit the new picture.
    m_zoom.SetPictureSize(picture.width(), picture.height());
    if (m_zoom.Zoomed()) {
        target.zoom = m_zoom.Rect();
        target.zoomPicture = picture;
    }
    m_painter->SetTarget(target);
    if (m_gl != nullptr) m_gl->update();
}

// Copies all texts under one lock, so that they belong to the same moment and the slow drawing
// happens without holding up the decode thread.
CaptionTexts VideoWindow::TakeTexts() const {
    CaptionTexts texts;
    QMutexLocker lock(&m_textLock);
    texts.label = m_label;
    texts.title = m_title;
    texts.status = m_status;
    texts.notice = m_notice;
    texts.time = m_time;
    texts.resolution = m_resolution;
    texts.posLines = m_posLines;
    texts.posOff = m_posOff;
    return texts;
}

// Draws picture or logo, then captions, then the frame, so that later parts lie on top. When a
// renderer child exists, the picture and logo step is skipped and newPicture stays false, so
// nothing is counted here.
void VideoWindow::PaintCell(QPainter& painter) {
    // A picture of another size than the zoom was made for resets the zoom.
    const QSize picture = m_painter->PictureSize();
    const DrawTarget target = m_painter->Target();
    // Three ways the painter's target can be stale: the cell size differs, the zoom was made for
    // another picture size, or the zoom is gone while the target still carries its rectangle.
    if (target.cell != size() || (m_zoom.Zoomed() && target.zoomPicture != picture) ||
        (!m_zoom.Zoomed() && !target.zoom.Empty())) {
        UpdateDrawTarget();
    }
    const auto start = Clock::now();
    bool newPicture = false;
    std::uint32_t time_ms = 0;
    if (m_gl == nullptr && !m_painter->Paint(painter, &newPicture, &time_ms)) {
        painter.fillRect(rect(), Qt::black);
        // Converted at the first paint that needs it and kept from then on.
        if (m_logo.isNull() && m_resources != nullptr && m_resources->channelLogo)
            m_logo = LogoImage(*m_resources->channelLogo);
        if (!m_logo.isNull()) {
            const QImage& image = m_logo;
            {
                const QRect box(QPoint(0, 0), image.size().scaled(size(), Qt::KeepAspectRatio));
                painter.drawImage(box.translated(rect().center() - box.center()), image);
            }
        }
    }
    CaptionTexts texts = TakeTexts();
    texts.deinterlaced = m_painter->Deinterlaced() && m_painter->HasPicture();
    texts.zoomed = m_zoom.Zoomed();
    const QFont font = m_resources != nullptr ? m_resources->captionFont : this->font();
    // Captions() takes the text lock itself, which works because TakeTexts has already let it go;
    // QMutex is not recursive by default.
    PaintCaptions(painter, rect(), font, texts, Captions(), &m_captionLayouts);
    // The selection frame.
    painter.setPen(m_selected ? QColor(255, 48, 48) : QColor(64, 64, 64));
    painter.setBrush(Qt::NoBrush);
    // A one-pixel outline reaches one pixel beyond the rectangle's width and height, so the
    // rectangle is shrunk to keep the right and bottom edges visible.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    // Repaints for captions or selection alone are not counted, only the first paint of a picture.
    if (newPicture) {
        const auto paint_us = static_cast<std::uint32_t>(
            std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count());
        bool late = false;
        if (m_timing != nullptr) {
            const std::int64_t clock = m_timing->clock_ms.load();
            const std::int64_t t = time_ms;
            // Positive means behind in either direction. Forward with clock 5000 and picture 4800
            // is 200 ms behind; backward the clock falls, so clock 4800 and picture 5000 is also
            // 200.
            const std::int64_t behind = IsForward(m_worker->Command()) ? clock - t : t - clock;
            late = behind > WindowMetrics::kLateAfter_ms;
        }
        m_metrics.AddPainted(paint_us, late);
    }
}

void VideoWindow::paintEvent(QPaintEvent*) {
    if (m_gl != nullptr) return;  // the renderer child covers the window
    QPainter painter(this);
    PaintCell(painter);
}

void VideoWindow::resizeEvent(QResizeEvent*) {
    // The renderer child is in no layout and has to be resized by hand.
    if (m_gl != nullptr) m_gl->setGeometry(rect());
    UpdateDrawTarget();
}

void VideoWindow::showEvent(QShowEvent*) {
    // Read by OnPicture on the decode thread, which skips conversion while the cell is hidden.
    m_shown.store(true);
}

void VideoWindow::hideEvent(QHideEvent*) {
    m_shown.store(false);
}

void VideoWindow::SyncZoomPicture() {
    // A picture of another size than the zoom was made for resets it.
    const QSize picture = m_painter->PictureSize();
    m_zoom.SetPictureSize(picture.width(), picture.height());
}

// Maps through the picture area inside the cell to the part the zoom shows. With an area 640 wide
// from 0 and a shown part 320 wide from 100, x 160 becomes 160 * 320 / 640 + 100 = 180. Nothing is
// clamped: a point in the border falls outside the shown part. An empty area or part gives (0, 0).
QPoint VideoWindow::PicturePoint(const QPointF& p) const {
    const QSize picture = m_painter->PictureSize();
    const PixelRect area =
        PictureArea(width(), height(), picture.width(), picture.height(), m_originalRatio);
    const PixelRect shown = m_zoom.Rect();
    if (area.Empty() || shown.Empty()) return QPoint();
    const double x = (p.x() - area.left) * shown.width / area.width + shown.left;
    const double y = (p.y() - area.top) * shown.height / area.height + shown.top;
    return QPoint(static_cast<int>(x), static_cast<int>(y));
}

// The first left press on an unselected cell only selects it; a drag needs a further press while
// digital zoom is on and decoding runs. In one-click mode a left press also toggles the layout,
// unless zoomed.
void VideoWindow::mousePressEvent(QMouseEvent* event) {
    const bool zooming = m_digitalZoom && IsDecoding();
    if (event->button() == Qt::LeftButton) {
        if (!m_selected) {
            SetSelected(true);
            emit selectRequested(m_channel);
        } else if (zooming) {
            m_dragging = true;
            m_dragFrom = event->position();
            // Moves and the release keep coming here even when the pointer leaves the cell;
            // mouseReleaseEvent gives the grab back.
            grabMouse();
        }
        if (m_oneClickMode && !m_zoom.Zoomed()) emit toggleSingleLayout(m_channel);
    } else if (event->button() == Qt::RightButton) {
        if (zooming) {
            // Has to precede PicturePoint, which reads the zoom rectangle that a new picture size
            // may reset.
            SyncZoomPicture();
            const QPoint at = PicturePoint(event->position());
            // Steps the same way as turning the wheel backward.
            if (m_zoom.Step(false, at.x(), at.y())) {
                UpdateDrawTarget();
                update();
            }
        } else if (!m_oneClickMode) {
            emit selectRequested(m_channel);
        }
    }
}

void VideoWindow::mouseMoveEvent(QMouseEvent* event) {
    if (!m_dragging || !m_zoom.Zoomed()) return;
    const QSize picture = m_painter->PictureSize();
    const PixelRect area =
        PictureArea(width(), height(), picture.width(), picture.height(), m_originalRatio);
    const PixelRect shown = m_zoom.Rect();
    if (area.Empty()) return;
    const QPointF moved = event->position() - m_dragFrom;
    // Dragging moves the picture with the pointer: the shown part moves the other way.
    const int dx = static_cast<int>(-moved.x() * shown.width / area.width);
    const int dy = static_cast<int>(-moved.y() * shown.height / area.height);
    // Moves too small for a whole picture pixel leave m_dragFrom alone, so they add up. With 160
    // picture pixels shown over 640, three one-pixel moves give 0 and the fourth gives 1.
    if (dx == 0 && dy == 0) return;
    m_dragFrom = event->position();
    m_zoom.Pan(dx, dy);
    UpdateDrawTarget();
    update();
}

void VideoWindow::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && m_dragging) {
        m_dragging = false;
        releaseMouse();
    }
}

void VideoWindow::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    // In one-click mode the press that begins a double click has already toggled the layout;
    // toggling here again would undo it.
    if (!m_zoom.Zoomed() && !m_oneClickMode) emit toggleSingleLayout(m_channel);
}

void VideoWindow::wheelEvent(QWheelEvent* event) {
    if (!m_digitalZoom || !IsDecoding() || !m_painter->HasPicture()) return;
    SyncZoomPicture();
    const int delta = event->angleDelta().y();
    // A purely horizontal scroll has no vertical part and must not count as a step backward, which
    // delta > 0 being false would make it.
    if (delta == 0) return;
    const QPoint at = PicturePoint(event->position());
    if (m_zoom.Step(delta > 0, at.x(), at.y())) {
        UpdateDrawTarget();
        update();
    }
    event->accept();
}

// Tells drags from inside the application by their non-null source. dragEntered is emitted here
// only, not in dragMoveEvent, so it comes once per entry.
void VideoWindow::dragEnterEvent(QDragEnterEvent* event) {
    const DropDecision decision = DecideDrop(*event->mimeData(), event->source() != nullptr);
    if (decision.action == DropAction::kRefuse) {
        event->ignore();
        return;
    }
    if (decision.action == DropAction::kOpenFile) {
        event->acceptProposedAction();
        return;
    }
    emit dragEntered(m_channel);
    // An action chosen here differs from the proposed one, so it is confirmed with accept();
    // acceptProposedAction() would put the proposed action back.
    event->setDropAction((event->modifiers() & Qt::ShiftModifier) ? Qt::MoveAction
                                                                  : Qt::CopyAction);
    event->accept();
}

void VideoWindow::dragMoveEvent(QDragMoveEvent* event) {
    // Decided anew for each event, as no decision is stored between entering, moving and dropping.
    const DropDecision decision = DecideDrop(*event->mimeData(), event->source() != nullptr);
    if (decision.action == DropAction::kRefuse) {
        event->ignore();
        return;
    }
    if (decision.action == DropAction::kOpenFile) {
        event->acceptProposedAction();
        return;
    }
    // Shift moves, anything else copies.
    event->setDropAction((event->modifiers() & Qt::ShiftModifier) ? Qt::MoveAction
                                                                  : Qt::CopyAction);
    event->accept();
}

void VideoWindow::dropEvent(QDropEvent* event) {
    const DropDecision decision = DecideDrop(*event->mimeData(), event->source() != nullptr);
    switch (decision.action) {
        case DropAction::kRefuse:
            event->ignore();
            return;
        // The drop is accepted, but no signal is emitted.
        case DropAction::kAcceptOnly:
            break;
        case DropAction::kOpenItem:
            // The record names the target as channel mode and channel along with the item, so the
            // receiver need not ask the window.
            emit treeItemDropped(m_channel, DropRecord{m_channelMode, m_channel, decision.item});
            break;
        case DropAction::kOpenFile:
            emit fileDropped(m_channel, decision.path);
            break;
    }
    event->acceptProposedAction();
}

}  // namespace tarnwell::render
