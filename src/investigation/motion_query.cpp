/*
 * Turns a region given in fractions of the picture into grid cells, and an index's motion pictures
 * into the time intervals in which those cells moved. It works on the finished index alone, so
 * another region or minimum length needs no new decoding.
 */
#include "investigation/motion_query.h"

#include <algorithm>
#include <cstdio>

namespace tarnwell::investigation {

bool ParseRegion(const std::string& text, Region& out) {
    char tail = 0;
    Region r;
    // `tail` catches anything after the fourth number: "0,0,1,1x" converts five items and is
    // refused.
    if (std::sscanf(text.c_str(), "%lf,%lf,%lf,%lf%c", &r.x, &r.y, &r.w, &r.h, &tail) != 4)
        return false;
    constexpr double kSlack = 1e-9;
    // The test is written as a negation so that a NaN, which %lf accepts, fails it. The slack
    // admits sums that rounding lifts just above 1.
    if (!(r.x >= 0 && r.y >= 0 && r.w > 0 && r.h > 0 && r.x + r.w <= 1 + kSlack &&
          r.y + r.h <= 1 + kSlack)) {
        return false;
    }
    out = r;
    return true;
}

// A cell belongs when its centre lies inside: x 0 and w 0.5 take columns 0 to 7.
std::vector<int> RegionCells(const Region& region) {
    std::vector<int> cells;
    for (int row = 0; row < kGridSide; ++row) {
        for (int col = 0; col < kGridSide; ++col) {
            const double cx = (col + 0.5) / kGridSide;
            const double cy = (row + 0.5) / kGridSide;
            if (cx >= region.x && cx < region.x + region.w && cy >= region.y &&
                cy < region.y + region.h) {
                cells.push_back(row * kGridSide + col);
            }
        }
    }
    // A region between centres would match nothing, so the cell under its middle is taken: x 0.5
    // and w 0.02 give 0.51 x 16, column 8.
    if (cells.empty()) {
        const int col =
            std::min(kGridSide - 1, static_cast<int>((region.x + region.w / 2) * kGridSide));
        const int row =
            std::min(kGridSide - 1, static_cast<int>((region.y + region.h / 2) * kGridSide));
        cells.push_back(row * kGridSide + col);
    }
    return cells;
}

std::vector<MotionInterval> RegionMotion(const FileIndex& index, const Region& region,
                                         double minSeconds) {
    const std::vector<int> cells = RegionCells(region);
    std::vector<std::pair<std::uint32_t, int>> moving;  // time, peak
    for (const MotionPicture& p : index.motion) {
        int peak = 0;
        for (int c : cells) peak = std::max(peak, static_cast<int>(p.cells[c]));
        if (peak >= kMovingValue) moving.emplace_back(p.time_ms, peak);
    }
    // Pictures leave a decoder in display order, but stretches of B-frames may not.
    std::sort(moving.begin(), moving.end());
    std::vector<MotionInterval> out;
    for (const auto& [time, peak] : moving) {
        // The gap is measured from the interval's last moving picture, not its start, so steady
        // motion can extend it without limit.
        if (out.empty() || time > out.back().end_ms + kJoinGap_ms) {
            out.push_back({time, time, peak});
        } else {
            out.back().end_ms = time;
            out.back().peak = std::max(out.back().peak, peak);
        }
    }
    const auto tooShort = [minSeconds](const MotionInterval& i) {
        // An interval of exactly the minimum stays. A single picture has length 0 and survives
        // only when no positive minimum is asked.
        return (i.end_ms - i.start_ms) < minSeconds * 1000.0;
    };
    out.erase(std::remove_if(out.begin(), out.end(), tooShort), out.end());
    return out;
}

}  // namespace tarnwell::investigation
