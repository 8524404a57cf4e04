#include "media/colour/sampling_plan.h"

#include <algorithm>
#include <cstddef>

namespace tarnwell::media::colour {
namespace {

// The reads and masks of the blocks of one plane (sample column = columns[i] >> shift); false
// when some block needs more reads than a plan holds or the row is shorter than its reads.
bool PlanPlane(const std::vector<int>& columns, int shift, std::vector<SamplingPlan::Reads>& reads,
               std::vector<std::uint8_t>& masks) {
    constexpr int kBlock = SamplingPlan::kBlock;
    const std::size_t blocks = columns.size() / kBlock;
    reads.assign(blocks, {});
    masks.assign(blocks * SamplingPlan::kMaxLoads * kBlock, 0x80);
    int last = 0;  // the largest column: the reads may reach it, never past it
    for (const int c : columns) last = std::max(last, c >> shift);
    for (std::size_t b = 0; b < blocks; ++b) {
        const int* block = columns.data() + b * kBlock;
        int low = block[0] >> shift, high = low;
        for (int k = 1; k < kBlock; ++k) {
            low = std::min(low, block[k] >> shift);
            high = std::max(high, block[k] >> shift);
        }
        const int loads = (high - low) / kBlock + 1;
        if (loads > SamplingPlan::kMaxLoads || loads * kBlock > last + 1) return false;
        // Moved back when the reads would pass the largest column; they still cover the block.
        const int start = std::min(low, last + 1 - loads * kBlock);
        reads[b] = {start, loads};
        std::uint8_t* mask = masks.data() + b * SamplingPlan::kMaxLoads * kBlock;
        for (int k = 0; k < kBlock; ++k) {
            const int offset = (block[k] >> shift) - start;
            mask[(offset / kBlock) * kBlock + k] = static_cast<std::uint8_t>(offset % kBlock);
        }
    }
    return true;
}

}  // namespace

void SamplingPlan::Prepare(const int* from, int count) {
    columns.assign(from, from + std::max(count, 0));
    shuffles = PlanPlane(columns, 0, luma, lumaMasks) && PlanPlane(columns, 1, chroma, chromaMasks);
    if (!shuffles) {
        luma.clear();
        chroma.clear();
        lumaMasks.clear();
        chromaMasks.clear();
    }
}

}  // namespace tarnwell::media::colour
