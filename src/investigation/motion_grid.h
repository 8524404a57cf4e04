#pragma once
// The coarse motion grid: for each analysed picture, 16 x 16 cells over the picture, each with
// how much it changed since the picture before, in a way that a user would call motion.
//
// The rule, per picture against the one before it (luma, every fourth pixel of every second
// row):
// - each cell's mean difference is taken; their median is the picture-wide brightness change
//   (a drifting exposure, a ramp of daylight), which is taken off every pixel first, to the
//   nearest level;
// - each cell's change is then its mean absolute difference, and the median of those over the
//   picture is the noise floor (sensor noise, compression flicker, a key frame's fresh noise),
//   taken off every cell;
// - a cell moves when what is left reaches kMovingLevels luma levels: an object of ~2 % of the
//   picture crossing it changes a third of its pixels by tens of levels;
// - a picture whose noise floor reaches kCutLevels, most of it changed at once, is a scene cut
//   (the camera turned, switched to night mode, a new view): it counts as no motion, and the
//   analysis goes on from the new view.
// Cell values are stored in quarter levels above the floor, at most 255.
//
// Threads: one analyser per thread. Ownership: the analyser copies what it keeps of a picture.

#include <array>
#include <cstdint>
#include <vector>

namespace tarnwell::investigation {

constexpr int kGridSide = 16;
constexpr int kGridCells = kGridSide * kGridSide;
// A cell value at or above this moves (kMovingLevels luma levels, in quarter levels).
constexpr int kMovingLevels = 6;
constexpr std::uint8_t kMovingValue = kMovingLevels * 4;
// A picture whose median cell changed this much is a cut.
constexpr double kCutLevels = 10.0;

struct MotionPicture {
    std::uint32_t time_ms = 0;
    std::array<std::uint8_t, kGridCells> cells{};  // row by row from the top left
};

class MotionAnalyser {
  public:
    enum class Verdict {
        kFirst,    // nothing to compare with yet
        kPicture,  // `out` holds the picture's grid
        kCut,      // a scene cut; no motion
    };

    // Analyses a luma plane of width x height, rows `pitch` bytes apart.
    Verdict Feed(const std::uint8_t* y, int pitch, int width, int height, std::uint32_t time_ms,
                 MotionPicture& out);
    // Forgets the picture before: the next one starts afresh (after a stretch not decoded).
    void Reset() { m_previous.clear(); }

  private:
    std::vector<std::uint8_t> m_previous;  // subsampled luma
    std::vector<std::uint8_t> m_current;
    std::vector<std::int16_t> m_difference;         // current - previous
    std::array<int, kGridSide + 1> m_columnEdge{};  // subsampled column where each cell starts
    std::vector<int> m_rowCell;                     // grid row of each subsampled row
    int m_width = 0;
    int m_height = 0;
};

}  // namespace tarnwell::investigation
