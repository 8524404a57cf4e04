/*
 * Turns decoded I420 pictures into a 32-bit image of the cell's size and draws it with QPainter.
 * Accept numbers a picture, converts or copies it in the back buffer, then swaps the buffers under
 * the lock. Paint and Grab compare the sequence and target recorded with the front image against
 * the current ones and convert again on a mismatch. ReleaseDecoderPlanes has to run before the
 * decoder reuses its memory, because the front picture may still point into it.
 */
#include "render/video_painter.h"

#include <QMutexLocker>
#include <QPainter>
#include <chrono>
#include <cstring>
#include <utility>

#include "media/image/picture_ops.h"
#include "render/video_decode_worker.h"

namespace tarnwell::render {
namespace {

using Clock = std::chrono::steady_clock;

// The count is narrowed to 32 bits, which holds about 71 minutes.
std::uint32_t MicrosecondsSince(Clock::time_point start) {
    return static_cast<std::uint32_t>(
        std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count());
}

}  // namespace

// Own planes are stored without row padding, so the pitch is the plane's width: a picture 5 wide
// has pitches 5, 3 and 3. The pointers go stale when the vectors are resized.
I420View KeptPicture::View() const {
    if (!own) return borrowed;
    I420View view;
    const int chromaWidth = (width + 1) / 2;
    for (int p = 0; p < 3; ++p) {
        view.plane[p] = planes[p].data();
        view.pitch[p] = p == 0 ? width : chromaWidth;
    }
    view.width = width;
    view.height = height;
    return view;
}

VideoPainter::VideoPainter(WindowMetrics& metrics) : m_metrics(metrics) {}

void VideoPainter::SetFastPath(bool fast) {
    QMutexLocker lock(&m_lock);
    m_threadConverter.SetFastPath(fast);
    m_guiConverter.SetFastPath(fast);
}

// Leaves kept with tight planes of its own. The caller fills in size, time and sequence, since
// only planes and ownership are set here.
void VideoPainter::CopyPlanes(const I420View& in, KeptPicture& kept) {
    const int chromaWidth = (in.width + 1) / 2;
    const int chromaHeight = (in.height + 1) / 2;
    const std::size_t luma = static_cast<std::size_t>(in.width) * in.height;
    const std::size_t chroma = static_cast<std::size_t>(chromaWidth) * chromaHeight;
    kept.planes[0].resize(luma);
    kept.planes[1].resize(chroma);
    kept.planes[2].resize(chroma);
    // A negative doubledField means the picture is copied as it is; 0 or 1 names the field whose
    // lines are kept.
    if (in.doubledField >= 0) {
        media::ConstYuvPlanes source;
        media::YuvPlanes target;
        for (int p = 0; p < 3; ++p) {
            source.plane[p] = in.plane[p];
            source.pitch[p] = in.pitch[p];
            target.plane[p] = kept.planes[p].data();
            target.pitch[p] = p == 0 ? in.width : chromaWidth;
        }
        // The other field is dropped rather than blended: each kept line is shown twice.
        media::DoubleField(in.width, in.height, source, target, in.doubledField);
    } else {
        media::CopyRows(kept.planes[0].data(), in.width, in.plane[0], in.pitch[0], in.width,
                        in.height);
        for (int p = 1; p < 3; ++p) {
            media::CopyRows(kept.planes[p].data(), chromaWidth, in.plane[p], in.pitch[p],
                            chromaWidth, chromaHeight);
        }
    }
    // The borrowed view is cleared last because in may be a reference to that very view, as in
    // ReleaseDecoderPlanes; clearing it earlier would wipe the source pointers before the copy.
    kept.own = true;
    kept.borrowed = I420View{};
}

void VideoPainter::Accept(const DeliveredPicture& delivered, bool convert) {
    KeptPicture& kept = m_back.picture;
    I420View in = delivered.view;
    // Mode 0 gives -1 (no doubling), mode 2 gives field 1, and any other mode gives field 0.
    in.doubledField = delivered.deinterlace == 0 ? -1 : (delivered.deinterlace == 2 ? 1 : 0);
    kept.width = in.width;
    kept.height = in.height;
    kept.time_ms = delivered.time_ms;
    kept.deinterlaced = delivered.deinterlace != 0;
    kept.sequence = m_nextSequence++;
    if (convert) {
        // Converted from the decoder's planes: no copy while the picture is only passing by.
        kept.own = false;
        kept.borrowed = in;
        DrawTarget target;
        {
            // The target is copied so that the conversion runs without the lock and the GUI thread
            // can go on painting the front picture. If the target changes meanwhile, Paint sees
            // the difference and converts again.
            QMutexLocker lock(&m_lock);
            target = m_target;
        }
        Convert(m_back, target, m_threadConverter, m_metrics);
    } else {
        // The back image is left as it was, with an older sequence number, so the next Paint or
        // Grab converts from the copied planes.
        CopyPlanes(in, kept);
    }

    // Measures just the wait for the GUI thread to let go of the lock, not the conversion above.
    const auto waitStart = Clock::now();
    QMutexLocker lock(&m_lock);
    m_metrics.AddLockWait(MicrosecondsSince(waitStart));
    std::swap(m_front, m_back);
    // The picture swapped out was released before this one was decoded.
    m_back.picture.borrowed = I420View{};
}

// Taking the lock waits for a running Paint, Grab or WithFront to finish reading the planes. A
// picture with its own planes has a null borrowed view and returns early.
void VideoPainter::ReleaseDecoderPlanes(bool keep) {
    QMutexLocker lock(&m_lock);
    KeptPicture& front = m_front.picture;
    if (front.borrowed.plane[0] == nullptr) return;
    if (keep) {
        CopyPlanes(front.borrowed, front);
    } else {
        // The picture keeps its number, size and image, so it can still be painted from that
        // image.
        front.borrowed = I420View{};
    }
}

void VideoPainter::Convert(Buffer& buffer, const DrawTarget& target, CellConverter& converter,
                           WindowMetrics& metrics) {
    const KeptPicture& picture = buffer.picture;
    // An early return leaves the image and its recorded target and sequence untouched, so callers
    // can still tell that the image is stale.
    if (picture.sequence == 0 || !picture.HasPlanes() || target.cell.isEmpty()) return;
    const PixelRect area = PictureArea(target.cell.width(), target.cell.height(), picture.width,
                                       picture.height, target.originalRatio);
    if (area.Empty()) return;
    const bool zoomApplies =
        target.zoomPicture == QSize(picture.width, picture.height) && !target.zoom.Empty();
    const PixelRect source =
        zoomApplies ? target.zoom : PixelRect{0, 0, picture.width, picture.height};
    // The image is allocated again only when its size or format differs, so steady playback in one
    // cell writes into the same memory.
    if (buffer.image.width() != area.width || buffer.image.height() != area.height ||
        buffer.image.format() != QImage::Format_RGB32) {
        buffer.image = QImage(area.width, area.height, QImage::Format_RGB32);
    }
    const auto start = Clock::now();
    converter.Convert(picture.View(), source, buffer.image.bits(), area.width, area.height,
                      static_cast<int>(buffer.image.bytesPerLine()));
    metrics.AddConversion(MicrosecondsSince(start));
    // These two values are the key Paint and Grab check; they are set once the pixels match them.
    buffer.imageTarget = target;
    buffer.imageSequence = picture.sequence;
}

void VideoPainter::SetTarget(const DrawTarget& target) {
    QMutexLocker lock(&m_lock);
    m_target = target;
}

DrawTarget VideoPainter::Target() const {
    QMutexLocker lock(&m_lock);
    return m_target;
}

bool VideoPainter::Paint(QPainter& painter, bool* newPicture, std::uint32_t* time_ms) {
    QMutexLocker lock(&m_lock);
    if (m_front.picture.sequence == 0) return false;
    if (m_front.imageSequence != m_front.picture.sequence || !(m_front.imageTarget == m_target))
        Convert(m_front, m_target, m_guiConverter, m_metrics);
    if (m_front.image.isNull()) return false;
    const PixelRect area =
        PictureArea(m_target.cell.width(), m_target.cell.height(), m_front.picture.width,
                    m_front.picture.height, m_target.originalRatio);
    if (m_target.originalRatio) {
        // The bars: the cell outside the picture.
        const QColor bar(0x0A, 0x0A, 0x0A);
        const QRect cell(QPoint(0, 0), m_target.cell);
        const QRect shown(area.left, area.top, area.width, area.height);
        painter.fillRect(QRect(0, 0, cell.width(), shown.top()), bar);
        // QRect's bottom() is the last row inside. With shown 450 high at top 75 in a cell 600
        // high, bottom() is 524, so this bar starts at 525 and is 75 high.
        painter.fillRect(
            QRect(0, shown.bottom() + 1, cell.width(), cell.height() - shown.bottom() - 1), bar);
        painter.fillRect(QRect(0, shown.top(), shown.left(), shown.height()), bar);
        painter.fillRect(
            QRect(shown.right() + 1, shown.top(), cell.width() - shown.right() - 1, shown.height()),
            bar);
    }
    // An image made for this target already has the area's size and is drawn pixel for pixel.
    if (m_front.imageTarget == m_target) {
        painter.drawImage(QPoint(area.left, area.top), m_front.image);
    } else {
        // The planes are gone (the picture was passing by): its last image, scaled, until the
        // next picture.
        painter.drawImage(QRect(area.left, area.top, area.width, area.height), m_front.image);
    }
    // Compared before m_paintedSequence is updated below; a repaint of the same picture reports
    // false.
    if (newPicture != nullptr) *newPicture = m_paintedSequence != m_front.picture.sequence;
    if (time_ms != nullptr) *time_ms = m_front.picture.time_ms;
    m_paintedSequence = m_front.picture.sequence;
    return true;
}

QImage VideoPainter::Grab() {
    QMutexLocker lock(&m_lock);
    if (m_front.picture.sequence == 0) return QImage();
    if (m_front.imageSequence != m_front.picture.sequence || !(m_front.imageTarget == m_target))
        Convert(m_front, m_target, m_guiConverter, m_metrics);
    // A deep copy, so the caller's image shares no pixels with the one the next conversion may
    // overwrite.
    if (m_front.image.isNull() || m_front.imageTarget == m_target) return m_front.image.copy();
    const PixelRect area =
        PictureArea(m_target.cell.width(), m_target.cell.height(), m_front.picture.width,
                    m_front.picture.height, m_target.originalRatio);
    return m_front.image.scaled(area.width, area.height);
}

// The result never borrows: either the front picture has no borrowed planes, or they are copied
// here. Callers check HasPlanes, since a picture whose planes are gone arrives without any.
void VideoPainter::CopyFront(KeptPicture& out) const {
    QMutexLocker lock(&m_lock);
    const KeptPicture& front = m_front.picture;
    if (front.own || front.borrowed.plane[0] == nullptr) {
        out = front;
        return;
    }
    out.width = front.width;
    out.height = front.height;
    out.time_ms = front.time_ms;
    out.deinterlaced = front.deinterlaced;
    out.sequence = front.sequence;
    CopyPlanes(front.borrowed, out);
}

// The lock is not recursive, so use must not call painter methods that take it, and must not keep
// the reference after it returns.
void VideoPainter::WithFront(const std::function<void(const KeptPicture&)>& use) const {
    QMutexLocker lock(&m_lock);
    use(m_front.picture);
}

// Only the front buffer is emptied, as the back one belongs to the decode thread. m_nextSequence
// runs on, so a later picture can't be mistaken for one painted before.
void VideoPainter::Clear() {
    QMutexLocker lock(&m_lock);
    m_front = Buffer{};
    m_paintedSequence = 0;
}

bool VideoPainter::HasPicture() const {
    QMutexLocker lock(&m_lock);
    return m_front.picture.sequence != 0;
}

QSize VideoPainter::PictureSize() const {
    QMutexLocker lock(&m_lock);
    return QSize(m_front.picture.width, m_front.picture.height);
}

bool VideoPainter::Deinterlaced() const {
    QMutexLocker lock(&m_lock);
    return m_front.picture.deinterlaced;
}

std::uint32_t VideoPainter::PictureTime_ms() const {
    QMutexLocker lock(&m_lock);
    return m_front.picture.time_ms;
}

}  // namespace tarnwell::render
