#pragma once
// The time bar under the search slider: the computer's date and time above the trees, the start
// and end labels of the scale, and a strip coloured minute by minute from the selected channel's
// recording index. Everything is painted onto the main form over its background picture, so the
// form calls DrawTimeBar from its paint handler; the pieces are separate functions for the tests.
//
// Functions over values; painting on the GUI thread (or onto a QImage on any thread).

#include <QColor>
#include <QDateTime>
#include <QFont>
#include <QLocale>
#include <QPixmap>
#include <QRect>
#include <QSize>
#include <QString>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

class QPainter;

namespace tarnwell::controls {

// The colour of a minute byte of the recording index; nullopt for 0 (no recording: the strip's
// background stays).
std::optional<QColor> MinuteColour(std::uint8_t value);

// The minutes of the day the bar covers, first and last included, and the two labels.
struct TimeBarScale {
    int startMinute = 0;  // 0..1439
    int endMinute = 59;   // startMinute..1439
    QString startLabel;
    QString endLabel;

    int MinuteCount() const { return endMinute - startMinute + 1; }
};

// Multi-channel mode: the hour of the first open channel's stream, "00 Min." to "59 Min.".
TimeBarScale HourScale(int hour);
// Single-channel mode: the open file's first and last second of the day, labelled with the
// locale's short time format; the end is cut at the day's last minute.
TimeBarScale FileScale(QTime start, QTime end, const QLocale& locale);

// "<date> <time>" in the locale's short formats, as the clock above the trees shows it.
QString ClockText(const QDateTime& now, const QLocale& locale);

// Where the strip's cells lie in a client of `client` size for `count` minutes: from x = 234 to
// W - 18, each (W - 252) / count pixels wide and the last (W - 252) mod count cells one pixel
// more, rows H - 93 to H - 89. Empty when count is not positive or the strip has no width.
std::vector<QRect> TimeBarCells(QSize client, int count);

// What one drawing of the bar needs.
struct TimeBarInput {
    QSize client;
    const QPixmap* background = nullptr;  // the form's background picture (137)
    QString clockText;
    QFont clockFont;  // the resources' heavy font
    // No scale: no channel is open; the strip area is restored from the background.
    std::optional<TimeBarScale> scale;
    // The shown channel's 1440 minute bytes; empty: no channel or no index (no colours).
    std::span<const std::uint8_t> minutes;
};

// Paints the clock, the labels and the strip.
void DrawTimeBar(QPainter& painter, const TimeBarInput& input);

}  // namespace tarnwell::controls
