// The bilinear up-scaler and the field line-doubler.

#include "media/image/picture_ops.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

namespace tarnwell::media {
namespace {

std::vector<std::uint8_t> RandomBytes(std::size_t n, std::uint32_t seed) {
    std::mt19937 rng(seed);
    std::vector<std::uint8_t> v(n);
    for (auto& b : v) b = static_cast<std::uint8_t>(rng());
    return v;
}

// Rows of different pitches: each row's bytes land at the destination's pitch, the padding
// between the destination's rows keeps its bytes, and nothing past the last row is written.
TEST(CopyRows, CopiesRowBytesAcrossPitches) {
    const std::vector<std::uint8_t> source = RandomBytes(5 * 13, 7);
    std::vector<std::uint8_t> destination(4 * 17 + 9, 0xEE);
    CopyRows(destination.data(), 17, source.data(), 13, 11, 4);
    for (int r = 0; r < 4; ++r) {
        for (int k = 0; k < 17; ++k) {
            const std::uint8_t want = k < 11 ? source[static_cast<std::size_t>(r * 13 + k)] : 0xEE;
            EXPECT_EQ(destination[static_cast<std::size_t>(r * 17 + k)], want) << r << "," << k;
        }
    }
    for (std::size_t i = 4 * 17; i < destination.size(); ++i) EXPECT_EQ(destination[i], 0xEE);
}

// 704x240 -> 704x480: the step along rows is exactly one pixel, so columns are copied; even
// output rows are source rows, odd ones the floor of the mean of their neighbours, and the last
// row repeats the last source row.
TEST(ScaleUpRgb24, DoublesHeightByInterpolatingRowsOnly) {
    constexpr int kW = 704, kH = 240;
    const auto src = RandomBytes(kW * kH * 3, 1);
    std::vector<std::uint8_t> dst(kW * kH * 2 * 3, 0xAA), tmp(kW * kH * 3);
    ASSERT_EQ(ScaleUpRgb24(0, 0, kW, kH, kW, 2 * kH, kW, src.data(), dst.data(), tmp.data()), 1);
    const std::size_t row = kW * 3;
    for (int k = 0; k < 2 * kH; ++k) {
        const std::uint8_t* out = dst.data() + row * k;
        const std::uint8_t* a = src.data() + row * (k / 2);
        if (k % 2 == 0 || k == 2 * kH - 1) {
            ASSERT_EQ(0, std::memcmp(out, a, row)) << "row " << k;
        } else {
            const std::uint8_t* b = a + row;
            for (std::size_t i = 0; i < row; ++i)
                ASSERT_EQ(out[i], (a[i] + b[i]) / 2) << "row " << k;
        }
    }
}

// 352 -> 704 wide: within each row, even outputs are source pixels, odd ones interpolate the two
// neighbours, the last one repeats the last pixel.
TEST(ScaleUpRgb24, DoublesWidthFromAnOrigin) {
    constexpr int kPitch = 400, kW = 352, kH = 4;
    const auto src = RandomBytes(kPitch * (kH + 2) * 3, 2);
    std::vector<std::uint8_t> dst(704 * kH * 3), tmp(704 * kH * 3);
    ASSERT_EQ(ScaleUpRgb24(5, 2, kW, kH, 704, kH, kPitch, src.data(), dst.data(), tmp.data()), 1);
    for (int r = 0; r < kH; ++r) {
        const std::uint8_t* in = src.data() + ((2 + r) * kPitch + 5) * 3;
        const std::uint8_t* out = dst.data() + r * 704 * 3;
        for (int k = 0; k < 704; ++k) {
            for (int c = 0; c < 3; ++c) {
                const int a = in[3 * (k / 2) + c];
                const int want = (k % 2 == 0 || k == 703) ? a : (a + in[3 * (k / 2 + 1) + c]) / 2;
                ASSERT_EQ(out[3 * k + c], want) << "row " << r << " pixel " << k;
            }
        }
    }
}

struct RefusalCase {
    const char* name;
    int srcW, srcH, dstW, dstH, pitch;
};

TEST(ScaleUpRgb24, RefusesWithoutTouchingTheDestination) {
    const RefusalCase cases[] = {
        {"smaller both ways", 720, 576, 720, 480, 720},
        {"equal size", 704, 480, 704, 480, 704},
        {"destination row shorter than the source pitch", 352, 240, 352, 480, 400},
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto src = RandomBytes(static_cast<std::size_t>(c.pitch) * c.srcH * 3, 3);
        std::vector<std::uint8_t> dst(static_cast<std::size_t>(c.dstW) * c.dstH * 3, 0x5A);
        std::vector<std::uint8_t> tmp(std::max(dst.size(), src.size()), 0x5A);
        EXPECT_EQ(ScaleUpRgb24(0, 0, c.srcW, c.srcH, c.dstW, c.dstH, c.pitch, src.data(),
                               dst.data(), tmp.data()),
                  0);
        EXPECT_EQ(std::count(dst.begin(), dst.end(), 0x5A),
                  static_cast<std::ptrdiff_t>(dst.size()));
    }
}

// Each field in turn is doubled into planes with their own pitches; the other field is dropped.
// An odd width has one chroma column more than half of it, doubled too.
TEST(DoubleField, DoublesTheChosenField) {
    constexpr int kH = 8;
    const int srcPitch[3] = {48, 24, 24};
    const int dstPitch[3] = {40, 20, 20};
    for (const int width : {32, 33}) {
        std::vector<std::uint8_t> src[3], dst[3];
        ConstYuvPlanes in;
        YuvPlanes out;
        for (int p = 0; p < 3; ++p) {
            const int rows = p == 0 ? kH : kH / 2;
            src[p] = RandomBytes(static_cast<std::size_t>(srcPitch[p]) * rows, 10 + p);
            dst[p].assign(static_cast<std::size_t>(dstPitch[p]) * rows, 0);
            in.plane[p] = src[p].data();
            in.pitch[p] = srcPitch[p];
            out.plane[p] = dst[p].data();
            out.pitch[p] = dstPitch[p];
        }
        for (int odd : {0, 1}) {
            SCOPED_TRACE(testing::Message() << "width " << width << " field " << odd);
            DoubleField(width, kH, in, out, odd);
            for (int p = 0; p < 3; ++p) {
                const int rows = p == 0 ? kH : kH / 2;
                const int bytes = p == 0 ? width : (width + 1) / 2;
                for (int line = 0; line < rows; ++line) {
                    const int from = line / 2 * 2 + odd;
                    ASSERT_EQ(0, std::memcmp(dst[p].data() + line * dstPitch[p],
                                             src[p].data() + from * srcPitch[p], bytes))
                        << "plane " << p << " line " << line;
                }
            }
        }
    }
}

}  // namespace
}  // namespace tarnwell::media
