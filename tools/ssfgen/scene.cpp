/*
 * Draws a repeatable test scene one picture at a time and says in a script what moves where and
 * when. DrawScene derives the script from the frame rate on each call, then layers background,
 * ramp, noise and the active objects into one I420 buffer. A picture depends only on the
 * arguments, so pictures may be drawn in any order. The one thing kept between calls is each
 * thread's last background.
 */
#include "ssfgen/scene.h"

#include <algorithm>
#include <cmath>

#include "ssfgen/noise_hash.h"

namespace tarnwell::ssfgen {
namespace {

// The still background: blocky texture at two scales, levels 60..170, so that the ramp never
// clips.
void DrawBackground(int w, int h, std::uint32_t seed, std::vector<std::uint8_t>& out) {
    out.resize(static_cast<std::size_t>(w) * h);
    auto lattice = [seed](int gx, int gy, std::uint32_t octave) {
        return LatticeValue(seed, gx, gy, octave);
    };
    for (int r = 0; r < h; ++r) {
        for (int c = 0; c < w; ++c) {
            // The coarse texture weighs three times the fine one, and t stays in 0..255. A t of
            // 128 gives level 115 and 255 gives 170; with the full ramp of 40 and noise of at most
            // 4 that is 214, below the clamp at 235.
            const int t = (lattice(c / 24, r / 24, 1) * 3 + lattice(c / 6, r / 6, 2)) / 4;
            out[static_cast<std::size_t>(r) * w + c] =
                static_cast<std::uint8_t>(60 + t * 110 / 255);
        }
    }
}

struct Box {
    int x = 0, y = 0, w = 0, h = 0;
};

// Where the object of `e` is in picture `index` (inside the event's pictures).
Box ObjectBox(const SceneEvent& e, int w, int h, int index) {
    const int rx = static_cast<int>(std::lround(e.region.x * w));
    const int ry = static_cast<int>(std::lround(e.region.y * h));
    const int rw = static_cast<int>(std::lround(e.region.w * w));
    const int rh = static_cast<int>(std::lround(e.region.h * h));
    const double area = 0.02 * w * h;
    Box b;
    b.w = std::min(rw, static_cast<int>(std::lround(std::sqrt(area))));
    // The height follows from the width actually used, which keeps the area near 2 % in a narrow
    // region. At 352x288 the object is normally 45x45, but the edge region is only 42 wide, so it
    // becomes 42x48.
    b.h = std::min(rh, static_cast<int>(std::lround(area / b.w)));
    // An event of a single picture would otherwise divide by zero; the half-second event is one at
    // 1 fps.
    const int span = std::max(1, e.lastPicture - e.firstPicture);
    const double f = static_cast<double>(index - e.firstPicture) / span;
    b.y = ry + static_cast<int>(std::lround(f * (rh - b.h)));
    b.x = e.atRightEdge ? w - b.w : rx + static_cast<int>(std::lround(f * (rw - b.w)));
    return b;
}

}  // namespace

SceneScript MakeSceneScript(int fps) {
    SceneScript s;
    const SceneRegion upperLeft{0.05, 0.08, 0.40, 0.35};
    s.events.push_back({"walker", upperLeft, 5 * fps, 8 * fps - 1, false});
    // At 15 fps this is picture 183, and the event ends at 190, between the key frames at 180 and
    // 195.
    const int half = 12 * fps + fps / 5;
    s.events.push_back({"half-second", {0.50, 0.55, 0.32, 0.35}, half, half + fps / 2, false});
    s.events.push_back({"edge", {0.88, 0.08, 0.12, 0.84}, 20 * fps, 23 * fps - 1, true});
    s.events.push_back({"after-cut", upperLeft, 54 * fps, 56 * fps - 1, false});
    s.rampFirst = 30 * fps;
    s.rampLast = 45 * fps;
    s.cutPicture = 50 * fps;
    s.quietRegion = {0.05, 0.60, 0.40, 0.30};
    return s;
}

void DrawScene(int w, int h, std::uint32_t seed, int fps, int index,
               std::vector<std::uint8_t>& i420) {
    const SceneScript script = MakeSceneScript(fps);
    const bool cut = index >= script.cutPicture;
    // The background is drawn once per size and phase.
    thread_local std::vector<std::uint8_t> background;
    // The starting key matches no normal size, so a thread's first call draws the background.
    thread_local std::uint64_t backgroundKey = ~0ULL;
    const std::uint32_t bgSeed = cut ? seed * 31U + 777U : seed;
    const std::uint64_t key = (static_cast<std::uint64_t>(bgSeed) << 32) ^
                              (static_cast<std::uint64_t>(w) << 16) ^ static_cast<std::uint64_t>(h);
    if (key != backgroundKey) {
        DrawBackground(w, h, bgSeed, background);
        backgroundKey = key;
    }
    int offset = 0;
    if (!cut && index >= script.rampFirst) {
        // Progress stops at rampLast, which holds the full rise until the cut. At 15 fps the ramp
        // runs from 450 to 675, so picture 500 gets 40 * 50 / 225 = 8.
        const int done = std::min(index, script.rampLast) - script.rampFirst;
        offset = SceneScript::kRampLevels * done / (script.rampLast - script.rampFirst);
    }
    const int cw = (w + 1) / 2;
    const int ch = (h + 1) / 2;
    // The fill of 128 leaves both chroma planes neutral; only luma is drawn below.
    i420.assign(static_cast<std::size_t>(w) * h + 2 * static_cast<std::size_t>(cw) * ch, 128);
    std::uint8_t* y = i420.data();
    for (int r = 0; r < h; ++r) {
        for (int c = 0; c < w; ++c) {
            const std::size_t p = static_cast<std::size_t>(r) * w + c;
            const int noise =
                static_cast<int>(NoiseHash(static_cast<std::uint32_t>(index) * 2654435761U ^
                                           static_cast<std::uint32_t>(p)) &
                                 7) -
                3;
            y[p] = static_cast<std::uint8_t>(std::clamp(background[p] + offset + noise, 16, 235));
        }
    }
    // Objects go on after ramp and noise, so their two levels stay exactly 220 and 30.
    for (const SceneEvent& e : script.events) {
        if (index < e.firstPicture || index > e.lastPicture) continue;
        const Box b = ObjectBox(e, w, h, index);
        for (int r = std::max(0, b.y); r < std::min(h, b.y + b.h); ++r) {
            for (int c = std::max(0, b.x); c < std::min(w, b.x + b.w); ++c) {
                // A checked pattern that moves with the object.
                const bool light = (((c - b.x) / 8) + ((r - b.y) / 8)) % 2 == 0;
                y[static_cast<std::size_t>(r) * w + c] = light ? 220 : 30;
            }
        }
    }
}

}  // namespace tarnwell::ssfgen
