#pragma once
// CellConverter: turns a decoded picture (planar I420) straight into the 32-bit top-down image a
// window cell shows, at the cell's size, by nearest-neighbour sampling (NearestSource). Every
// output pixel is the converter's RGB for the source pixel it samples, so the result equals
// converting the whole picture with ColourConverter and then scaling it, byte for byte — but
// only the cell's pixels are converted, which for 16 cells in one window is a small part of the
// picture.
//
// The per-pixel arithmetic is ColourConverter's (the fast kernels where the processor has them,
// the plain tables otherwise; forced like the converter's with SetFastPath), done by the
// kernels that write the 32-bit words in one pass: a row at 1:1 straight from the planes, any
// other row by sampling the columns it shows.
//
// Threads: one thread at a time per object. Ownership: the object owns its sampling plan; the
// caller owns the planes and the destination.

#include <cstdint>
#include <vector>

#include "media/colour/colour_kernels.h"
#include "render/picture_geometry.h"

namespace tarnwell::render {

// A picture as the decoders hand it out: chroma rows pitch[1] / pitch[2] apart, half the width.
struct I420View {
    const std::uint8_t* plane[3] = {nullptr, nullptr, nullptr};
    int pitch[3] = {0, 0, 0};
    int width = 0;
    int height = 0;
    // 0 or 1: the picture is shown deinterlaced, rows 2k and 2k + 1 of each plane both taken
    // from row 2k + doubledField (as media::DoubleField writes them); -1: as it is.
    int doubledField = -1;
};

// The row of plane `p` (0 luma) that row `row` of `picture` shows, after field doubling.
int ShownRow(const I420View& picture, int p, int row);

class CellConverter {
  public:
    CellConverter();

    void SetFastPath(bool fast);
    bool FastPath() const { return m_fastPath; }
    // The fast path on the given kernel set (the processor must run it): the SIMD sets are
    // compared with the plain C++ one this way.
    void UseKernels(const media::colour::RowKernels& kernels);

    // Fills destinationWidth x destinationHeight pixels (0xFFRRGGBB words, rows `stride` bytes
    // apart, top row first) from the part `source` of `picture`, which must lie inside it.
    // False (nothing written) for an empty or outlying rectangle.
    bool Convert(const I420View& picture, const PixelRect& source, std::uint8_t* destination,
                 int destinationWidth, int destinationHeight, int stride);

  private:
    bool m_fastPath = true;
    media::colour::I420ToRgb32RowFn m_row = nullptr;
    media::colour::I420ToRgb32SampleFn m_sample = nullptr;
    std::vector<int> m_columns;
    // Prepared again only when the sampled span or the cell's width changes, which decide the
    // columns: most pictures of a cell reuse the plan without working the columns out again.
    media::colour::SamplingPlan m_plan;
    int m_planLeft = 0, m_planWidth = 0, m_planDestinationWidth = 0;
};

}  // namespace tarnwell::render
