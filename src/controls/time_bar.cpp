/*
 * Turns a scale of minutes and an index of minute bytes into the painted bar, and keeps the clock
 * above it current. HourScale or FileScale fixes the minutes and labels, ClockText the date and
 * time, and DrawTimeBar puts them on the form through TimeBarCells for the places and MinuteColour
 * for the colours. Nothing is remembered between calls, so each drawing first copies background
 * picture pieces over the old text and colours. That order matters: restoring a band after drawing
 * into it would wipe the new content.
 */
#include "controls/time_bar.h"

#include <QCoreApplication>
#include <QPainter>
#include <algorithm>

#include "base/viewer_resources.h"
#include "controls/texts.h"

namespace tarnwell::controls {
namespace {

constexpr int kMinutesPerDay = 1440;
constexpr int kLastMinute = kMinutesPerDay - 1;

constexpr QRect kClockArea{13, 49, 195, 37};
constexpr QPoint kClockSource{16, 49};
constexpr QPoint kClockText{30, 54};
const QColor kTextColour{222, 222, 222};

constexpr int kStripLeft = 234;
constexpr int kStripRightFromEnd = 18;
constexpr int kCellTopFromEnd = 93;
constexpr int kCellHeight = 5;

// The background's bottom panel (130 rows of the picture) starts 126 rows above the client's
// bottom; a band of the form is restored from the picture's rows at the same place in the panel.
constexpr int kPanelHeight = 130;
constexpr int kPanelAboveEnd = 126;
constexpr int kRestoreColumn = 220;
constexpr int kStrip = 2;

// Restores the band [x0, x1) x [y, y + height) of the bottom panel by 2-pixel columns copied
// from the picture's column 220, as the form's frame drew it.
void RestorePanelBand(QPainter& painter, const QPixmap& background, QSize client, int x0, int x1,
                      int y, int height) {
    // Source rectangles count the pixmap's own pixels while the painter works in logical ones, so
    // the source is scaled by the ratio and the target is not.
    const qreal ratio = background.devicePixelRatio();
    const int bh = qRound(background.height() / ratio);
    // Rows are matched from the bottom, so the client may be taller than the picture. For y =
    // client height - 96 the band lies 30 rows into the panel, which is picture row bh - 100.
    const int sourceY = bh - kPanelHeight + (y - (client.height() - kPanelAboveEnd));
    const QRectF source(kRestoreColumn * ratio, sourceY * ratio, kStrip * ratio, height * ratio);
    for (int x = x0; x < x1; x += kStrip) {
        // The last column is cut to one pixel when the band's width is odd, so nothing right of x1
        // is overwritten.
        const int width = std::min(kStrip, x1 - x);
        painter.drawPixmap(QRectF(x, y, width, height), background,
                           QRectF(source.x(), source.y(), width * ratio, source.height()));
    }
}

// The black copy, one pixel right and down, has to go first so that the light text lies over its
// own shadow.
void DrawOutlinedText(QPainter& painter, QPoint at, const QString& text) {
    const QRect box(at, QSize(400, 40));
    painter.setPen(Qt::black);
    painter.drawText(box.translated(1, 1), Qt::AlignLeft | Qt::AlignTop, text);
    painter.setPen(kTextColour);
    painter.drawText(box, Qt::AlignLeft | Qt::AlignTop, text);
}

}  // namespace

std::optional<QColor> MinuteColour(std::uint8_t value) {
    switch (value) {
        case 0:
            return std::nullopt;
        case 1:
            return QColor(250, 200, 0);
        case 2:
            return QColor(0, 128, 0);
        case 3:
            return QColor(200, 90, 0);
        case 4:
            return QColor(255, 0, 0);
        case 5:
            return QColor(80, 238, 92);
        // Every value from 6 up shares this colour, so an unfamiliar byte still shows as a marked
        // minute.
        default:
            return QColor(0, 0, 255);
    }
}

TimeBarScale HourScale(int hour) {
    TimeBarScale scale;
    // An hour outside the day is pulled to its nearest end: 14 gives minutes 840 to 899, and 25 is
    // taken as 23, giving 1380 to 1439.
    scale.startMinute = std::clamp(hour, 0, 23) * 60;
    scale.endMinute = scale.startMinute + 59;
    scale.startLabel = QCoreApplication::translate(kTextContext, kTextMinuteStart);
    scale.endLabel = QCoreApplication::translate(kTextContext, kTextMinuteEnd);
    return scale;
}

TimeBarScale FileScale(QTime start, QTime end, const QLocale& locale) {
    TimeBarScale scale;
    const QTime first = start.isValid() ? start : QTime(0, 0);
    // An invalid end, or one earlier than the start, collapses the scale to the start's single
    // minute, so MinuteCount stays at least 1. A file from 22:15 to 23:40 gives 1335 to 1420.
    const QTime last = end.isValid() && end >= first ? end : first;
    scale.startMinute = first.hour() * 60 + first.minute();
    scale.endMinute = std::min(last.hour() * 60 + last.minute(), kLastMinute);
    scale.startLabel = locale.toString(first, QLocale::ShortFormat);
    scale.endLabel = locale.toString(last, QLocale::ShortFormat);
    return scale;
}

QString ClockText(const QDateTime& now, const QLocale& locale) {
    QString text = locale.toString(now.date(), QLocale::ShortFormat);
    text.append(QLatin1Char(' '));
    text.append(locale.toString(now.time(), QLocale::ShortFormat));
    return text;
}

std::vector<QRect> TimeBarCells(QSize client, int count) {
    std::vector<QRect> cells;
    const int span = client.width() - kStripRightFromEnd - kStripLeft;
    if (count <= 0 || span <= 0) return cells;
    const int width = span / count;
    // The division's remainder is handed out at the right so that the cells fill the span exactly.
    // A client 1024 wide has a span of 772; for 60 minutes that is 12 pixels each with 52 left
    // over, so cells 0 to 7 are 12 wide and cells 8 to 59 are 13.
    const int widerFrom = count - span % count;  // the last (span mod count) cells are wider
    const int top = client.height() - kCellTopFromEnd;
    cells.reserve(static_cast<std::size_t>(count));
    int x = kStripLeft;
    for (int k = 0; k < count; ++k) {
        const int w = width + (k >= widerFrom ? 1 : 0);
        cells.emplace_back(x, top, w, kCellHeight);
        x += w;
    }
    return cells;
}

void DrawTimeBar(QPainter& painter, const TimeBarInput& input) {
    const int w = input.client.width();
    const int h = input.client.height();
    painter.save();

    // The clock above the trees.
    if (input.background != nullptr) {
        const qreal ratio = input.background->devicePixelRatio();
        painter.drawPixmap(QRectF(kClockArea), *input.background,
                           QRectF(kClockSource.x() * ratio, kClockSource.y() * ratio,
                                  kClockArea.width() * ratio, kClockArea.height() * ratio));
    }
    painter.setFont(input.clockFont);
    painter.setPen(kTextColour);
    painter.drawText(QRect(kClockText, QSize(kClockArea.right() - kClockText.x(), 30)),
                     Qt::AlignLeft | Qt::AlignTop, input.clockText);

    if (!input.scale) {
        if (input.background != nullptr) {
            RestorePanelBand(painter, *input.background, input.client, 220, w - 11, h - 96, 23);
        }
        painter.restore();
        return;
    }

    // Labels.
    if (input.background != nullptr) {
        // This band, rows h - 100 to h - 78, takes in both the labels and the strip, so a minute
        // without a colour shows the background and not an earlier drawing's cell.
        RestorePanelBand(painter, *input.background, input.client, 220, w - 15, h - 100, 23);
    }
    painter.setFont(app::FontForCellHeight({QStringLiteral("Arial")}, 12, QFont::Bold));
    const TimeBarScale& scale = *input.scale;
    // Longer labels start further left, to stay roughly centred on their end of the strip: a start
    // label of 7 characters begins at x = 239.
    const int startX = 253 - 2 * static_cast<int>(scale.startLabel.size());
    const int endX = static_cast<int>((w - 37) - 3.3 * static_cast<double>(scale.endLabel.size()));
    DrawOutlinedText(painter, QPoint(startX, h - 87), scale.startLabel);
    DrawOutlinedText(painter, QPoint(endX, h - 87), scale.endLabel);

    // The strip; a map never reads past the day's last minute.
    const int first = std::clamp(scale.startMinute, 0, kLastMinute);
    // Bounding the last minute below by the first keeps the cell count at 1 or more, and above by
    // 1439 keeps every index inside the 1440 bytes checked for next.
    const int last = std::clamp(scale.endMinute, first, kLastMinute);
    if (input.minutes.size() < static_cast<std::size_t>(kMinutesPerDay)) {
        if (input.background != nullptr) {
            RestorePanelBand(painter, *input.background, input.client, 220, w - 15, h - 100, 10);
        }
        painter.restore();
        return;
    }
    const std::vector<QRect> cells = TimeBarCells(input.client, last - first + 1);
    for (std::size_t k = 0; k < cells.size(); ++k) {
        const std::optional<QColor> colour = MinuteColour(input.minutes[first + k]);
        if (colour) painter.fillRect(cells[k], *colour);
    }
    painter.restore();
}

}  // namespace tarnwell::controls
