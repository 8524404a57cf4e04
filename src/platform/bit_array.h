#pragma once
// BitArray: a packed bit array, most significant bit first (bit i is bit 7 - i % 8 of
// byte i / 8). The demultiplexer unpacks a video information chunk's cell map with it.
//
// Threads: none of its own; one owner at a time. Ownership: owns its byte buffer.

#include <cstdint>
#include <memory>

namespace tarnwell::platform {

class BitArray {
  public:
    BitArray() = default;
    BitArray(const BitArray&) = delete;
    BitArray& operator=(const BitArray&) = delete;

    // Drops the old contents; then ceil(bitCount / 8) zero bytes.
    void SetBitCount(std::uint32_t bitCount);
    // Copies ByteCount() bytes from `bytes` when a buffer exists.
    void Load(const std::uint8_t* bytes);
    // 1 and the bit (0 or 1) in `out` when bit i lies inside the bytes; else 0, `out` untouched.
    int GetBit(std::uint32_t i, std::uint8_t& out) const;

    std::uint32_t ByteCount() const { return m_byteCount; }
    std::uint32_t BitCount() const { return m_bitCount; }

  private:
    std::unique_ptr<std::uint8_t[]> m_bytes;
    std::uint32_t m_byteCount = 0;
    std::uint32_t m_bitCount = 0;
};

}  // namespace tarnwell::platform
