#pragma once
// VideoPainter: a window's pictures and its software drawing path. It keeps two picture buffers:
// the decode thread fills the back one and swaps it with the front one under the picture lock;
// the GUI thread draws the front one, converting again only when the cell, the zoom or the ratio
// changed since.
//
// A picture shown on the software path is converted to the cell's size straight from the
// decoder's planes, without copying them: the front picture borrows those planes until the
// decode thread is about to decode again (ReleaseDecoderPlanes), and only then is a copy taken,
// when the picture will stay (held, the thread ends, or the window's stills may be taken). A hidden
// cell or the OpenGL path copies the planes (deinterlaced when asked) at once and converts nothing.
// A picture whose planes are gone is redrawn after a cell change by scaling its last image until
// the next picture comes.
//
// Threads: Accept and ReleaseDecoderPlanes on the decode thread; the rest on the GUI thread
// (Grab, CopyFront and WithFront also on any thread). The picture lock guards the front buffer
// and the draw target, and orders the GUI thread's reads of borrowed planes before the decoder
// reuses them; the back buffer belongs to the decode thread. Ownership: the painter owns both
// buffers; borrowed planes belong to the decoder.

#include <QImage>
#include <QMutex>
#include <QSize>
#include <cstdint>
#include <functional>
#include <vector>

#include "render/cell_converter.h"
#include "render/picture_geometry.h"
#include "render/window_metrics.h"

class QPainter;

namespace tarnwell::render {

struct DeliveredPicture;

// Where and how the cell shows its picture.
struct DrawTarget {
    QSize cell;
    bool originalRatio = false;
    // The zoom rectangle and the picture size it was made for; a picture of another size is
    // shown whole.
    PixelRect zoom;
    QSize zoomPicture;

    bool operator==(const DrawTarget&) const = default;
};

// A decoded picture kept by the window: its own tight planes as shown (deinterlaced when asked;
// chroma width (w + 1) / 2), or the decoder's planes borrowed while they last.
struct KeptPicture {
    std::vector<std::uint8_t> planes[3];  // valid when `own`
    bool own = false;
    I420View borrowed;  // the decoder's planes (plane[0] null when none)
    int width = 0;
    int height = 0;
    std::uint32_t time_ms = 0;
    bool deinterlaced = false;
    std::uint64_t sequence = 0;  // 0: no picture

    bool HasPlanes() const { return own || borrowed.plane[0] != nullptr; }
    // The planes to convert from: own or borrowed.
    I420View View() const;
};

class VideoPainter {
  public:
    explicit VideoPainter(WindowMetrics& metrics);

    // Decode thread: makes `picture` the front picture. With `convert` (the window is shown on
    // the software path) it is converted for the cell from the decoder's planes, which the front
    // picture then borrows; otherwise its planes are copied.
    void Accept(const DeliveredPicture& picture, bool convert);
    // Decode thread, before the decoder may reuse the planes of the last picture handed out (the
    // next decode, a decoder reset, the thread's end): the front picture stops borrowing them,
    // copying them first when `keep` (the picture stays: held, or decoding ends).
    void ReleaseDecoderPlanes(bool keep);

    // GUI thread.
    void SetTarget(const DrawTarget& target);
    DrawTarget Target() const;
    // Draws the bars and the picture into the cell; false when there is no picture. Sets
    // *newPicture when this picture had not been painted before and *time_ms to its time.
    bool Paint(QPainter& painter, bool* newPicture, std::uint32_t* time_ms);
    // The image the cell shows (converted now if it is stale); null without a picture.
    QImage Grab();
    // The front picture with its own planes (copied from the decoder's when it borrows them;
    // none when they are gone), under the picture lock. Any thread.
    void CopyFront(KeptPicture& out) const;
    // Runs `use` with the front picture under the picture lock (the OpenGL path uploads it).
    void WithFront(const std::function<void(const KeptPicture&)>& use) const;
    void Clear();

    bool HasPicture() const;
    QSize PictureSize() const;
    bool Deinterlaced() const;
    std::uint32_t PictureTime_ms() const;

    void SetFastPath(bool fast);

  private:
    struct Buffer {
        KeptPicture picture;
        QImage image;
        DrawTarget imageTarget;
        std::uint64_t imageSequence = 0;
    };
    // Copies `view` into `picture`'s own planes, field-doubled when the view asks.
    static void CopyPlanes(const I420View& view, KeptPicture& picture);
    // Converts `buffer`'s picture for `target` into its image (nothing without planes).
    static void Convert(Buffer& buffer, const DrawTarget& target, CellConverter& converter,
                        WindowMetrics& metrics);

    WindowMetrics& m_metrics;
    mutable QMutex m_lock;  // the picture lock: m_front, m_target, m_paintedSequence
    Buffer m_front;
    DrawTarget m_target;
    std::uint64_t m_paintedSequence = 0;
    std::uint64_t m_nextSequence = 1;  // decode thread
    Buffer m_back;                     // decode thread
    CellConverter m_threadConverter;   // decode thread
    CellConverter m_guiConverter;      // GUI thread, under the picture lock
};

}  // namespace tarnwell::render
