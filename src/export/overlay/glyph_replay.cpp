#include "export/overlay/glyph_replay.h"

#include <QImage>
#include <QPainter>
#include <QRawFont>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <unordered_map>

namespace tarnwell::avi {
namespace {

constexpr int kPad = 4;      // around a glyph's outline, for antialiasing that reaches past it
constexpr int kMargin = 16;  // round the coverage mask
constexpr std::size_t kMeasuredGlyphs = 2048;  // glyphs kept measured from one text to the next

// One glyph of a run, alone, so that its coverage can be measured apart from its neighbours'
// (where two glyphs overlap, Qt blends one after the other).
QGlyphRun SingleGlyph(const QGlyphRun& run, int i) {
    QGlyphRun one;
    one.setRawFont(run.rawFont());
    one.setGlyphIndexes({run.glyphIndexes()[i]});
    one.setPositions({run.positions()[i]});
    return one;
}

}  // namespace

// Qt's blend of each pen colour, per channel: value[channel][alpha][before] once `known[alpha]`.
struct GlyphReplay::Blend {
    struct Pen {
        QRgb colour;
        std::array<bool, 256> known{};
        std::array<bool, 256> constant{};  // the result does not depend on the pixel before
        bool sameChannels = true;          // R, G and B blend alike (a grey pen)
        std::vector<std::uint8_t> value = std::vector<std::uint8_t>(3 * 256 * 256);
        std::uint8_t& At(int channel, int alpha, int before) {
            return value[(static_cast<std::size_t>(channel) * 256 + alpha) * 256 + before];
        }
    };
    std::vector<Pen> pens;
    bool broken = false;
    QImage mask;     // ARGB32 premultiplied: a glyph's coverage is its alpha
    QImage surface;  // RGBX8888: where the blend is measured

    int PenIndex(QRgb colour) {
        for (std::size_t i = 0; i < pens.size(); ++i) {
            if (pens[i].colour == colour) return static_cast<int>(i);
        }
        pens.push_back(Pen{colour});
        return static_cast<int>(pens.size()) - 1;
    }
};

GlyphReplay::GlyphReplay() : m_blend(std::make_unique<Blend>()) {}
GlyphReplay::~GlyphReplay() = default;

std::vector<GlyphReplay::Coverage> GlyphReplay::Measure(const QGlyphRun& glyph, QPointF origin) {
    // Drawn with a margin all round, so that no coverage is lost at the picture's edges.
    std::vector<Coverage> out;
    QImage& mask = m_blend->mask;
    const QPointF at = origin + QPointF(kMargin, kMargin);
    const QRectF outline =
        glyph.rawFont().boundingRect(glyph.glyphIndexes()[0]).translated(at + glyph.positions()[0]);
    const int x0 = std::max(0, static_cast<int>(std::floor(outline.left())) - kPad);
    const int y0 = std::max(0, static_cast<int>(std::floor(outline.top())) - kPad);
    const int x1 = std::min(mask.width(), static_cast<int>(std::ceil(outline.right())) + kPad);
    const int y1 = std::min(mask.height(), static_cast<int>(std::ceil(outline.bottom())) + kPad);
    if (x0 >= x1 || y0 >= y1) return out;
    {
        QPainter p(&mask);
        p.setPen(Qt::white);
        p.drawGlyphRun(at, glyph);
    }
    // Read and cleared for the next glyph. Coverage the outline does not account for is not
    // seen here; the caller's check against Qt's own drawing catches it.
    for (int y = y0; y < y1; ++y) {
        auto* row = reinterpret_cast<QRgb*>(mask.scanLine(y));
        for (int x = x0; x < x1; ++x) {
            const int alpha = qAlpha(row[x]);
            if (alpha != 0)
                out.push_back({x - kMargin, y - kMargin, static_cast<std::uint8_t>(alpha)});
            row[x] = 0;
        }
    }
    return out;
}

bool GlyphReplay::Learn(const QGlyphRun& glyph, QPointF origin,
                        const std::vector<Coverage>& coverage, QRgb colour) {
    Blend::Pen& pen = m_blend->pens[static_cast<std::size_t>(m_blend->PenIndex(colour))];
    std::vector<const Coverage*> unknown;
    for (const Coverage& c : coverage) {
        if (!pen.known[c.alpha]) unknown.push_back(&c);
    }
    if (unknown.empty()) return true;
    int x0 = m_width, y0 = m_height, x1 = 0, y1 = 0;
    for (const Coverage* c : unknown) {
        x0 = std::min(x0, c->x);
        y0 = std::min(y0, c->y);
        x1 = std::max(x1, c->x + 1);
        y1 = std::max(y1, c->y + 1);
    }
    QImage& surface = m_blend->surface;
    std::array<int, 3 * 256> got{};
    for (int before = 0; before < 256; ++before) {
        const std::uint32_t grey =
            0xFF000000u | static_cast<std::uint32_t>(before) * 0x010101u;  // R, G, B, X alike
        for (int y = y0; y < y1; ++y) {
            std::fill_n(reinterpret_cast<std::uint32_t*>(surface.scanLine(y)) + x0, x1 - x0, grey);
        }
        {
            QPainter p(&surface);
            p.setPen(QColor::fromRgb(colour));
            p.drawGlyphRun(origin, glyph);
        }
        got.fill(-1);
        for (const Coverage* c : unknown) {
            const std::uint8_t* px = surface.constScanLine(c->y) + 4 * c->x;
            for (int ch = 0; ch < 3; ++ch) {
                int& g = got[static_cast<std::size_t>(3 * c->alpha + ch)];
                // Two pixels of one coverage that blend differently: the model does not hold.
                if (g >= 0 && g != px[ch]) return false;
                g = px[ch];
                pen.At(ch, c->alpha, before) = px[ch];
            }
        }
    }
    for (const Coverage* c : unknown) {
        pen.known[c->alpha] = true;
        bool constant = true;
        for (int ch = 0; ch < 3; ++ch) {
            for (int before = 1; before < 256; ++before)
                constant = constant && pen.At(ch, c->alpha, before) == pen.At(ch, c->alpha, 0);
        }
        pen.constant[c->alpha] = constant;
        for (int before = 0; before < 256; ++before) {
            pen.sameChannels = pen.sameChannels &&
                               pen.At(1, c->alpha, before) == pen.At(0, c->alpha, before) &&
                               pen.At(2, c->alpha, before) == pen.At(0, c->alpha, before);
        }
    }
    return true;
}

bool GlyphReplay::Prepare(const std::vector<GlyphDraw>& draws, int width, int height) {
    m_targets.clear();
    m_steps.clear();
    if (m_blend->broken || width <= 0 || height <= 0) return false;
    const bool resized = width != m_width || height != m_height;
    if (resized) {
        m_width = width;
        m_height = height;
        m_blend->mask =
            QImage(width + 2 * kMargin, height + 2 * kMargin, QImage::Format_ARGB32_Premultiplied);
        m_blend->mask.fill(Qt::transparent);
        m_blend->surface = QImage(width, height, QImage::Format_RGBX8888);
    }
    // Coverage is measured within the picture's bounds, so another size measures afresh; and
    // captions that change with every frame would grow the cache without end.
    if (resized || m_measured.size() > kMeasuredGlyphs) {
        m_fonts.clear();
        m_measured.clear();
    }
    struct Step {
        int pixel;
        std::uint8_t pen, alpha;
    };
    std::vector<Step> steps;
    std::string key;
    for (const GlyphDraw& draw : draws) {
        if (qAlpha(draw.colour) != 255) return false;  // only opaque pens blend this way
        const int pen = m_blend->PenIndex(draw.colour);
        const QRawFont font = draw.run.rawFont();
        const auto known = std::find(m_fonts.begin(), m_fonts.end(), font);
        const int fontIndex = static_cast<int>(known - m_fonts.begin());
        if (known == m_fonts.end()) m_fonts.push_back(font);
        for (int i = 0; i < draw.run.glyphIndexes().size(); ++i) {
            const QGlyphRun glyph = SingleGlyph(draw.run, i);
            // A glyph drawn again a whole number of pixels away covers the same pixels shifted.
            const QPointF whole(std::floor(draw.origin.x()), std::floor(draw.origin.y()));
            const QPointF place = glyph.positions()[0] + draw.origin - whole;
            key.assign(reinterpret_cast<const char*>(&place), sizeof place);
            const quint32 index = glyph.glyphIndexes()[0];
            key.append(reinterpret_cast<const char*>(&index), sizeof index);
            key.append(reinterpret_cast<const char*>(&fontIndex), sizeof fontIndex);
            auto [cached, fresh] = m_measured.try_emplace(key);
            if (fresh) {
                cached->second.at = whole.toPoint();
                cached->second.coverage = Measure(glyph, draw.origin);
            }
            const QPoint shift = whole.toPoint() - cached->second.at;
            std::vector<Coverage> coverage;
            for (Coverage c : cached->second.coverage) {
                c.x += shift.x();
                c.y += shift.y();
                if (c.x >= 0 && c.y >= 0 && c.x < width && c.y < height) coverage.push_back(c);
            }
            if (!Learn(glyph, draw.origin, coverage, draw.colour)) {
                m_blend->broken = true;
                return false;
            }
            for (const Coverage& c : coverage) {
                steps.push_back({c.y * width + c.x, static_cast<std::uint8_t>(pen), c.alpha});
            }
        }
    }
    // Each pixel's blends in drawing order, from the last that covers it fully.
    std::stable_sort(steps.begin(), steps.end(),
                     [](const Step& a, const Step& b) { return a.pixel < b.pixel; });
    for (std::size_t i = 0; i < steps.size();) {
        std::size_t end = i;
        while (end < steps.size() && steps[end].pixel == steps[i].pixel) ++end;
        Target t{steps[i].pixel % width, steps[i].pixel / width, {-1, -1, -1}, 0, 0};
        std::size_t from = i;
        for (std::size_t s = i; s < end; ++s) {
            Blend::Pen& pen = m_blend->pens[steps[s].pen];
            if (!pen.constant[steps[s].alpha]) continue;
            from = s + 1;
            for (int ch = 0; ch < 3; ++ch) t.start[ch] = pen.At(ch, steps[s].alpha, 0);
        }
        for (std::size_t s = from; s < end; ++s) {
            // A pen whose channels blend differently is left to Qt.
            if (!m_blend->pens[steps[s].pen].sameChannels) {
                m_targets.clear();
                m_steps.clear();
                return false;
            }
        }
        t.firstStep = static_cast<std::uint32_t>(m_steps.size());
        t.steps = static_cast<std::uint32_t>(end - from);
        for (std::size_t s = from; s < end; ++s)
            m_steps.push_back(&m_blend->pens[steps[s].pen].At(0, steps[s].alpha, 0));
        m_targets.push_back(t);
        i = end;
    }
    return true;
}

void GlyphReplay::Apply(std::uint8_t* rows, int stride, int firstRow, int endRow) const {
    // Grey pens only (Prepare sees to it): one table row serves all three channels.
    for (const Target& t : m_targets) {
        if (t.y < firstRow || t.y >= endRow) continue;
        std::uint8_t* px = rows + static_cast<std::ptrdiff_t>(t.y - firstRow) * stride + 4 * t.x;
        const std::uint8_t* const* steps = m_steps.data() + t.firstStep;
        unsigned r = t.start[0] >= 0 ? static_cast<unsigned>(t.start[0]) : px[0];
        unsigned g = t.start[1] >= 0 ? static_cast<unsigned>(t.start[1]) : px[1];
        unsigned b = t.start[2] >= 0 ? static_cast<unsigned>(t.start[2]) : px[2];
        for (std::uint32_t k = 0; k < t.steps; ++k) {
            const std::uint8_t* row = steps[k];
            r = row[r];
            g = row[g];
            b = row[b];
        }
        px[0] = static_cast<std::uint8_t>(r);
        px[1] = static_cast<std::uint8_t>(g);
        px[2] = static_cast<std::uint8_t>(b);
    }
}

}  // namespace tarnwell::avi
