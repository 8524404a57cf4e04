#pragma once
// The framing Matroska needs around a recording's own coded frames: H.264 frames are recorded as
// Annex B byte streams (start codes between NAL units), Matroska stores NAL units behind 4-byte
// lengths and the sequence and picture parameter sets in the track's configuration record;
// MPEG-4 Part 2 keeps its stream headers (VOS, VO, VOL) in the track too. Nothing inside a NAL
// unit or a picture changes.
//
// Plain functions; any thread.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tarnwell::avi {

// Calls `nal(begin, size)` for every NAL unit of an Annex B frame, in order: the bytes between
// one start code (00 00 01, or 00 00 00 01) and the next, trailing zero bytes dropped. Bytes
// before the first start code belong to no NAL unit.
template <typename F>
void ForEachNalUnit(const std::uint8_t* data, std::size_t size, F&& nal);

// The frame's NAL units, each behind its length as a 4-byte big-endian number, appended to
// `out` (cleared first). False when the frame holds no NAL unit.
bool AnnexBToLengthPrefixed(const std::uint8_t* data, std::size_t size,
                            std::vector<std::uint8_t>& out);

// The AVC decoder configuration record (ISO/IEC 14496-15) for the sequence and picture
// parameter sets of an Annex B frame, with 4-byte NAL lengths; empty when the frame carries no
// sequence parameter set or no picture parameter set.
std::vector<std::uint8_t> AvcConfigurationRecord(const std::uint8_t* data, std::size_t size);

// The MPEG-4 Part 2 stream headers a key frame carries in front of its first picture (the bytes
// before the first VOP start code 00 00 01 B6); empty when it starts with the picture.
std::vector<std::uint8_t> Mpeg4StreamHeaders(const std::uint8_t* data, std::size_t size);

// --- implementation ---

namespace nal_detail {
// The offset of the next 00 00 01 at or after `from`, or `size` when there is none.
std::size_t NextStartCode(const std::uint8_t* data, std::size_t size, std::size_t from);
}  // namespace nal_detail

template <typename F>
void ForEachNalUnit(const std::uint8_t* data, std::size_t size, F&& nal) {
    std::size_t code = nal_detail::NextStartCode(data, size, 0);
    while (code < size) {
        const std::size_t begin = code + 3;
        const std::size_t next = nal_detail::NextStartCode(data, size, begin);
        std::size_t end = next;
        while (end > begin && data[end - 1] == 0) --end;
        if (end > begin) nal(data + begin, end - begin);
        code = next;
    }
}

}  // namespace tarnwell::avi
