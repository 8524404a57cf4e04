#pragma once
// Every picture the application draws from res/pictures: the main form's background and the
// trees' icon strip, the bitmap buttons and sliders in their states, the cursors and the icons.
// Each picture is a PNG file at its logical size and an "@2x" file at twice that size for
// high-density screens.
//
// Plain constant data and functions over it; any thread.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace tarnwell::app {

// The states a picture can be drawn in; a picture lists the ones it has as a mask of bits.
enum class PictureState : std::uint8_t {
    kNormal = 0,
    kHover = 1,     // under the mouse
    kPressed = 2,   // held down, or switched on (Zoom, Mute, the play button that plays)
    kDisabled = 3,  // not available
    kActive = 4,    // slider: the channel has the keyboard, the thumb is being dragged
};
constexpr std::uint8_t StateBit(PictureState state) {
    return static_cast<std::uint8_t>(1u << static_cast<unsigned>(state));
}
// One file per state, for each mask below; a mask of 0 means one file without a state.
inline constexpr std::uint8_t kButtonStates =
    StateBit(PictureState::kNormal) | StateBit(PictureState::kHover) |
    StateBit(PictureState::kPressed) | StateBit(PictureState::kDisabled);
inline constexpr std::uint8_t kChannelStates =
    StateBit(PictureState::kNormal) | StateBit(PictureState::kDisabled);
inline constexpr std::uint8_t kActiveStates = StateBit(PictureState::kNormal) |
                                              StateBit(PictureState::kActive) |
                                              StateBit(PictureState::kDisabled);

enum class PictureKind : std::uint8_t {
    kBackground,  // opaque
    kIconStrip,   // opaque, transparent where it has the mask colour
    kButton,
    kSlider,
    kCursor,
    kIcon,
};

struct PictureSpec {
    std::string_view name;  // file base name in res/pictures
    int id;                 // resource or control number; 0 where the picture has none
    int width;              // logical size in pixels; the @2x file is twice as large
    int height;
    PictureKind kind;
    std::uint8_t states;  // mask of StateBit; 0 for a picture without states
    int hotX = 0;         // cursors: the hot spot, in logical pixels
    int hotY = 0;
};

// The main form's background: a frame the form cuts into eight pieces (form_background.h).
inline constexpr int kFormBackgroundId = 137;
// The trees' image list: 16 x 16 icons side by side; pixels of the mask colour are transparent.
inline constexpr int kTreeIconsId = 1053;
inline constexpr int kTreeIconSize = 16;
inline constexpr int kTreeIconCount = 35;
inline constexpr std::uint32_t kTreeIconMaskRgb = 0xFF3ECB;  // RGB(255, 62, 203)
// The icons the trees use: drives, folders (closed, open), hours and files, dates.
inline constexpr int kTreeIconDrive = 0;
inline constexpr int kTreeIconFolder = 1;
inline constexpr int kTreeIconRemovable = 2;
inline constexpr int kTreeIconFolderOpen = 3;
inline constexpr int kTreeIconOptical = 4;
inline constexpr int kTreeIconNetwork = 5;
inline constexpr int kTreeIconVideo = 18;
inline constexpr int kTreeIconDate = 34;

// Cursors of the video windows.
inline constexpr int kCursorZoomIn = 1035;
inline constexpr int kCursorZoomOut = 1036;
inline constexpr int kCursorPan = 1445;
inline constexpr int kCursorDrop = 104;

// The password dialog's icon.
inline constexpr int kPasswordIconId = 1081;

// Sizes of the application icon, for the desktop's icon theme ("app_icon_<size>").
inline constexpr int kAppIconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

std::span<const PictureSpec> PictureCatalog();

// Looks a picture up by file base name or by its number; nullptr when there is none.
const PictureSpec* FindPicture(std::string_view name);
const PictureSpec* FindPictureById(int id);

std::string_view StateName(PictureState state);  // "normal", "hover", ...
bool HasState(const PictureSpec& spec, PictureState state);

// The file name of one picture in one state at scale 1 or 2: "play_pressed@2x.png",
// "form_background.png". A stateless picture ignores the state.
std::string PictureFileName(const PictureSpec& spec, PictureState state, int scale);

}  // namespace tarnwell::app
