#include "platform/bit_array.h"

#include <cstring>

namespace tarnwell {

void Cmf_ut_arr_bit::SetBitCount(std::uint32_t bitCount) {
    m_pBytes.reset();
    m_nByteCount = 0;
    m_nBitCount = 0;
    m_nBitCount = bitCount;
    m_nByteCount = bitCount / 8 + (bitCount % 8 != 0 ? 1 : 0);
    if (m_nByteCount > 0) m_pBytes = std::make_unique<std::uint8_t[]>(m_nByteCount);
}

void Cmf_ut_arr_bit::Load(const std::uint8_t* bytes) {
    if (!m_pBytes || bytes == nullptr) return;
    std::memcpy(m_pBytes.get(), bytes, m_nByteCount);
}

int Cmf_ut_arr_bit::GetBit(std::uint32_t i, std::uint8_t& out) const {
    if (i / 8 >= m_nByteCount) return 0;
    out = static_cast<std::uint8_t>((m_pBytes[i / 8] >> (7 - i % 8)) & 1);
    return 1;
}

}  // namespace tarnwell
