/*
 * Holds the fixed table of pictures and answers questions about it: which entry a name or number
 * means, which states it has and which file holds a given drawing. The lookups return pointers
 * into the table, which lives as long as the program, so callers must not free them. The usual
 * path is a lookup, then HasState, then PictureFileName, which does not check the state itself and
 * builds a name even for one the picture lacks.
 */
#include "base/pictures/picture_catalog.h"

namespace tarnwell::app {
namespace {

using K = PictureKind;

// Sizes of the buttons and sliders are the rectangles the main form places them in.
constexpr PictureSpec kPictures[] = {
    {"form_background", kFormBackgroundId, 1024, 768, K::kBackground, 0},
    {"tree_icons", kTreeIconsId, kTreeIconSize* kTreeIconCount, kTreeIconSize, K::kIconStrip, 0},

    // Left of the form: search, channel modes, screen modes, tools.
    {"connect", 1106, 26, 26, K::kButton, kButtonStates},
    {"refresh", 1447, 26, 26, K::kButton, kButtonStates},
    {"single_ch", 1458, 103, 22, K::kButton, kButtonStates},
    {"multi_ch", 1122, 103, 22, K::kButton, kButtonStates},
    {"mode1", 1121, 22, 37, K::kButton, kButtonStates},
    {"mode4", 1105, 22, 37, K::kButton, kButtonStates},
    {"mode9", 1120, 22, 37, K::kButton, kButtonStates},
    {"mode16", 1107, 22, 37, K::kButton, kButtonStates},
    {"zoom", 1103, 38, 38, K::kButton, kButtonStates},
    {"print", 1102, 38, 38, K::kButton, kButtonStates},
    {"save_image", 1101, 38, 38, K::kButton, kButtonStates},
    {"avi_convert", 1104, 38, 38, K::kButton, kButtonStates},
    {"watermark", 1099, 38, 38, K::kButton, kButtonStates},

    // Top right: window buttons. "restore" is the Maximize button while the window is maximized.
    {"option", 1108, 20, 20, K::kButton, kButtonStates},
    {"about", 1134, 20, 20, K::kButton, kButtonStates},
    {"minimize", 1133, 20, 20, K::kButton, kButtonStates},
    {"maximize", 1135, 20, 20, K::kButton, kButtonStates},
    {"restore", 0, 20, 20, K::kButton, kButtonStates},
    {"power", 1109, 20, 20, K::kButton, kButtonStates},

    // Bottom right: play controls, mute and the two sliders.
    {"back_step", 1114, 26, 26, K::kButton, kButtonStates},
    {"back_play", 1113, 26, 26, K::kButton, kButtonStates},
    {"pause", 1112, 34, 34, K::kButton, kButtonStates},
    {"play", 1111, 34, 34, K::kButton, kButtonStates},
    {"forw_step", 1115, 26, 26, K::kButton, kButtonStates},
    {"mute", 1409, 22, 22, K::kButton, kButtonStates},
    {"speed_channel", 1142, 290, 16, K::kSlider, kChannelStates},
    {"speed_thumb", 0, 11, 16, K::kSlider, kActiveStates},
    {"volume_channel", 1299, 118, 11, K::kSlider, kChannelStates},
    {"volume_thumb", 0, 7, 11, K::kSlider, kActiveStates},
    // The search slider is as wide as the form allows; its channel is stretched between its ends.
    {"search_channel", 1144, 784, 15, K::kSlider, kActiveStates},
    {"search_thumb", 0, 11, 15, K::kSlider, kActiveStates},

    {"cursor_zoom_in", kCursorZoomIn, 32, 32, K::kCursor, 0, 13, 13},
    {"cursor_zoom_out", kCursorZoomOut, 32, 32, K::kCursor, 0, 13, 13},
    {"cursor_pan", kCursorPan, 32, 32, K::kCursor, 0, 16, 16},
    {"cursor_drop", kCursorDrop, 32, 32, K::kCursor, 0, 2, 2},

    {"about_icon", 0, 48, 48, K::kIcon, 0},
    {"password_icon", kPasswordIconId, 32, 32, K::kIcon, 0},
    {"app_icon_16", 0, 16, 16, K::kIcon, 0},
    {"app_icon_22", 0, 22, 22, K::kIcon, 0},
    {"app_icon_24", 0, 24, 24, K::kIcon, 0},
    {"app_icon_32", 0, 32, 32, K::kIcon, 0},
    {"app_icon_48", 0, 48, 48, K::kIcon, 0},
    {"app_icon_64", 0, 64, 64, K::kIcon, 0},
    {"app_icon_128", 0, 128, 128, K::kIcon, 0},
    {"app_icon_256", 0, 256, 256, K::kIcon, 0},
};

}  // namespace

// The span views the static table itself, in table order, so it stays valid for the whole run.
std::span<const PictureSpec> PictureCatalog() {
    return kPictures;
}

// A linear scan with an exact, case-sensitive match. The first entry wins, so a duplicate name
// added further down could not be found.
const PictureSpec* FindPicture(std::string_view name) {
    for (const PictureSpec& spec : kPictures) {
        if (spec.name == name) return &spec;
    }
    return nullptr;
}

const PictureSpec* FindPictureById(int id) {
    // Zero marks entries without a number, and several share it. Without this test a lookup of 0
    // would return "restore", the first of them.
    if (id == 0) return nullptr;
    for (const PictureSpec& spec : kPictures) {
        if (spec.id == id) return &spec;
    }
    return nullptr;
}

std::string_view StateName(PictureState state) {
    switch (state) {
        case PictureState::kNormal:
            return "normal";
        case PictureState::kHover:
            return "hover";
        case PictureState::kPressed:
            return "pressed";
        case PictureState::kDisabled:
            return "disabled";
        case PictureState::kActive:
            return "active";
    }
    // Reached only by a value outside the enumeration, such as one made by a cast; it is then
    // named like the normal state.
    return "normal";
}

bool HasState(const PictureSpec& spec, PictureState state) {
    // "speed_channel" has the mask 1 | 8 = 9: hover is bit 2 and 9 & 2 = 0, so it is refused,
    // while disabled is bit 8 and passes. A mask of 0 would refuse every state, so stateless
    // pictures are answered apart and accept kNormal alone.
    return spec.states == 0 ? state == PictureState::kNormal : (spec.states & StateBit(state)) != 0;
}

std::string PictureFileName(const PictureSpec& spec, PictureState state, int scale) {
    std::string name(spec.name);
    if (spec.states != 0) {
        name += '_';
        name += StateName(state);
    }
    // A scale other than 2 names the plain file.
    if (scale == 2) name += "@2x";
    name += ".png";
    return name;
}

}  // namespace tarnwell::app
