#pragma once
// ChannelPicture: a copy of the picture a channel's video window shows, with the texts a snapshot
// or a print carries. The window makes it under its drawing lock and lets the lock go at once;
// everything afterwards (the questions, the file dialog, the print dialog and the print job)
// works on the copy, so no video freezes while the user answers.
//
// Threads: a plain value; made on the window's side, used on the GUI thread.

#include <QDateTime>
#include <QRect>
#include <QString>
#include <cstdint>
#include <vector>

namespace tarnwell::app {

struct ChannelPicture {
    int width = 0;
    int height = 0;
    // Contiguous I420: width x height bytes of Y, then (width / 2) x (height / 2) of U and of V.
    std::vector<std::uint8_t> y, u, v;

    int channel = 0;   // from 1
    QString label;     // the channel's label, e.g. "CH01"
    QString title;     // the channel's title
    QString timeText;  // the window's date and time text
    // The snapshot's default file name: the recording's prefix, the frame's "HHMMSS" and
    // "_CHnn".
    QString baseName;
    // When the picture was recorded (the recorder's clock, held as UTC as the window shows it),
    // and the backup file it came from; invalid or empty when not known.
    QDateTime recorded;
    QString sourceFile;
    // Digital zoom: the part of the picture shown, in picture pixels; empty when not zoomed.
    QRect zoomed;

    bool IsEmpty() const { return width <= 0 || height <= 0 || y.empty(); }
};

}  // namespace tarnwell::app
