#pragma once
// Whole ".bmp" files made in memory for tests of the pictures the user may supply.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tarnwell::test {

// A ".bmp" file with the 40-byte information header; every byte of the pixel rows is `fill`
// (8-bit pictures get a grey palette of 256 entries).
inline std::vector<std::uint8_t> BmpFile(int width, int height, int bitCount,
                                         std::uint8_t fill = 0x5a) {
    const auto put = [](std::vector<std::uint8_t>& v, std::size_t at, std::uint32_t x, int bytes) {
        for (int i = 0; i < bytes; ++i) {
            v[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(x >> (8 * i));
        }
    };
    const std::size_t colours = bitCount == 8 ? 256 : 0;
    const std::size_t rowBytes = (static_cast<std::size_t>(width) * bitCount / 8 + 3) / 4 * 4;
    const std::size_t pixelsAt = 14 + 40 + colours * 4;
    std::vector<std::uint8_t> f(pixelsAt + rowBytes * static_cast<std::size_t>(height), fill);
    std::fill(f.begin(), f.begin() + static_cast<std::ptrdiff_t>(pixelsAt), 0);
    f[0] = 'B';
    f[1] = 'M';
    put(f, 2, static_cast<std::uint32_t>(f.size()), 4);
    put(f, 10, static_cast<std::uint32_t>(pixelsAt), 4);
    put(f, 14, 40, 4);
    put(f, 18, static_cast<std::uint32_t>(width), 4);
    put(f, 22, static_cast<std::uint32_t>(height), 4);
    put(f, 26, 1, 2);
    put(f, 28, static_cast<std::uint32_t>(bitCount), 2);
    for (std::size_t i = 0; i < colours; ++i) {
        for (std::size_t c = 0; c < 3; ++c) f[54 + i * 4 + c] = static_cast<std::uint8_t>(i);
    }
    return f;
}

}  // namespace tarnwell::test
