#include "export/overlay/overlay.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QTextLayout>
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <vector>

#include "export/overlay/glyph_replay.h"

namespace tarnwell::overlay {
namespace {

constexpr int kRightEdge = 320;
constexpr int kTextBoxHeight = 240;
constexpr QRgb kShadow = 0x545454;
constexpr QRgb kShadowPen = 0xFF000000u | kShadow;
constexpr QRgb kTextPen = 0xFFFFFFFFu;

// The passes that draw a text with its shadow, in order: the shadow at every offset of one pixel
// round the text and under it, then the text. `pen` is given each colour before its passes.
template <typename Pen, typename Pass>
void ForEachPass(int x, int y, Pen pen, Pass pass) {
    pen(kShadowPen);
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) pass(x + dx, y + dy);
    }
    pen(kTextPen);
    pass(x, y);
}

struct Step {
    int upTo;
    int value;
};

int ByWidth(int width, std::initializer_list<Step> steps, int above) {
    for (const Step& s : steps) {
        if (width <= s.upTo) return s.value;
    }
    return above;
}

// One pass of a text whose box's left edge is at `boxX`: the box ends at the right edge.
void DrawBoxed(QPainter& p, int boxX, int x, int y, const QString& text) {
    const int w = std::max(1, kRightEdge - boxX);
    const int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;
    p.drawText(QRect(x, y, w, kTextBoxHeight), flags, text);
}

void DrawShadowed(QPainter& p, int x, int y, const QString& text) {
    ForEachPass(
        x, y, [&](QRgb colour) { p.setPen(QColor::fromRgb(colour)); },
        [&](int px, int py) { DrawBoxed(p, x, px, py, text); });
}

}  // namespace

std::string ClockText(const exporting::RecordingDateTime& start, std::uint32_t frameTime_ms) {
    std::uint32_t second = start.second + frameTime_ms / 1000;
    std::uint32_t minute = start.minute + second / 60;
    second %= 60;
    std::uint32_t hour = start.hour + minute / 60;
    minute %= 60;
    if (hour > 23) hour = 23;
    char text[48];
    std::snprintf(text, sizeof text, "%04u/%02u/%02u %02u:%02u:%02u", unsigned{start.year},
                  unsigned{start.month}, unsigned{start.day}, hour, minute, second);
    return text;
}

int OverlayFontHeight(int width) {
    if (width < 177) return 13;
    return ByWidth(
        width, {{352, 15}, {720, 17}, {1280, 20}, {1360, 22}, {1920, 25}, {2048, 27}, {2592, 30}},
        13);
}

int ClockOffset(int width) {
    if (width < 353) return 0;
    return ByWidth(width, {{720, 1}, {1360, 2}, {2048, 4}, {2592, 6}}, 0);
}

namespace {

// The top-left region the texts of `frame` can reach on a picture of width x height.
void Region(int width, int height, const exporting::SourceFrame& frame, int& regionW,
            int& regionH) {
    regionW = std::min(width, kRightEdge + 2);
    bool anyCaption = false;
    for (const std::string& line : frame.Texts().captions) anyCaption = anyCaption || !line.empty();
    const bool lower = anyCaption || (frame.showTitle != 0 && frame.titleAtBottom != 0);
    regionH = lower ? height : std::min(height, kTextBoxHeight + 20);
}

// One text to draw with its shadow: its box's top-left corner.
struct TextItem {
    int x = 0;
    int y = 0;
    QString text;
};

// The clock, the title and the captions of a frame, where they go.
std::vector<TextItem> TextItems(int width, int height, const exporting::SourceFrame& frame) {
    std::vector<TextItem> items;
    const int clock = 5 + ClockOffset(width);
    items.push_back(
        {clock, clock, QString::fromStdString(ClockText(frame.recordingStart, frame.time_ms))});

    int captionY = 20;
    const exporting::FrameTexts& texts = frame.Texts();
    if (frame.showTitle != 0 && !texts.title.empty()) {
        const int right =
            ByWidth(width, {{720, 1}, {1280, 2}, {1360, 2}, {1920, 4}, {2048, 4}, {2592, 6}}, 0);
        const int up =
            ByWidth(width, {{720, 1}, {1280, 2}, {1360, 2}, {1920, 6}, {2048, 6}, {2592, 8}}, 0);
        const int y = (frame.titleAtBottom != 0 ? height - 23 : 23) - up;
        items.push_back({5 + right, y, QString::fromLatin1(texts.title.substr(0, 1023).c_str())});
        if (frame.titleAtBottom == 0) captionY = y + 10;
    }
    int step = 14;
    if (width >= 177)
        step += ByWidth(width, {{352, 1}, {720, 3}, {1360, 5}, {2048, 7}, {2592, 9}}, 0);
    for (const std::string& line : texts.captions) {
        if (line.empty()) continue;
        captionY += step;
        items.push_back({40, captionY, QString::fromLatin1(line.c_str())});
    }
    return items;
}

QFont OverlayFont(int width) {
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(OverlayFontHeight(width));
    font.setWeight(QFont::Normal);
    return font;
}

// The clock, the title and the captions, painted onto the region's top-down image.
void PaintTexts(QPaintDevice& device, int width, int height, const exporting::SourceFrame& frame) {
    QPainter p(&device);
    p.setFont(OverlayFont(width));
    for (const TextItem& item : TextItems(width, height, frame))
        DrawShadowed(p, item.x, item.y, item.text);
}

// A text laid out once and drawn many times (ten times a frame, frame after frame) exactly as
// DrawShadowed's drawText calls draw it, which lay the text out again on every call. Only texts
// that make one line and hold nothing drawText would rewrite are laid out here; the others are
// drawn by DrawShadowed.
class LaidOutText {
  public:
    LaidOutText(QPainter& p, const TextItem& item) : m_item(item) {
        for (const QChar c : item.text) {
            if (c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QLatin1Char('\t') ||
                c == QLatin1Char('&') || c.unicode() == 0x9c) {
                return;
            }
        }
        if (item.text.isEmpty()) return;
        const int w = std::max(1, kRightEdge - item.x);
        m_layout = std::make_unique<QTextLayout>(item.text, p.font(), p.device());
        QTextOption option;
        option.setTextDirection(p.layoutDirection());
        option.setAlignment(Qt::AlignLeft);
        m_layout->setTextOption(option);
        m_layout->setCacheEnabled(true);
        m_layout->beginLayout();
        QTextLine line = m_layout->createLine();
        if (line.isValid()) {
            line.setLineWidth(w);
            line.setPosition(QPointF(0, 0));
        }
        const bool oneLine = line.isValid() && !m_layout->createLine().isValid();
        m_layout->endLayout();
        if (!oneLine) {
            m_layout.reset();
            return;
        }
        // drawText clips to its box when the text reaches beyond it; the box moves with the text.
        const QRectF bounds(0, 0, line.naturalTextWidth(), line.height());
        m_fitsBox = QRectF(0, 0, w, kTextBoxHeight).contains(bounds);
    }

    void Draw(QPainter& p) const {
        if (!m_layout) {
            DrawShadowed(p, m_item.x, m_item.y, m_item.text);
            return;
        }
        ForEachPass(
            m_item.x, m_item.y, [&](QRgb colour) { p.setPen(QColor::fromRgb(colour)); },
            [&](int x, int y) { DrawAt(p, x, y); });
    }

    // The text's own pass alone, in the pen's colour. The shadow's passes draw the same glyphs a
    // whole pixel away (the same picture shifted), so all the passes together reach the rows it
    // reaches and one more above and below.
    void DrawTextPass(QPainter& p) const {
        if (!m_layout) {
            DrawBoxed(p, m_item.x, m_item.x, m_item.y, m_item.text);
            return;
        }
        DrawAt(p, m_item.x, m_item.y);
    }

    // The glyph runs Draw draws, in its order, for a GlyphReplay; false when Draw does more than
    // draw them (a text it lays out again, or clips).
    bool AddDraws(std::vector<GlyphDraw>& draws) const {
        if (!m_layout || !m_fitsBox) return false;
        const QList<QGlyphRun> runs = m_layout->glyphRuns();
        QRgb pen = kTextPen;
        ForEachPass(
            m_item.x, m_item.y, [&](QRgb colour) { pen = colour; },
            [&](int x, int y) {
                for (const QGlyphRun& run : runs) draws.push_back({run, QPointF(x, y), pen});
            });
        return true;
    }

  private:
    void DrawAt(QPainter& p, int x, int y) const {
        if (!m_fitsBox) {
            p.save();
            p.setClipRect(QRectF(x, y, std::max(1, kRightEdge - m_item.x), kTextBoxHeight),
                          Qt::IntersectClip);
        }
        m_layout->lineAt(0).draw(&p, QPointF(x, y));
        if (!m_fitsBox) p.restore();
    }

    TextItem m_item;
    std::unique_ptr<QTextLayout> m_layout;
    bool m_fitsBox = true;
};

// The canvas keeps R, G, B, X pixels: Qt draws text onto them with exactly the arithmetic it uses
// for B, G, R pixels, and in less time.

}  // namespace

void DrawOverlay(std::uint8_t* bgr, int width, int height, const exporting::SourceFrame& frame) {
    if (width <= 0 || height <= 0) return;
    // Only the corner the texts can reach is painted: copied out top-down, drawn, copied back.
    int regionW = 0, regionH = 0;
    Region(width, height, frame, regionW, regionH);
    const int stride = width * 3;
    QImage image(regionW, regionH, QImage::Format_BGR888);
    for (int r = 0; r < regionH; ++r) {
        std::memcpy(image.scanLine(r), bgr + static_cast<std::size_t>(height - 1 - r) * stride,
                    static_cast<std::size_t>(regionW) * 3);
    }
    PaintTexts(image, width, height, frame);
    for (int r = 0; r < regionH; ++r) {
        std::memcpy(bgr + static_cast<std::size_t>(height - 1 - r) * stride, image.constScanLine(r),
                    static_cast<std::size_t>(regionW) * 3);
    }
}

struct OverlayCanvas::Impl {
    std::vector<std::uint8_t> pixels;  // the region, top-down, R, G, B, X
    int width = 0, height = 0;         // of the picture
    int regionW = 0, regionH = 0;
    // The texts whose rows were last measured, and those rows.
    bool measured = false;
    std::string clock;
    std::int32_t showTitle = 0, titleAtBottom = 0;
    std::shared_ptr<const exporting::FrameTexts> frameTexts;  // shared with the frames
    int first = 0, end = 0;
    int columns = 0;                                  // [0, columns) of the touched rows can change
    std::vector<std::unique_ptr<LaidOutText>> texts;  // of the texts last measured
    // The pixels as a picture, kept from frame to frame so that its paint engine is too.
    std::unique_ptr<QImage> image;
    QImage probe;  // where the rows a text reaches are found, kept for the next text
    // The texts last measured, replayed without Qt's painter. A text's first picture is painted
    // by Qt alone: preparing the replay costs more than one painting, so texts that change with
    // every picture (a point-of-sale line per frame) never pay for it. At the second picture the
    // replay is prepared and its drawing compared with Qt's; any difference hands all drawing
    // back to Qt.
    GlyphReplay replay;
    bool replayPending = false;
    bool replayable = false;
    bool verify = false;
    bool replayOff = false;
    bool lastReplayed = false;
    std::vector<std::uint8_t> replayed;  // rows of the drawing being checked

    QFont font;

    void PaintLaidOut(QPaintDevice& device) {
        QPainter p(&device);
        p.setFont(font);
        for (const auto& t : texts) t->Draw(p);
    }

    void Fit(int w, int h, const exporting::SourceFrame& frame) {
        if (w != width) font = OverlayFont(w);
        width = w;
        height = h;
        const int oldW = regionW, oldH = regionH;
        Region(w, h, frame, regionW, regionH);
        const std::size_t bytes = static_cast<std::size_t>(regionW) * 4 * h;
        if (pixels.size() < bytes) {
            pixels.resize(bytes);
            image.reset();
        }
        if (!image || regionW != oldW || regionH != oldH) {
            image = std::make_unique<QImage>(pixels.data(), regionW, regionH, regionW * 4,
                                             QImage::Format_RGBX8888);
        }
    }
};

OverlayCanvas::OverlayCanvas() : m_impl(std::make_unique<Impl>()) {}
OverlayCanvas::~OverlayCanvas() = default;

void OverlayCanvas::TouchedRows(int width, int height, const exporting::SourceFrame& frame,
                                int& first, int& end) {
    Impl& m = *m_impl;
    first = end = 0;
    if (width <= 0 || height <= 0) return;
    const std::string clock = ClockText(frame.recordingStart, frame.time_ms);
    const bool same = m.measured && m.width == width && m.height == height && m.clock == clock &&
                      m.showTitle == frame.showTitle && m.titleAtBottom == frame.titleAtBottom &&
                      (m.frameTexts == frame.texts ||
                       (m.frameTexts ? *m.frameTexts : exporting::FrameTexts{}) == frame.Texts());
    if (!same) {
        m.Fit(width, height, frame);
        // Drawn onto a transparent picture, the texts leave alpha wherever they change a pixel,
        // whatever the pixel was.
        QImage& probe = m.probe;
        if (probe.width() != m.regionW || probe.height() != m.regionH)
            probe = QImage(m.regionW, m.regionH, QImage::Format_ARGB32_Premultiplied);
        probe.fill(Qt::transparent);
        {
            QPainter p(&probe);
            p.setFont(m.font);
            p.setPen(Qt::white);
            m.texts.clear();
            for (const TextItem& item : TextItems(width, height, frame)) {
                m.texts.push_back(std::make_unique<LaidOutText>(p, item));
                m.texts.back()->DrawTextPass(p);
            }
        }
        int top = m.regionH, bottom = -1, right = -1;
        for (int r = 0; r < m.regionH; ++r) {
            const auto* row = reinterpret_cast<const std::uint32_t*>(probe.constScanLine(r));
            for (int x = m.regionW - 1; x > right; --x) {
                if (row[x] != 0) {
                    right = x;
                    break;
                }
            }
            if (std::any_of(row, row + m.regionW, [](std::uint32_t px) { return px != 0; })) {
                top = std::min(top, r);
                bottom = r;
            }
        }
        // The shadow's row above and below, a margin for rounding in the rasteriser, then whole
        // row pairs (they share chroma).
        if (bottom >= 0) {
            top -= 1;
            bottom += 1;
        }
        constexpr int kMargin = 2;
        m.first = bottom < 0 ? 0 : std::max(0, (top - kMargin) & ~1);
        m.end = bottom < 0 ? 0 : std::min(m.regionH, (bottom + kMargin + 2) & ~1);
        // Likewise the shadow's column to the right, the margin, and whole pixel pairs.
        m.columns = right < 0 ? 0 : std::min(m.regionW, (right + 1 + kMargin + 2) & ~1);
        m.replayable = false;
        m.verify = false;
        m.replayPending = !m.replayOff;
        m.measured = true;
        m.clock = clock;
        m.frameTexts = frame.texts;
        m.showTitle = frame.showTitle;
        m.titleAtBottom = frame.titleAtBottom;
    } else if (m.replayPending) {
        m.replayPending = false;
        std::vector<GlyphDraw> draws;
        bool all = true;
        for (const auto& t : m.texts) all = all && t->AddDraws(draws);
        m.replayable = all && m.replay.Prepare(draws, m.regionW, m.regionH);
        m.verify = m.replayable;
    }
    first = m.first;
    end = m.end;
}

int OverlayCanvas::RegionWidth() const {
    return m_impl->regionW;
}

int OverlayCanvas::TouchedColumns() const {
    return m_impl->columns;
}

void OverlayCanvas::PutRow(int row, const std::uint8_t* bgr) {
    PutRow(row, bgr, m_impl->regionW);
}

void OverlayCanvas::PutRow(int row, const std::uint8_t* bgr, int columns) {
    std::uint8_t* out = m_impl->pixels.data() + static_cast<std::size_t>(m_impl->regionW) * 4 * row;
    columns = std::clamp(columns, 0, m_impl->regionW);
    for (int x = 0; x < columns; ++x, bgr += 3, out += 4) {
        out[0] = bgr[2];
        out[1] = bgr[1];
        out[2] = bgr[0];
        out[3] = 0xFF;
    }
}

void OverlayCanvas::GetRow(int row, std::uint8_t* bgr) const {
    const std::uint8_t* in = RowRgbx(row);
    for (int x = 0; x < m_impl->regionW; ++x, bgr += 3, in += 4) {
        bgr[0] = in[2];
        bgr[1] = in[1];
        bgr[2] = in[0];
    }
}

const std::uint8_t* OverlayCanvas::RowRgbx(int row) const {
    return m_impl->pixels.data() + static_cast<std::size_t>(m_impl->regionW) * 4 * row;
}

void OverlayCanvas::Draw() {
    Impl& m = *m_impl;
    m.lastReplayed = false;
    if (!m.image || m.regionW <= 0 || m.regionH <= 0) return;
    if (!m.replayable) {
        m.PaintLaidOut(*m.image);
        return;
    }
    const std::size_t stride = static_cast<std::size_t>(m.regionW) * 4;
    std::uint8_t* rows = m.pixels.data() + stride * static_cast<std::size_t>(m.first);
    const std::size_t bytes = stride * static_cast<std::size_t>(m.end - m.first);
    if (m.verify) {
        m.verify = false;
        // Replayed into a copy of the touched rows (all the texts change), then painted by Qt,
        // whose pixels are the ones kept.
        m.replayed.assign(rows, rows + bytes);
        m.replay.Apply(m.replayed.data(), static_cast<int>(stride), m.first, m.end);
        m.PaintLaidOut(*m.image);
        if (!std::equal(rows, rows + bytes, m.replayed.begin())) {
            m.replayable = false;
            m.replayOff = true;
        }
        return;
    }
    m.replay.Apply(rows, static_cast<int>(stride), m.first, m.end);
    m.lastReplayed = true;
}

bool OverlayCanvas::LastDrawReplayed() const {
    return m_impl->lastReplayed;
}

}  // namespace tarnwell::overlay
