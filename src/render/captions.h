#pragma once
// The texts drawn over a channel's picture and how they are laid out, shared by both drawing
// paths: the channel label and title, the time text, the "< V >" and "((S))" marks, the status
// and notice texts, the point-of-sale lines, "[D]" for a deinterlaced picture and the
// resolution. Colours are given as 0x00BBGGRR values (ColourFromRef turns them into QColor);
// every text has a 0x323232 shadow one pixel down and to the right.
//
// Threads: GUI thread (QPainter). Ownership: plain values.

#include <QColor>
#include <QFont>
#include <QGlyphRun>
#include <QHash>
#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>
#include <cstdint>

class QPainter;

namespace tarnwell::render {

// Caption colours as 0x00BBGGRR values.
inline constexpr std::uint32_t kLabelColourRef = 0xFFC0C0;
inline constexpr std::uint32_t kTimeColourRef = 0xF5F5F5;
inline constexpr std::uint32_t kWhiteColourRef = 0xFFFFFF;
inline constexpr std::uint32_t kShadowColourRef = 0x323232;
inline constexpr std::uint32_t kVoiceMarkColourRef = 0x7FFF00;
inline constexpr std::uint32_t kZoomOutlineColourRef = 0xFFFF00;

// A 0x00BBGGRR value as a colour (red in the low byte).
QColor ColourFromRef(std::uint32_t bbggrr);

// The five caption switches; the layout form follows from them.
struct CaptionFlags {
    bool label = true;        // channel label and title
    bool time = true;         // the time text
    bool resolution = true;   // the resolution text and "[D]"
    bool voiceMark = false;   // "< V >"
    bool sensorMark = false;  // "((S))" and a frame around the window

    bool operator==(const CaptionFlags&) const = default;
};

// The four caption layouts: 100 everything, 101 without resolution, 102 label only, 104 none.
int CaptionLayoutForm(const CaptionFlags& flags);

struct CaptionTexts {
    QString label;
    QString title;
    QString status;
    QString notice;
    QString time;
    QString resolution;
    QStringList posLines;
    bool posOff = false;
    bool deinterlaced = false;
    bool zoomed = false;
};

// Caption texts laid out once and drawn many times: a cell's texts change about once a second
// while its picture changes thirty times, and laying a text out costs more than drawing it. A
// change of font starts afresh; old texts are dropped in bulk once there are many.
// Threads: GUI thread. Ownership: a window owns its own.
class CaptionLayouts {
  public:
    struct Text {
        QList<QGlyphRun> runs;  // positions from the top-left of the text's line
        qreal ascent = 0;       // of the line: its baseline below that top-left
        int advance = 0;        // QFontMetrics::horizontalAdvance of the text
    };
    static constexpr int kMaxTexts = 64;

    const Text& Get(const QFont& font, const QString& text);

  private:
    QFont m_font;
    QHash<QString, Text> m_texts;
};

// Draws the captions over `cell` (the whole window), through `layouts` when given (the same
// pixels, laid out once per text).
void PaintCaptions(QPainter& painter, const QRect& cell, const QFont& font,
                   const CaptionTexts& texts, const CaptionFlags& flags,
                   CaptionLayouts* layouts = nullptr);

}  // namespace tarnwell::render
