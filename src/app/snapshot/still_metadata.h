#pragma once
// What a saved still says about itself: when the picture was recorded (the recorder's clock, as
// the window shows it), which channel and camera, and the backup file it came from. Added to a
// file the still-image writer has just written: for JPEG as an Exif segment (DateTime and
// DateTimeOriginal, ImageDescription with the channel, DocumentName with the source file,
// Software), for PNG as text chunks ("Creation Time", "Channel", "Source File", "Software").
// A BMP file has no place for it and is left as it is.
//
// Threads: any; calls share nothing.

#include <QDateTime>
#include <QString>

namespace tarnwell::app {

struct StillMetadata {
    QDateTime recorded;  // invalid: no time is written
    QString channel;     // e.g. "CH01 CAM1"
    QString sourceFile;  // the backup file's path; empty: none
};

// Rewrites the JPEG or PNG file at `path` with `metadata` added; true when written (also true,
// with nothing done, for a format that holds none). A file it cannot read or parse is left
// untouched and gives false.
bool AddStillMetadata(const QString& path, const StillMetadata& metadata);

}  // namespace tarnwell::app
