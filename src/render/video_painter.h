#pragma once
// VideoPainter: a window's pictures and its software drawing path. It keeps two picture buffers:
// the decode thread fills the back one (a tight copy of the decoder's planes, deinterlaced when
// asked, and the cell-sized 32-bit image converted from it) and swaps it with the front one
// under the picture lock; the GUI thread draws the front one, converting again only when the
// cell, the zoom or the ratio changed since (or when the window was hidden, which skips the
// conversion but not the copy).
//
// Threads: Accept on the decode thread; the rest on the GUI thread (GrabFront and Front* also
// from tests on any thread). The picture lock guards the front buffer and the draw target; the
// back buffer belongs to the decode thread. Ownership: the painter owns both buffers.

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

// A decoded picture kept by the window: tight planes (chroma width (w + 1) / 2).
struct KeptPicture {
    std::vector<std::uint8_t> planes[3];
    int width = 0;
    int height = 0;
    std::uint32_t time_ms = 0;
    bool deinterlaced = false;
    std::uint64_t sequence = 0;  // 0: no picture

    I420View View() const;
};

class VideoPainter {
  public:
    explicit VideoPainter(WindowMetrics& metrics);

    // Decode thread: keeps `picture` as the next front picture; converts it for the cell when
    // `convert` (the window is shown on the software path).
    void Accept(const DeliveredPicture& picture, bool convert);

    // GUI thread.
    void SetTarget(const DrawTarget& target);
    DrawTarget Target() const;
    // Draws the bars and the picture into the cell; false when there is no picture. Sets
    // *newPicture when this picture had not been painted before and *time_ms to its time.
    bool Paint(QPainter& painter, bool* newPicture, std::uint32_t* time_ms);
    // The image the cell shows (converted now if it is stale); null without a picture.
    QImage Grab();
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
    // Converts `buffer`'s picture for `target` into its image.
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
