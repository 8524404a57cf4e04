#pragma once
// The light cipher of enciphered backups: a P-array of 10 words keyed the Blowfish way and
// mixed by a short exchange, then applied as an XOR mask on 8-byte blocks of two little-endian
// words.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tarnwell::ssf {

class LightCipher {
  public:
    static constexpr std::size_t kMaxKeyBytes = 40;

    // Unkeyed: the first 10 words of the Blowfish P-array.
    LightCipher();

    // Resets the P-array and schedules `key` (its first 40 bytes when longer). An empty key only
    // runs the mixing step.
    void SetKey(const std::uint8_t* key, std::size_t length);

    bool IsKeyed() const { return m_keyed; }
    // The key bytes last scheduled.
    const std::vector<std::uint8_t>& Key() const { return m_key; }

    // floor(n / 8) blocks in place; the bytes past the last whole block stay as they are.
    void Decipher(std::uint8_t* data, std::size_t n) const;
    void Encipher(std::uint8_t* data, std::size_t n) const;

    std::uint32_t P(std::size_t i) const { return m_p[i]; }

  private:
    // The recorder also runs the mixing step over a copy of the Blowfish S-boxes; nothing reads
    // them afterwards, so they are not kept.
    std::array<std::uint32_t, 10> m_p{};
    std::vector<std::uint8_t> m_key;
    bool m_keyed = false;
};

}  // namespace tarnwell::ssf
