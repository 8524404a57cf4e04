#pragma once
// The initial Blowfish P-array and S-boxes, shared by Blowfish and the light cipher.

#include <cstdint>

namespace tarnwell::blowfish {

extern const std::uint32_t kInitialP[18];
extern const std::uint32_t kInitialS[4][256];

}  // namespace tarnwell::blowfish
