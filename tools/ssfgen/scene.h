#pragma once
// A scripted scene for testing motion search: a fixed camera's quiet view (a still textured
// background with sensor noise on every picture) through which objects move in known regions at
// known pictures, a slow brightness ramp and a scene cut. The script is the truth a search is
// checked against.
//
// Plain functions; any thread.

#include <cstdint>
#include <string>
#include <vector>

namespace tarnwell::ssfgen {

// A part of the picture in fractions of its width and height.
struct SceneRegion {
    double x = 0;
    double y = 0;
    double w = 0;
    double h = 0;
};

// An object of about 2 % of the picture, moving while it is shown, inside `region` in the
// pictures first..last (inclusive).
struct SceneEvent {
    std::string name;
    SceneRegion region;
    int firstPicture = 0;
    int lastPicture = 0;
    bool atRightEdge = false;  // the object touches the picture's right edge
};

struct SceneScript {
    std::vector<SceneEvent> events;
    // The brightness rises by kRampLevels from rampFirst to rampLast and stays up until the cut.
    int rampFirst = 0;
    int rampLast = 0;
    int cutPicture = 0;       // the first picture of another background
    SceneRegion quietRegion;  // where nothing ever moves
    static constexpr int kRampLevels = 40;
};

// The script for `fps` pictures a second; the scene lasts 60 seconds:
// 5-8 s an object in the upper left, 12.2 s for half a second one in the lower middle (between
// two key frames when they come every second), 20-23 s one along the right edge, the ramp from
// 30 to 45 s, the cut at 50 s, and 54-56 s an object in the upper left again.
SceneScript MakeSceneScript(int fps);

// Draws picture `index` of the scene as tightly packed I420 of w x h.
void DrawScene(int w, int h, std::uint32_t seed, int fps, int index,
               std::vector<std::uint8_t>& i420);

}  // namespace tarnwell::ssfgen
