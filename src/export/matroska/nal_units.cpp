/*
 * Rewrites H.264 and MPEG-4 Part 2 stream data into the forms a container track stores. H.264
 * units lose their start codes and gain four-byte lengths, and their parameter sets are gathered
 * into the AVC configuration record that announces that length size. For MPEG-4 the bytes ahead of
 * the first picture are cut out. The functions keep no state between calls, and an empty or false
 * result means the needed units were not found.
 */
#include "export/matroska/nal_units.h"

#include <cstring>

namespace tarnwell::avi {

namespace nal_detail {

// Returns the offset of the 00 00 01 at or after `from`, or `size` when there is none. In 65 00 00
// 00 01 67 the 01 is at 4 and the result is 2, so the extra zero of a four-byte start code stays
// in front of it.
std::size_t NextStartCode(const std::uint8_t* data, std::size_t size, std::size_t from) {
    // Looks for the 01 and then checks the two zeros before it: 01 is rarer than 00 in coded
    // pictures, and memchr is fast.
    std::size_t at = from + 2;
    while (at < size) {
        const void* one = std::memchr(data + at, 1, size - at);
        if (one == nullptr) return size;
        at = static_cast<std::size_t>(static_cast<const std::uint8_t*>(one) - data);
        if (data[at - 1] == 0 && data[at - 2] == 0) return at - 2;
        ++at;
    }
    return size;
}

}  // namespace nal_detail

bool AnnexBToLengthPrefixed(const std::uint8_t* data, std::size_t size,
                            std::vector<std::uint8_t>& out) {
    out.clear();
    // A three-byte start code becomes a four-byte length, so the output can outgrow the input by a
    // byte per unit; the 16 spare bytes usually avoid a second allocation.
    out.reserve(size + 16);
    bool any = false;
    ForEachNalUnit(data, size, [&](const std::uint8_t* nal, std::size_t n) {
        const auto length = static_cast<std::uint32_t>(n);
        // Big-endian, as the format asks: a unit of 700 bytes gets 00 00 02 BC.
        const std::uint8_t head[4] = {
            static_cast<std::uint8_t>(length >> 24), static_cast<std::uint8_t>(length >> 16),
            static_cast<std::uint8_t>(length >> 8), static_cast<std::uint8_t>(length)};
        out.insert(out.end(), head, head + 4);
        out.insert(out.end(), nal, nal + n);
        any = true;
    });
    return any;
}

namespace {

constexpr int kNalSps = 7;
constexpr int kNalPps = 8;

// Reads the bits of a NAL unit's payload with the emulation prevention bytes taken out.
class BitReader {
  public:
    BitReader(const std::uint8_t* data, std::size_t size) {
        for (std::size_t i = 0; i < size; ++i) {
            // Compares the raw input, not the bytes kept, so in 00 00 03 00 00 03 both 03 bytes
            // are dropped.
            if (i >= 2 && data[i] == 3 && data[i - 1] == 0 && data[i - 2] == 0) continue;
            m_bytes.push_back(data[i]);
        }
    }
    bool Ok() const { return m_ok; }
    unsigned Bit() {
        if (m_bit >= m_bytes.size() * 8) {
            // Stays false once set, so a caller can read several fields and check Ok once at the
            // end.
            m_ok = false;
            return 0;
        }
        const unsigned b = (m_bytes[m_bit / 8] >> (7 - m_bit % 8)) & 1u;
        ++m_bit;
        return b;
    }
    unsigned Bits(int n) {
        unsigned v = 0;
        for (int i = 0; i < n; ++i) v = (v << 1) | Bit();
        return v;
    }
    // Exp-Golomb, unsigned.
    unsigned Ue() {
        int zeros = 0;
        while (Bit() == 0 && m_ok && zeros < 32) ++zeros;
        // The loop has already consumed the 1 that ends the zeros. For 00101 there are two zeros
        // and the remaining bits are 01, giving 3 + 1 = 4.
        return (1u << zeros) - 1 + Bits(zeros);
    }

  private:
    std::vector<std::uint8_t> m_bytes;
    std::size_t m_bit = 0;
    bool m_ok = true;
};

void PutU16(std::vector<std::uint8_t>& out, std::size_t v) {
    out.push_back(static_cast<std::uint8_t>(v >> 8));
    out.push_back(static_cast<std::uint8_t>(v));
}

bool HighProfile(unsigned profile) {
    return profile == 100 || profile == 110 || profile == 122 || profile == 144;
}

}  // namespace

std::vector<std::uint8_t> AvcConfigurationRecord(const std::uint8_t* data, std::size_t size) {
    std::vector<std::vector<std::uint8_t>> sps, pps;
    ForEachNalUnit(data, size, [&](const std::uint8_t* nal, std::size_t n) {
        const int type = nal[0] & 0x1F;
        auto& list = type == kNalSps ? sps : pps;
        // A sequence parameter set needs four bytes because its profile, constraint and level
        // bytes are copied into the record below. For other unit types `list` is chosen but not
        // used.
        if ((type == kNalSps && n >= 4) || type == kNalPps) {
            std::vector<std::uint8_t> unit(nal, nal + n);
            bool seen = false;
            for (const auto& u : list) seen = seen || u == unit;
            // Repeated sets are stored once. The record holds each length in 16 bits and the
            // sequence set count in five, hence the limits.
            if (!seen && n <= 0xFFFF && list.size() < 31) list.push_back(std::move(unit));
        }
    });
    if (sps.empty() || pps.empty()) return {};
    const std::vector<std::uint8_t>& first = sps.front();
    // 0xFF is six reserved one bits and the length size minus one, 3, matching
    // AnnexBToLengthPrefixed. One sequence parameter set makes the last byte 0xE1.
    std::vector<std::uint8_t> out = {
        1, first[1], first[2], first[3], 0xFF, static_cast<std::uint8_t>(0xE0 | sps.size())};
    for (const auto& s : sps) {
        PutU16(out, s.size());
        out.insert(out.end(), s.begin(), s.end());
    }
    out.push_back(static_cast<std::uint8_t>(pps.size()));
    for (const auto& p : pps) {
        PutU16(out, p.size());
        out.insert(out.end(), p.begin(), p.end());
    }
    if (HighProfile(first[1])) {
        // The high profiles add the chroma format and bit depths, read from the sequence
        // parameter set.
        BitReader bits(first.data() + 1, first.size() - 1);
        bits.Bits(24);  // profile, constraint flags, level
        bits.Ue();      // seq_parameter_set_id
        const unsigned chroma = bits.Ue();
        if (chroma == 3) bits.Bit();  // separate_colour_plane_flag
        const unsigned lumaDepth = bits.Ue();
        const unsigned chromaDepth = bits.Ue();
        // Depths are stored less 8, with the reserved bits set: 4:2:0 at 8 bits gives FD F8 F8 00.
        // If the fields cannot be read or are out of range, the record ends without these bytes.
        if (bits.Ok() && chroma <= 3 && lumaDepth <= 7 && chromaDepth <= 7) {
            out.push_back(static_cast<std::uint8_t>(0xFC | chroma));
            out.push_back(static_cast<std::uint8_t>(0xF8 | lumaDepth));
            out.push_back(static_cast<std::uint8_t>(0xF8 | chromaDepth));
            out.push_back(0);  // no sequence parameter set extensions
        }
    }
    return out;
}

std::vector<std::uint8_t> Mpeg4StreamHeaders(const std::uint8_t* data, std::size_t size) {
    std::size_t code = nal_detail::NextStartCode(data, size, 0);
    // 0xB6 marks a coded picture; other start codes are passed over, each search resuming at the
    // code byte.
    while (code + 3 < size && data[code + 3] != 0xB6)
        code = nal_detail::NextStartCode(data, size, code + 3);
    // No picture was found, so where the headers end is unknown. A picture at offset 0 also gives
    // an empty result, through the copy below.
    if (code + 3 >= size) return {};
    return std::vector<std::uint8_t>(data, data + code);
}

}  // namespace tarnwell::avi
