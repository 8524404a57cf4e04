/*
 * Paints the text overlay of one picture cell: label, time, resolution, marks, status and position
 * lines. PaintCaptions picks a form from the flags, places each text from the cell edges and the
 * font metrics, and draws it through TextPainter. When the caller passes a CaptionLayouts, both
 * measuring and drawing take the text from that cache; otherwise QPainter lays it out on each
 * call.
 */
#include "render/captions.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTextLayout>

namespace tarnwell::render {
namespace {

constexpr int kMargin = 4;
constexpr int kVoiceMarkFromRight = 56;

// Draws the texts, through the window's layouts when it has them.
class TextPainter {
  public:
    TextPainter(QPainter& painter, const QFont& font, CaptionLayouts* layouts)
        : m_painter(painter), m_font(font), m_metrics(font), m_layouts(layouts) {}

    const QFontMetrics& Metrics() const { return m_metrics; }

    int Advance(const QString& text) {
        return m_layouts != nullptr ? m_layouts->Get(m_font, text).advance
                                    : m_metrics.horizontalAdvance(text);
    }

    void Shadowed(int x, int baseline, const QString& text, QColor colour) {
        // The shadow goes first, one pixel right and down, so that the text itself covers it.
        m_painter.setPen(ColourFromRef(kShadowColourRef));
        Draw(x + 1, baseline + 1, text);
        m_painter.setPen(colour);
        Draw(x, baseline, text);
    }

  private:
    void Draw(int x, int baseline, const QString& text) {
        if (m_layouts == nullptr) {
            m_painter.drawText(x, baseline, text);
            return;
        }
        const CaptionLayouts::Text& laidOut = m_layouts->Get(m_font, text);
        // Glyph runs are placed from the top of the line, not from the baseline, hence the ascent
        // taken off.
        const QPointF origin(x, baseline - laidOut.ascent);
        for (const QGlyphRun& run : laidOut.runs) m_painter.drawGlyphRun(origin, run);
    }

    QPainter& m_painter;
    const QFont& m_font;
    const QFontMetrics m_metrics;
    CaptionLayouts* m_layouts;
};

}  // namespace

// The returned reference holds only until the next call, which may empty the cache.
const CaptionLayouts::Text& CaptionLayouts::Get(const QFont& font, const QString& text) {
    // The text alone is the key, so a new font makes every stored layout wrong.
    if (!(font == m_font)) {
        m_texts.clear();
        m_font = font;
    }
    const auto found = m_texts.constFind(text);
    if (found != m_texts.constEnd()) return *found;
    // Emptied whole when full, before the insertion, which caps the cache size.
    if (m_texts.size() >= kMaxTexts) m_texts.clear();
    QTextLayout layout(text, font);
    layout.beginLayout();
    const QTextLine line = layout.createLine();
    layout.endLayout();
    Text laidOut;
    laidOut.runs = layout.glyphRuns();
    laidOut.ascent = line.isValid() ? line.ascent() : 0;
    laidOut.advance = QFontMetrics(font).horizontalAdvance(text);
    return *m_texts.insert(text, std::move(laidOut));
}

QColor ColourFromRef(std::uint32_t bbggrr) {
    // 0x112233 gives red 0x33, green 0x22 and blue 0x11.
    return QColor(static_cast<int>(bbggrr & 0xFF), static_cast<int>((bbggrr >> 8) & 0xFF),
                  static_cast<int>((bbggrr >> 16) & 0xFF));
}

// Time decides before resolution: with label and resolution on but time off the form is 102, and
// the resolution, drawn only in form 100, stays hidden.
int CaptionLayoutForm(const CaptionFlags& flags) {
    if (!flags.label && !flags.time) return 104;
    if (!flags.time) return 102;
    if (!flags.resolution) return 101;
    return 100;
}

void PaintCaptions(QPainter& painter, const QRect& cell, const QFont& font,
                   const CaptionTexts& texts, const CaptionFlags& flags, CaptionLayouts* layouts) {
    painter.save();
    painter.setFont(font);
    TextPainter text(painter, font, layouts);
    const QFontMetrics& metrics = text.Metrics();
    const int line = metrics.height();
    const int ascent = metrics.ascent();
    const int form = CaptionLayoutForm(flags);
    const int left = cell.left() + kMargin;
    const int top = cell.top() + kMargin + ascent;
    const int bottom = cell.bottom() - kMargin - metrics.descent();

    if (form != 104 && flags.label) {
        text.Shadowed(left, top, texts.label + texts.title, ColourFromRef(kLabelColourRef));
    }
    if (flags.voiceMark) {
        text.Shadowed(cell.right() - kVoiceMarkFromRight, top, QStringLiteral("< V >"),
                      ColourFromRef(kVoiceMarkColourRef));
    }
    if (flags.sensorMark) {
        text.Shadowed(left, top + line, QStringLiteral("((S))"), ColourFromRef(kWhiteColourRef));
        painter.setPen(ColourFromRef(kWhiteColourRef));
        painter.setBrush(Qt::NoBrush);
        // A one-pixel outline reaches one pixel past the rectangle's width and height, so -2
        // leaves one free pixel on each side.
        painter.drawRect(cell.adjusted(1, 1, -2, -2));
    }
    int timeEnd = left;  // where the time text ends on the bottom line
    if ((form == 100 || form == 101) && flags.time && !texts.time.isEmpty()) {
        text.Shadowed(left, bottom, texts.time, ColourFromRef(kTimeColourRef));
        timeEnd = left + text.Advance(texts.time);
    }
    if (form == 100 && flags.resolution) {
        QString right = texts.resolution;
        if (texts.deinterlaced) right = right.isEmpty() ? QStringLiteral("[D]") : right + " [D]";
        if (!right.isEmpty()) {
            const int width = text.Advance(right);
            // With cell.right() at 199 and a width of 90, x is 105; a time text ending at 114
            // needs x to be at least 118, so the resolution moves up.
            const int x = cell.right() - kMargin - width;
            // In a small cell the two would overlap: the resolution moves up a line.
            const int y = x < timeEnd + kMargin ? bottom - line : bottom;
            text.Shadowed(x, y, right, ColourFromRef(kWhiteColourRef));
        }
    }
    // Status and notice texts in the middle, one above the other.
    int middle = cell.center().y() - line / 2 + ascent;
    for (const QString* middleText : {&texts.status, &texts.notice}) {
        // An empty status takes up no line, so a notice alone sits in the middle.
        if (middleText->isEmpty()) continue;
        const int width = text.Advance(*middleText);
        text.Shadowed(cell.center().x() - width / 2, middle, *middleText,
                      ColourFromRef(kWhiteColourRef));
        middle += line;
    }
    if (!texts.posOff) {
        // The line below the label is left for the sensor mark.
        int y = top + 2 * line;
        for (const QString& posLine : texts.posLines) {
            text.Shadowed(left, y, posLine, ColourFromRef(kWhiteColourRef));
            y += line;
        }
    }
    if (texts.zoomed) {
        // Inside the selection frame, which takes the outermost pixels.
        painter.setPen(ColourFromRef(kZoomOutlineColourRef));
        painter.setBrush(Qt::NoBrush);
        // This is the same rectangle as the sensor frame, drawn later, so the zoom colour replaces
        // that frame.
        painter.drawRect(cell.adjusted(1, 1, -2, -2));
    }
    painter.restore();
}

}  // namespace tarnwell::render
