#include "investigation/motion_grid.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace tarnwell::investigation {
namespace {

double Median(std::array<double, kGridCells> v) {
    std::nth_element(v.begin(), v.begin() + kGridCells / 2, v.end());
    return v[kGridCells / 2];
}

}  // namespace

MotionAnalyser::Verdict MotionAnalyser::Feed(const std::uint8_t* y, int pitch, int width,
                                             int height, std::uint32_t time_ms,
                                             MotionPicture& out) {
    const int sw = width / 2;
    const int sh = height / 2;
    if (width != m_width || height != m_height) {
        m_width = width;
        m_height = height;
        m_previous.clear();
        m_cellOf.resize(static_cast<std::size_t>(sw) * sh);
        for (int r = 0; r < sh; ++r) {
            for (int c = 0; c < sw; ++c) {
                m_cellOf[static_cast<std::size_t>(r) * sw + c] = static_cast<std::uint16_t>(
                    (r * kGridSide / sh) * kGridSide + c * kGridSide / sw);
            }
        }
    }
    m_current.resize(static_cast<std::size_t>(sw) * sh);
    for (int r = 0; r < sh; ++r) {
        const std::uint8_t* row = y + static_cast<std::ptrdiff_t>(2 * r) * pitch;
        std::uint8_t* dst = m_current.data() + static_cast<std::size_t>(r) * sw;
        for (int c = 0; c < sw; ++c) dst[c] = row[2 * c];
    }
    if (m_previous.size() != m_current.size() || sw == 0 || sh == 0) {
        m_previous.swap(m_current);
        return Verdict::kFirst;
    }
    std::array<double, kGridCells> sum{};
    std::array<int, kGridCells> count{};
    const std::size_t n = m_current.size();
    for (std::size_t i = 0; i < n; ++i) {
        sum[m_cellOf[i]] += static_cast<int>(m_current[i]) - static_cast<int>(m_previous[i]);
        ++count[m_cellOf[i]];
    }
    std::array<double, kGridCells> mean{};
    for (int k = 0; k < kGridCells; ++k) mean[k] = count[k] ? sum[k] / count[k] : 0.0;
    const double offset = Median(mean);
    std::array<double, kGridCells> change{};
    for (std::size_t i = 0; i < n; ++i) {
        change[m_cellOf[i]] +=
            std::abs(static_cast<int>(m_current[i]) - static_cast<int>(m_previous[i]) - offset);
    }
    for (int k = 0; k < kGridCells; ++k) change[k] = count[k] ? change[k] / count[k] : 0.0;
    const double floor = Median(change);
    m_previous.swap(m_current);
    if (floor >= kCutLevels) return Verdict::kCut;
    out.time_ms = time_ms;
    for (int k = 0; k < kGridCells; ++k) {
        const double above = std::max(0.0, change[k] - floor) * 4.0;
        out.cells[k] = static_cast<std::uint8_t>(std::min(255.0, std::round(above)));
    }
    return Verdict::kPicture;
}

}  // namespace tarnwell::investigation
