#pragma once
// Which channels the main view lets be heard, and how loud: one rule for every event that changes
// it (selection, layout, speed, volume, mute, play, pause, options).
//
//   - The selected channel (the single channel in the single-channel mode) is heard at the volume
//     slider's position when it is on screen, open with sound, playing at normal speed, audio is
//     not disabled, its mode is not muted, and the position is above 7150.
//   - With "AllAudio" on, every shown open channel with sound is heard the same way.
//   - Everything else is silent (-1).
// Each mode keeps its own mute: the multi-channel mode starts unmuted, and a trip through the
// single-channel mode does not change it.
//
// Plain functions over values; any thread.

#include <array>

#include "app/main_view/main_view_layout.h"

namespace tarnwell::app {

inline constexpr int kSilent = -1;
inline constexpr int kNormalSpeedPosition = 3;
inline constexpr int kVolumeSilentAtOrBelow = 7150;

struct ChannelSound {
    bool shown = false;     // laid out on screen
    bool open = false;      // a file is open
    bool hasAudio = false;  // the stream carries sound
    bool paused = false;    // held (not playing)
};

struct AudioInputs {
    bool multiChannel = true;
    int selected = 0;                          // 0..15
    bool muted = false;                        // the current mode's mute
    bool audioDisabled = false;                // "DisableAudio"
    bool allAudio = false;                     // "AllAudio"
    int speedPosition = kNormalSpeedPosition;  // the speed slider, 0..6
    int volumePosition = 10000;                // the volume slider, 7000..10000
    std::array<ChannelSound, kAllWindows> channels{};
};

// The volume for each of the 17 windows: the slider's position or kSilent.
std::array<int, kAllWindows> ChannelVolumes(const AudioInputs& inputs);

// Whether the volume slider can act: the channel that would be heard has sound, audio is not
// disabled, the mode is not muted and the speed is normal.
bool VolumeSliderEnabled(const AudioInputs& inputs);

}  // namespace tarnwell::app
