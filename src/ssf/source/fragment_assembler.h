#pragma once
// Joins the parts of a fragmented video frame. The parts arrive in order; a frame is complete
// when the header bytes and payload bytes gathered add up to the announced total. Parts that
// would overflow the total drop the frame.

#include <cstdint>
#include <optional>
#include <vector>

#include "ssf/format/record_head.h"

namespace tarnwell::ssf {

struct AssembledFrame {
    std::vector<std::uint8_t> payload;
    std::uint32_t time_ms = 0;
    bool keyFrame = false;
};

class FragmentAssembler {
  public:
    // Feeds one fragmented part; returns the frame when this part completes it.
    std::optional<AssembledFrame> Add(const RecordHeader& header, const std::uint8_t* payload);
    // Drops a half-assembled frame (a whole record of the stream arrived in between).
    void Discard();
    bool InProgress() const { return m_active; }

  private:
    bool m_active = false;
    RecordHeader m_first;
    std::vector<std::uint8_t> m_buffer;
    std::uint64_t m_headerBytes = 0;
};

}  // namespace tarnwell::ssf
