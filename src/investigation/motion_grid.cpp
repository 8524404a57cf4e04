/*
 * Measures, cell by cell, how much a luma picture differs from the one before it. Feed goes over a
 * thinned copy twice: first for signed differences, whose median gives the brightness change, then
 * for absolute differences with that change removed. The thinned picture is kept after each call,
 * whatever the verdict, so the next call compares with it. `out` is written only for kPicture.
 */
#include "investigation/motion_grid.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace tarnwell::investigation {
namespace {

// Takes a copy because nth_element reorders it, while the caller still needs its values in cell
// order. Of the 256 values it returns the upper of the middle two.
double Median(std::array<double, kGridCells> v) {
    std::nth_element(v.begin(), v.begin() + kGridCells / 2, v.end());
    return v[kGridCells / 2];
}

}  // namespace

MotionAnalyser::Verdict MotionAnalyser::Feed(const std::uint8_t* y, int pitch, int width,
                                             int height, std::uint32_t time_ms,
                                             MotionPicture& out) {
    // Every fourth pixel of every second row: a cell of the smallest pictures still holds some
    // fifty samples, and the work stays well below the decoding's.
    const int sw = width / 4;
    const int sh = height / 2;
    if (width != m_width || height != m_height) {
        m_width = width;
        m_height = height;
        m_previous.clear();
        // Widths that do not divide evenly give cells of unequal span: 360 pixels make 90 samples,
        // with edges at 0, 5, 11, 16 and so on.
        for (int k = 0; k <= kGridSide; ++k) m_columnEdge[k] = k * sw / kGridSide;
        m_rowCell.resize(static_cast<std::size_t>(sh));
        for (int r = 0; r < sh; ++r) m_rowCell[r] = r * kGridSide / sh;
    }
    const std::size_t n = static_cast<std::size_t>(sw) * sh;
    // This must be settled before the resize below makes the sizes equal. Pictures under 64 x 32
    // give fewer than 16 samples a side, which leaves cells empty, so they stay at kFirst.
    const bool first = m_previous.size() != n || sw < kGridSide || sh < kGridSide;
    m_current.resize(n);
    m_previous.resize(n);
    m_difference.resize(n);
    // The mean difference of each cell first, then, with the picture-wide change taken off, the
    // mean absolute difference: integer sums, cell span by cell span.
    std::array<std::int64_t, kGridCells> sum{};
    std::array<std::int64_t, kGridCells> count{};
    for (int r = 0; r < sh; ++r) {
        const std::uint8_t* row = y + static_cast<std::ptrdiff_t>(2 * r) * pitch;
        const std::size_t base = static_cast<std::size_t>(r) * sw;
        std::uint8_t* cur = m_current.data() + base;
        const std::uint8_t* prev = m_previous.data() + base;
        std::int16_t* diff = m_difference.data() + base;
        const int cellRow = m_rowCell[r] * kGridSide;
        for (int k = 0; k < kGridSide; ++k) {
            int s = 0;
            for (int c = m_columnEdge[k]; c < m_columnEdge[k + 1]; ++c) {
                cur[c] = row[4 * c];
                const int d = static_cast<int>(cur[c]) - prev[c];
                diff[c] = static_cast<std::int16_t>(d);
                s += d;
            }
            sum[cellRow + k] += s;
            count[cellRow + k] += m_columnEdge[k + 1] - m_columnEdge[k];
        }
    }
    if (first) {
        m_previous.swap(m_current);
        return Verdict::kFirst;
    }
    std::array<double, kGridCells> mean{};
    for (int k = 0; k < kGridCells; ++k)
        mean[k] = count[k] ? static_cast<double>(sum[k]) / static_cast<double>(count[k]) : 0.0;
    // If the picture brightens by 3 levels, a still pixel's difference of 3 becomes 0 and an
    // object's 40 becomes 37.
    const int offset = static_cast<int>(std::lround(Median(mean)));
    std::array<std::int64_t, kGridCells> absolute{};
    for (int r = 0; r < sh; ++r) {
        const std::int16_t* row = m_difference.data() + static_cast<std::size_t>(r) * sw;
        const int cellRow = m_rowCell[r] * kGridSide;
        for (int k = 0; k < kGridSide; ++k) {
            int s = 0;
            for (int c = m_columnEdge[k]; c < m_columnEdge[k + 1]; ++c)
                s += std::abs(row[c] - offset);
            absolute[cellRow + k] += s;
        }
    }
    std::array<double, kGridCells> change{};
    for (int k = 0; k < kGridCells; ++k) {
        change[k] =
            count[k] ? static_cast<double>(absolute[k]) / static_cast<double>(count[k]) : 0.0;
    }
    const double floor = Median(change);
    // Swapping before the cut test makes the new view the reference for the next picture.
    m_previous.swap(m_current);
    if (floor >= kCutLevels) return Verdict::kCut;
    out.time_ms = time_ms;
    for (int k = 0; k < kGridCells; ++k) {
        // A change of 8.5 over a floor of 2 gives 6.5 x 4 = 26, which reaches kMovingValue (24).
        const double above = std::max(0.0, change[k] - floor) * 4.0;
        out.cells[k] = static_cast<std::uint8_t>(std::min(255.0, std::round(above)));
    }
    return Verdict::kPicture;
}

}  // namespace tarnwell::investigation
