#pragma once
// Standard Blowfish: 16 rounds, keys of 1 to 72 bytes, electronic-codebook mode over 8-byte
// blocks whose two halves are big-endian words.

#include <cstddef>
#include <cstdint>

namespace tarnwell::ssf {

class Blowfish {
  public:
    static constexpr std::size_t kMaxKeyBytes = 72;

    // Unkeyed: the initial tables.
    Blowfish();
    virtual ~Blowfish();

    // Resets the tables and schedules `key`. Keys longer than 72 bytes use their first 72; an
    // empty key leaves the tables at their initial values.
    void SetKey(const std::uint8_t* key, std::size_t length);

    void EncryptBlock(std::uint32_t& left, std::uint32_t& right) const;
    void DecryptBlock(std::uint32_t& left, std::uint32_t& right) const;

    // floor(n / 8) blocks from `source` to `destination` (which may be the same buffer). The
    // destination bytes past the last whole block are not written.
    void DecipherEcb(const std::uint8_t* source, std::uint8_t* destination, std::size_t n) const;
    void EncipherEcb(const std::uint8_t* source, std::uint8_t* destination, std::size_t n) const;

  private:
    std::uint32_t F(std::uint32_t x) const {
        return ((m_s[0][x >> 24] + m_s[1][(x >> 16) & 0xFF]) ^ m_s[2][(x >> 8) & 0xFF]) +
               m_s[3][x & 0xFF];
    }

    std::uint32_t m_p[18];
    std::uint32_t m_s[4][256];
};

}  // namespace tarnwell::ssf
