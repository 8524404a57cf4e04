#pragma once
// SamplingPlan: a column table for nearest sampling of picture rows (pixel i of an output row
// from column columns[i] of the source row), prepared once for all rows of a picture. Besides
// the columns it holds, per block of 16 output pixels and per plane (luma; chroma at half the
// column), where to read the source bytes 16 at a time and the byte shuffles that pick the
// samples out of them, so that a SIMD kernel samples 16 pixels with a few loads and shuffles
// instead of 16 byte loads. The reads stay between column 0 and the largest column of the
// table; a table whose blocks would need more than kMaxLoads reads (a picture shrunk more than
// about four times) or whose rows are too short has no shuffles, and kernels use the columns.
//
// Threads: a plan is a value; kernels only read it. Ownership: the plan owns its tables.

#include <cstdint>
#include <vector>

namespace tarnwell::media::colour {

struct SamplingPlan {
    static constexpr int kBlock = 16;
    static constexpr int kMaxLoads = 8;

    // The reads of one block in one plane: `loads` times 16 bytes from `start` on.
    struct Reads {
        int start = 0;
        int loads = 0;
    };

    std::vector<int> columns;
    // Per whole block (columns.size() / kBlock of them), when `shuffles`.
    bool shuffles = false;
    std::vector<Reads> luma, chroma;
    // kMaxLoads masks of 16 bytes per block: byte k of mask j is the offset of pixel k's sample
    // in read j, or 0x80 when read j does not hold it.
    std::vector<std::uint8_t> lumaMasks, chromaMasks;

    // Prepares the plan for `count` columns, each >= 0.
    void Prepare(const int* from, int count);
};

}  // namespace tarnwell::media::colour
