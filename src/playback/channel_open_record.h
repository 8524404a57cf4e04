#pragma once
// ChannelOpenRecord: what the main view hands a site to open a file. The site keeps its own copy;
// the records it sends back (opened, next file, previous file) are copies the receiver owns.
//
// Threads: a plain value. Ownership: by value.

#include <QMetaType>
#include <QString>

namespace tarnwell::playback {

struct ChannelOpenRecord {
    static constexpr int kModeBackupFile = 4;  // the only mode a site plays

    int mode = kModeBackupFile;
    QString filePath;
    QString secondText;  // handed to the source's open
    QString title;       // shown by the video window
    QString fourthText;
    QString noteText;  // must be empty for the open to proceed
    int channelIndex = 0;
};

}  // namespace tarnwell::playback

Q_DECLARE_METATYPE(tarnwell::playback::ChannelOpenRecord)
