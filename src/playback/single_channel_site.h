#pragma once
// SingleChannelSite: the one site of single-channel mode. The same player as ChannelSite with the
// single-channel rules: a deeper buffer (300 frames), a 1000 ms end margin, no file list (it shows
// "End of File" / "First of File" itself), a resume that keeps the source's mode, and seeks that
// are ignored while a flush is pending or within a second of the current picture.
//
// Threads and ownership: as ChannelSite.

#include "playback/channel_site.h"

namespace tarnwell::playback {

class SingleChannelSite : public ChannelSite {
    Q_OBJECT

  public:
    static constexpr int kChannelIndex = 16;

    explicit SingleChannelSite(QObject* parent = nullptr)
        : ChannelSite(kChannelIndex, Kind::kSingle, parent) {}
};

}  // namespace tarnwell::playback
