/*
 * Draws the clock, title and captions of a frame onto its BGR picture. DrawOverlay copies the
 * affected area into a top-down QImage, paints the texts with DrawShadowed, and copies the area
 * back. Positions and font size come from width tables read through ByWidth, and ClockText makes
 * the clock line, which is drawn for every frame whatever its title and captions.
 */
#include "export/overlay.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cstdio>
#include <cstring>

namespace tarnwell::avi {
namespace {

constexpr int kRightEdge = 320;
constexpr int kTextBoxHeight = 240;
constexpr QRgb kShadow = 0x545454;

struct Step {
    int upTo;
    int value;
};

// Returns the value of the first step whose limit is not below the width, so steps must be listed
// in ascending order. In the font table a width of 704 passes 352 and stops at 720, giving 17.
int ByWidth(int width, std::initializer_list<Step> steps, int above) {
    for (const Step& s : steps) {
        if (width <= s.upTo) return s.value;
    }
    return above;
}

void DrawShadowed(QPainter& p, int x, int y, const QString& text) {
    const int w = std::max(1, kRightEdge - x);
    const int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;
    // The grey copies, shifted by up to one pixel each way, must come before the white text, which
    // would otherwise be covered. QColor::fromRgb ignores alpha, so kShadow draws opaque.
    p.setPen(QColor::fromRgb(kShadow));
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx)
            p.drawText(QRect(x + dx, y + dy, w, kTextBoxHeight), flags, text);
    }
    p.setPen(Qt::white);
    p.drawText(QRect(x, y, w, kTextBoxHeight), flags, text);
}

}  // namespace

std::string ClockText(const AviDateTime& start, std::uint32_t frameTime_ms) {
    // Milliseconds are cut off, not rounded: 10:59:50 plus 75900 ms gives 125 seconds, which carry
    // to 11:01:05.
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

void DrawOverlay(std::uint8_t* bgr, int width, int height, const AviFrame& frame) {
    if (width <= 0 || height <= 0) return;
    // Only the corner the texts can reach is painted: copied out top-down, drawn, copied back.
    const int regionW = std::min(width, kRightEdge + 2);
    bool anyCaption = false;
    for (const std::string& line : frame.captions) anyCaption = anyCaption || !line.empty();
    // Captions run downwards for as many lines as there are, and a bottom title sits near the last
    // row, so either needs the full height.
    const bool lower = anyCaption || (frame.showTitle != 0 && frame.titleAtBottom != 0);
    const int regionH = lower ? height : std::min(height, kTextBoxHeight + 20);
    const int stride = width * 3;
    QImage image(regionW, regionH, QImage::Format_BGR888);
    for (int r = 0; r < regionH; ++r) {
        // Image row r is picture row height - 1 - r, as the picture is stored bottom-up. Rows are
        // copied singly because QImage pads its own to four bytes, while the picture's are packed.
        std::memcpy(image.scanLine(r), bgr + static_cast<std::size_t>(height - 1 - r) * stride,
                    static_cast<std::size_t>(regionW) * 3);
    }
    {
        // The inner scope ends the painter before the image is read back.
        QPainter p(&image);
        QFont font(QStringLiteral("Arial"));
        font.setPixelSize(OverlayFontHeight(width));
        font.setWeight(QFont::Normal);
        p.setFont(font);
        const int clock = 5 + ClockOffset(width);
        DrawShadowed(p, clock, clock,
                     QString::fromStdString(ClockText(frame.recordingStart, frame.time_ms)));

        int captionY = 20;
        if (frame.showTitle != 0 && !frame.title.empty()) {
            const int right = ByWidth(
                width, {{720, 1}, {1280, 2}, {1360, 2}, {1920, 4}, {2048, 4}, {2592, 6}}, 0);
            const int up = ByWidth(
                width, {{720, 1}, {1280, 2}, {1360, 2}, {1920, 6}, {2048, 6}, {2592, 8}}, 0);
            const int y = (frame.titleAtBottom != 0 ? height - 23 : 23) - up;
            DrawShadowed(p, 5 + right, y, QString::fromLatin1(frame.title.substr(0, 1023).c_str()));
            // Captions start below a top title. At width 1920 the title is at y 17, captionY
            // becomes 27 and the step is 21, so the first caption lands at 48; without a top title
            // it lands at 41.
            if (frame.titleAtBottom == 0) captionY = y + 10;
        }
        int step = 14;
        if (width >= 177)
            step += ByWidth(width, {{352, 1}, {720, 3}, {1360, 5}, {2048, 7}, {2592, 9}}, 0);
        for (const std::string& line : frame.captions) {
            // Skipped before captionY moves on, so an empty caption leaves no gap.
            if (line.empty()) continue;
            captionY += step;
            DrawShadowed(p, 40, captionY, QString::fromLatin1(line.c_str()));
        }
    }
    for (int r = 0; r < regionH; ++r) {
        std::memcpy(bgr + static_cast<std::size_t>(height - 1 - r) * stride, image.constScanLine(r),
                    static_cast<std::size_t>(regionW) * 3);
    }
}

}  // namespace tarnwell::avi
