#pragma once
// Text that Qt would draw again and again over changing pixels, replayed from tables instead.
//
// Qt blends an opaque pen onto an opaque RGBX8888 picture one glyph at a time, and each channel's
// result depends only on the pen's channel, the glyph's coverage at that pixel and the channel's
// value before. GlyphReplay measures that blend from Qt itself (each coverage the glyphs use, in
// each pen colour, over all 256 values), records which glyph coverages reach which pixel in which
// order, and replays each pixel's blends from the tables, starting at the last glyph that covers it
// fully. That gives every pixel exactly the value Qt's drawing gives, at a fraction of the cost.
//
// Whatever does not fit the model (a measurement that contradicts itself, a pen whose channels
// blend differently) makes Prepare return false; callers then draw with Qt as before.
//
// Threads: one thread at a time, once a QGuiApplication exists. Ownership: owns its tables.

#include <QGlyphRun>
#include <QPoint>
#include <QPointF>
#include <QRawFont>
#include <QRgb>
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace tarnwell::avi {

// One drawGlyphRun call: the run's glyphs at `origin` in an opaque `colour`.
struct GlyphDraw {
    QGlyphRun run;
    QPointF origin;
    QRgb colour = 0xFFFFFFFF;
};

class GlyphReplay {
  public:
    GlyphReplay();
    ~GlyphReplay();
    GlyphReplay(const GlyphReplay&) = delete;
    GlyphReplay& operator=(const GlyphReplay&) = delete;

    // Learns what `draws`, in order, do to an opaque RGBX8888 picture of width x height. False
    // when they cannot be replayed exactly (Apply then does nothing).
    bool Prepare(const std::vector<GlyphDraw>& draws, int width, int height);
    // The prepared drawing applied to rows [firstRow, endRow) of the picture, R, G, B, X pixels,
    // `stride` bytes a row, the first at `rows`.
    void Apply(std::uint8_t* rows, int stride, int firstRow, int endRow) const;

  private:
    struct Blend;      // Qt's measured blend, kept from one Prepare to the next
    struct Coverage {  // one glyph's non-zero coverage at one pixel
        int x, y;
        std::uint8_t alpha;
    };
    struct Target {  // a pixel: its value to start from (-1: its own) and its blends
        int x, y;
        std::array<std::int16_t, 3> start;
        std::uint32_t firstStep, steps;
    };
    struct Measured {  // a glyph's coverage, measured with its origin at pixel `at`
        QPoint at;
        std::vector<Coverage> coverage;
    };

    std::vector<Coverage> Measure(const QGlyphRun& glyph, QPointF origin);
    bool Learn(const QGlyphRun& glyph, QPointF origin, const std::vector<Coverage>& coverage,
               QRgb colour);

    // Glyphs measured so far, by font (its index in m_fonts), glyph and place within a pixel:
    // the clock's digits come back with every new second.
    std::vector<QRawFont> m_fonts;
    std::unordered_map<std::string, Measured> m_measured;
    std::unique_ptr<Blend> m_blend;
    std::vector<Target> m_targets;
    // Per blend, its pen's table row (the same for R, G and B).
    std::vector<const std::uint8_t*> m_steps;
    int m_width = 0, m_height = 0;
};

}  // namespace tarnwell::avi
