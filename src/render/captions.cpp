#include "render/captions.h"

#include <QFontMetrics>
#include <QPainter>

namespace tarnwell::render {
namespace {

constexpr int kMargin = 4;
constexpr int kVoiceMarkFromRight = 56;

void ShadowedText(QPainter& painter, int x, int baseline, const QString& text, QColor colour) {
    painter.setPen(ColourFromRef(kShadowColourRef));
    painter.drawText(x + 1, baseline + 1, text);
    painter.setPen(colour);
    painter.drawText(x, baseline, text);
}

}  // namespace

QColor ColourFromRef(std::uint32_t bbggrr) {
    return QColor(static_cast<int>(bbggrr & 0xFF), static_cast<int>((bbggrr >> 8) & 0xFF),
                  static_cast<int>((bbggrr >> 16) & 0xFF));
}

int CaptionLayoutForm(const CaptionFlags& flags) {
    if (!flags.label && !flags.time) return 104;
    if (!flags.time) return 102;
    if (!flags.resolution) return 101;
    return 100;
}

void PaintCaptions(QPainter& painter, const QRect& cell, const QFont& font,
                   const CaptionTexts& texts, const CaptionFlags& flags) {
    painter.save();
    painter.setFont(font);
    const QFontMetrics metrics(font);
    const int line = metrics.height();
    const int ascent = metrics.ascent();
    const int form = CaptionLayoutForm(flags);
    const int left = cell.left() + kMargin;
    const int top = cell.top() + kMargin + ascent;
    const int bottom = cell.bottom() - kMargin - metrics.descent();

    if (form != 104 && flags.label) {
        ShadowedText(painter, left, top, texts.label + texts.title, ColourFromRef(kLabelColourRef));
    }
    if (flags.voiceMark) {
        ShadowedText(painter, cell.right() - kVoiceMarkFromRight, top, QStringLiteral("< V >"),
                     ColourFromRef(kVoiceMarkColourRef));
    }
    if (flags.sensorMark) {
        ShadowedText(painter, left, top + line, QStringLiteral("((S))"),
                     ColourFromRef(kWhiteColourRef));
        painter.setPen(ColourFromRef(kWhiteColourRef));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(cell.adjusted(1, 1, -2, -2));
    }
    int timeEnd = left;  // where the time text ends on the bottom line
    if ((form == 100 || form == 101) && flags.time && !texts.time.isEmpty()) {
        ShadowedText(painter, left, bottom, texts.time, ColourFromRef(kTimeColourRef));
        timeEnd = left + metrics.horizontalAdvance(texts.time);
    }
    if (form == 100 && flags.resolution) {
        QString right = texts.resolution;
        if (texts.deinterlaced) right = right.isEmpty() ? QStringLiteral("[D]") : right + " [D]";
        if (!right.isEmpty()) {
            const int width = metrics.horizontalAdvance(right);
            const int x = cell.right() - kMargin - width;
            // In a small cell the two would overlap: the resolution moves up a line.
            const int y = x < timeEnd + kMargin ? bottom - line : bottom;
            ShadowedText(painter, x, y, right, ColourFromRef(kWhiteColourRef));
        }
    }
    // Status and notice texts in the middle, one above the other.
    int middle = cell.center().y() - line / 2 + ascent;
    for (const QString* text : {&texts.status, &texts.notice}) {
        if (text->isEmpty()) continue;
        const int width = metrics.horizontalAdvance(*text);
        ShadowedText(painter, cell.center().x() - width / 2, middle, *text,
                     ColourFromRef(kWhiteColourRef));
        middle += line;
    }
    if (!texts.posOff) {
        int y = top + 2 * line;
        for (const QString& posLine : texts.posLines) {
            ShadowedText(painter, left, y, posLine, ColourFromRef(kWhiteColourRef));
            y += line;
        }
    }
    if (texts.zoomed) {
        // Inside the selection frame, which takes the outermost pixels.
        painter.setPen(ColourFromRef(kZoomOutlineColourRef));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(cell.adjusted(1, 1, -2, -2));
    }
    painter.restore();
}

}  // namespace tarnwell::render
