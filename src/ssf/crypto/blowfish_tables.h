#pragma once
// The initial Blowfish P-array and S-boxes, and the key step that folds a key into a P-array,
// shared by Blowfish and the light cipher.

#include <cstddef>
#include <cstdint>

namespace tarnwell::ssf::blowfish {

extern const std::uint32_t kInitialP[18];
extern const std::uint32_t kInitialS[4][256];

// XORs the key bytes, repeated as often as needed and read big-endian four at a time, into the
// `count` words of `p`. Nothing happens for an empty key.
inline void MixKeyIntoP(std::uint32_t* p, std::size_t count, const std::uint8_t* key,
                        std::size_t length) {
    if (key == nullptr || length == 0) return;
    std::size_t k = 0;
    for (std::size_t w = 0; w < count; ++w) {
        std::uint32_t data = 0;
        for (int i = 0; i < 4; ++i) {
            data = (data << 8) | key[k];
            k = (k + 1) % length;
        }
        p[w] ^= data;
    }
}

}  // namespace tarnwell::ssf::blowfish
