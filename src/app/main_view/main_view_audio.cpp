/*
 * Works out each window's volume, and whether the volume slider can act, from one AudioInputs
 * value; nothing is kept between calls.
 */
#include "app/main_view/main_view_audio.h"

namespace tarnwell::app {
namespace {

bool Audible(const AudioInputs& in, const ChannelSound& channel) {
    return channel.shown && channel.open && channel.hasAudio && !channel.paused && !in.muted &&
           !in.audioDisabled && in.speedPosition == kNormalSpeedPosition &&
           in.volumePosition > kVolumeSilentAtOrBelow;
}

}  // namespace

// Starts with all windows silent and raises only those that pass Audible. Position 7150 still
// gives -1, while 7151 gives 7151.
std::array<int, kAllWindows> ChannelVolumes(const AudioInputs& in) {
    std::array<int, kAllWindows> volumes;
    volumes.fill(kSilent);
    if (!in.multiChannel) {
        if (Audible(in, in.channels[kSingleWindow])) volumes[kSingleWindow] = in.volumePosition;
        return volumes;
    }
    for (int w = 0; w < kMultiWindows; ++w) {
        const bool candidate = in.allAudio || w == in.selected;
        if (candidate && Audible(in, in.channels[static_cast<std::size_t>(w)])) {
            volumes[static_cast<std::size_t>(w)] = in.volumePosition;
        }
    }
    return volumes;
}

// Leaves out the slider's position, unlike Audible: a slider dragged down to 7150 has to stay
// enabled so that it can be raised again.
bool VolumeSliderEnabled(const AudioInputs& in) {
    const int window = in.multiChannel ? in.selected : kSingleWindow;
    if (window < 0 || window >= kAllWindows) return false;
    const ChannelSound& channel = in.channels[static_cast<std::size_t>(window)];
    return channel.open && channel.hasAudio && !in.audioDisabled && !in.muted &&
           in.speedPosition == kNormalSpeedPosition;
}

}  // namespace tarnwell::app
