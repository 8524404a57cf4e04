#pragma once
// Motion in a region of the picture, from a file's index: the intervals in which any of the
// region's grid cells moved.
//
// A region's cells are those whose centre lies inside it (the one cell under its centre when it
// is smaller than a cell). Moving pictures less than kJoinGap_ms apart make one interval; an
// interval runs from its first moving picture to its last.
//
// Plain functions; any thread.

#include <cstdint>
#include <string>
#include <vector>

#include "investigation/file_index.h"

namespace tarnwell::investigation {

// A part of the picture in fractions of its width and height, 0..1.
struct Region {
    double x = 0;
    double y = 0;
    double w = 1;
    double h = 1;
};

constexpr std::uint32_t kJoinGap_ms = 500;

struct MotionInterval {
    std::uint32_t start_ms = 0;
    std::uint32_t end_ms = 0;
    int peak = 0;  // the largest cell value inside, in quarter luma levels
};

// Parses "X,Y,W,H"; false when it is not four numbers, or not a non-empty part of the picture.
bool ParseRegion(const std::string& text, Region& out);

// The grid cells of a region.
std::vector<int> RegionCells(const Region& region);

// The intervals of at least `minSeconds`, in time order.
std::vector<MotionInterval> RegionMotion(const FileIndex& index, const Region& region,
                                         double minSeconds);

}  // namespace tarnwell::investigation
