/*
 * Sizes, fills and reads a packed bit buffer. SetBitCount has to come first, since Load copies
 * nothing until a buffer exists.
 */
#include "platform/bit_array.h"

#include <cstring>

namespace tarnwell::platform {

void BitArray::SetBitCount(std::uint32_t bitCount) {
    m_bytes.reset();
    m_byteCount = 0;
    m_bitCount = 0;
    m_bitCount = bitCount;
    // Rounds up without overflow: 10 bits give 1 + 1 = 2 bytes.
    m_byteCount = bitCount / 8 + (bitCount % 8 != 0 ? 1 : 0);
    if (m_byteCount > 0) m_bytes = std::make_unique<std::uint8_t[]>(m_byteCount);
}

void BitArray::Load(const std::uint8_t* bytes) {
    if (!m_bytes || bytes == nullptr) return;
    std::memcpy(m_bytes.get(), bytes, m_byteCount);
}

int BitArray::GetBit(std::uint32_t i, std::uint8_t& out) const {
    if (i / 8 >= m_byteCount) return 0;
    out = static_cast<std::uint8_t>((m_bytes[i / 8] >> (7 - i % 8)) & 1);
    return 1;
}

}  // namespace tarnwell::platform
