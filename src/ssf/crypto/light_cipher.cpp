/*
 * Swaps the two words of each 8-byte block and XORs them with P[0] and P[9]. SetKey derives the
 * P-array from the key, and both directions need the same one; the other eight words take no part
 * in the masking.
 */
#include "ssf/crypto/light_cipher.h"

#include "ssf/crypto/blowfish_tables.h"
#include "ssf/format/bytes.h"

namespace tarnwell::ssf {

LightCipher::LightCipher() {
    for (std::size_t i = 0; i < m_p.size(); ++i) m_p[i] = blowfish::kInitialP[i];
}

void LightCipher::SetKey(const std::uint8_t* key, std::size_t length) {
    // A null key becomes an empty range for the assign below, and m_keyed still turns true.
    if (key == nullptr) length = 0;
    if (length > kMaxKeyBytes) length = kMaxKeyBytes;
    for (std::size_t i = 0; i < m_p.size(); ++i) m_p[i] = blowfish::kInitialP[i];
    m_key.assign(key, key + length);
    m_keyed = true;

    blowfish::MixKeyIntoP(m_p.data(), m_p.size(), key, length);

    // Each step reads the current P[0] and P[9], so the first step already feeds the next.
    std::uint32_t left = 0;
    std::uint32_t right = 0;
    for (std::size_t i = 0; i < m_p.size(); i += 2) {
        // Both values are computed before either store because the first pass overwrites P[0];
        // P[9] keeps its keyed value until the last pass.
        const std::uint32_t nextLeft = right ^ m_p[9];
        const std::uint32_t nextRight = left ^ m_p[0];
        m_p[i] = nextLeft;
        m_p[i + 1] = nextRight;
        left = nextLeft;
        right = nextRight;
    }
}

void LightCipher::Decipher(std::uint8_t* data, std::size_t n) const {
    for (std::size_t i = 0; i + 8 <= n; i += 8) {
        const std::uint32_t w0 = LoadU32(data + i);
        const std::uint32_t w1 = LoadU32(data + i + 4);
        // Encipher left w0 ^ P[0] in the second word, so the same mask restores it to the first.
        StoreU32(data + i, w1 ^ m_p[0]);
        StoreU32(data + i + 4, w0 ^ m_p[9]);
    }
}

void LightCipher::Encipher(std::uint8_t* data, std::size_t n) const {
    for (std::size_t i = 0; i + 8 <= n; i += 8) {
        const std::uint32_t w0 = LoadU32(data + i);
        const std::uint32_t w1 = LoadU32(data + i + 4);
        StoreU32(data + i, w1 ^ m_p[9]);
        StoreU32(data + i + 4, w0 ^ m_p[0]);
    }
}

}  // namespace tarnwell::ssf
