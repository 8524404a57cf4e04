/*
 * Enciphers and deciphers 8-byte blocks with a key-dependent P-array and four S-boxes. SetKey
 * rebuilds both from the initial tables, using EncryptBlock itself to generate the new words. The
 * block and ECB methods only read these tables, so a key stays in force until the next SetKey.
 */
#include "ssf/crypto/blowfish.h"

#include <cstring>

#include "ssf/crypto/blowfish_tables.h"
#include "ssf/format/bytes.h"

namespace tarnwell::ssf {
Blowfish::Blowfish() {
    std::memcpy(m_p, blowfish::kInitialP, sizeof m_p);
    std::memcpy(m_s, blowfish::kInitialS, sizeof m_s);
}

Blowfish::~Blowfish() = default;

void Blowfish::SetKey(const std::uint8_t* key, std::size_t length) {
    std::memcpy(m_p, blowfish::kInitialP, sizeof m_p);
    std::memcpy(m_s, blowfish::kInitialS, sizeof m_s);
    if (length > kMaxKeyBytes) length = kMaxKeyBytes;
    if (key == nullptr || length == 0) return;
    // The key repeats across word borders: with AA BB CC, P[0] is XORed with AABBCCAA and P[1]
    // with BBCCAABB.
    blowfish::MixKeyIntoP(m_p, 18, key, length);

    std::uint32_t left = 0;
    std::uint32_t right = 0;
    // left and right carry over between blocks, and each block already uses the words replaced
    // before it, so the order is fixed: 9 blocks fill P, then 512 fill the S-boxes.
    for (int i = 0; i < 18; i += 2) {
        EncryptBlock(left, right);
        m_p[i] = left;
        m_p[i + 1] = right;
    }
    for (auto& box : m_s) {
        for (int i = 0; i < 256; i += 2) {
            EncryptBlock(left, right);
            box[i] = left;
            box[i + 1] = right;
        }
    }
}

void Blowfish::EncryptBlock(std::uint32_t& left, std::uint32_t& right) const {
    std::uint32_t l = left;
    std::uint32_t r = right;
    // Two rounds per pass with the halves trading roles, which avoids a swap in each round.
    for (int i = 0; i < 16; i += 2) {
        l ^= m_p[i];
        r ^= F(l);
        r ^= m_p[i + 1];
        l ^= F(r);
    }
    left = r ^ m_p[17];
    right = l ^ m_p[16];
}

void Blowfish::DecryptBlock(std::uint32_t& left, std::uint32_t& right) const {
    std::uint32_t l = left;
    std::uint32_t r = right;
    // The same rounds with P taken from 17 down to 0, which undoes EncryptBlock.
    for (int i = 17; i > 1; i -= 2) {
        l ^= m_p[i];
        r ^= F(l);
        r ^= m_p[i - 1];
        l ^= F(r);
    }
    left = r ^ m_p[0];
    right = l ^ m_p[1];
}

void Blowfish::DecipherEcb(const std::uint8_t* source, std::uint8_t* destination,
                           std::size_t n) const {
    // Both words are loaded before either is stored, so working in place is possible.
    for (std::size_t i = 0; i + 8 <= n; i += 8) {
        std::uint32_t l = LoadBE32(source + i);
        std::uint32_t r = LoadBE32(source + i + 4);
        DecryptBlock(l, r);
        StoreBE32(destination + i, l);
        StoreBE32(destination + i + 4, r);
    }
}

void Blowfish::EncipherEcb(const std::uint8_t* source, std::uint8_t* destination,
                           std::size_t n) const {
    for (std::size_t i = 0; i + 8 <= n; i += 8) {
        std::uint32_t l = LoadBE32(source + i);
        std::uint32_t r = LoadBE32(source + i + 4);
        EncryptBlock(l, r);
        StoreBE32(destination + i, l);
        StoreBE32(destination + i + 4, r);
    }
}

}  // namespace tarnwell::ssf
