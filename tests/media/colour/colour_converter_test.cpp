// Colour conversion: SIMD kernels against the scalar reference, the value cases of both paths,
// picture orientation and buffer handling of ColourConverter.

#include "media/colour/colour_converter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "media/colour/colour_kernels.h"

namespace tarnwell::media {
namespace {

using colour::RowKernels;

std::vector<std::uint8_t> RandomBytes(std::size_t n, std::uint32_t seed) {
    std::mt19937 rng(seed);
    std::vector<std::uint8_t> v(n);
    for (auto& b : v) b = static_cast<std::uint8_t>(rng());
    return v;
}

std::vector<const RowKernels*> SimdKernelSets() {
    std::vector<const RowKernels*> sets;
    if (const RowKernels* k = colour::Sse2Kernels()) sets.push_back(k);
    if (const RowKernels* k = colour::Ssse3Kernels()) sets.push_back(k);
    if (const RowKernels* k = colour::Avx2Kernels()) sets.push_back(k);
    if (const RowKernels* k = colour::Avx512Kernels()) sets.push_back(k);
    return sets;
}

// Every SIMD row kernel equals the scalar one for widths 1..130 (the 8..64 range and past two
// 32-pixel blocks) and for source and destination starting 0..3 bytes off alignment.
TEST(ColourKernels, SimdRowsEqualScalarAtEveryWidthAndOffset) {
    const auto sets = SimdKernelSets();
#if defined(__x86_64__)
    ASSERT_FALSE(sets.empty()) << "every x86-64 processor runs SSE2";
#endif
    for (const RowKernels* k : sets) {
        for (int width = 1; width <= 130; ++width) {
            for (int offset = 0; offset < 4; ++offset) {
                SCOPED_TRACE(std::string(k->name) + " width " + std::to_string(width) + " offset " +
                             std::to_string(offset));
                const auto seed = static_cast<std::uint32_t>(width * 4 + offset);
                const auto y = RandomBytes(width + 4, seed);
                const auto u = RandomBytes(width / 2 + 5, seed + 1000);
                const auto v = RandomBytes(width / 2 + 5, seed + 2000);
                const std::uint8_t* ys = y.data() + offset;
                const std::uint8_t* us = u.data() + offset;
                const std::uint8_t* vs = v.data() + offset;

                std::vector<std::uint8_t> want(3 * width + 8, 0xCD), got(3 * width + 8, 0xCD);
                colour::I420ToRgbRowScalar(ys, us, vs, want.data() + offset, width);
                k->i420ToRgb(ys, us, vs, got.data() + offset, width);
                ASSERT_EQ(want, got) << "I420 to RGB24";

                std::vector<std::uint8_t> wantYuy2(2 * width + 8, 0xCD),
                    gotYuy2(2 * width + 8, 0xCD);
                colour::I420ToYuy2RowScalar(ys, us, vs, wantYuy2.data() + offset, width);
                k->i420ToYuy2(ys, us, vs, gotYuy2.data() + offset, width);
                ASSERT_EQ(wantYuy2, gotYuy2) << "I420 to YUY2";

                // Two rows on one chroma row: the second row's luma starts elsewhere.
                const auto y1 = RandomBytes(width + 4, seed + 4000);
                std::vector<std::uint8_t> want1(2 * width + 8, 0xCD), got0(2 * width + 8, 0xCD),
                    got1(2 * width + 8, 0xCD);
                colour::I420ToYuy2RowScalar(y1.data() + offset, us, vs, want1.data() + offset,
                                            width);
                k->i420ToYuy2Pair(ys, y1.data() + offset, us, vs, got0.data() + offset,
                                  got1.data() + offset, width);
                ASSERT_EQ(wantYuy2, got0) << "I420 to YUY2, first of a pair";
                ASSERT_EQ(want1, got1) << "I420 to YUY2, second of a pair";

                // The RGB round trip of a row pair, without the second row, and with the first
                // row shown twice.
                enum class Second { kOwnRow, kNone, kFirstRowAgain };
                for (Second mode : {Second::kOwnRow, Second::kNone, Second::kFirstRowAgain}) {
                    std::vector<std::uint8_t> w0(width + 8, 0xCD), g0(width + 8, 0xCD);
                    std::vector<std::uint8_t> w1(width + 8, 0xCD), g1(width + 8, 0xCD);
                    std::vector<std::uint8_t> wu(width + 8, 0xCD), gu(width + 8, 0xCD);
                    std::vector<std::uint8_t> wv(width + 8, 0xCD), gv(width + 8, 0xCD);
                    const bool pair = mode != Second::kNone;
                    const std::uint8_t* second = mode == Second::kOwnRow ? y1.data() + offset
                                                 : pair                  ? ys
                                                                         : nullptr;
                    colour::I420RgbRoundTripPairScalar(
                        ys, second, us, vs, w0.data() + offset, pair ? w1.data() + offset : nullptr,
                        wu.data() + offset, wv.data() + offset, width);
                    k->i420RgbRoundTripPair(ys, second, us, vs, g0.data() + offset,
                                            pair ? g1.data() + offset : nullptr, gu.data() + offset,
                                            gv.data() + offset, width);
                    ASSERT_EQ(w0, g0) << "RGB round trip, first row";
                    ASSERT_EQ(w1, g1) << "RGB round trip, second row";
                    if (mode == Second::kFirstRowAgain) {
                        ASSERT_EQ(w0, w1) << "a row shown twice";
                    }
                    ASSERT_EQ(wu, gu) << "RGB round trip, U";
                    ASSERT_EQ(wv, gv) << "RGB round trip, V";
                }

                const auto packed = RandomBytes(2 * width + 4, seed + 3000);
                for (bool chroma : {true, false}) {
                    std::vector<std::uint8_t> wy(width + 8, 0xCD), gy(width + 8, 0xCD);
                    std::vector<std::uint8_t> wu(width + 8, 0xCD), gu(width + 8, 0xCD);
                    std::vector<std::uint8_t> wv(width + 8, 0xCD), gv(width + 8, 0xCD);
                    colour::Yuy2ToI420RowScalar(packed.data() + offset, wy.data() + offset,
                                                chroma ? wu.data() + offset : nullptr,
                                                chroma ? wv.data() + offset : nullptr, width);
                    k->yuy2ToI420(packed.data() + offset, gy.data() + offset,
                                  chroma ? gu.data() + offset : nullptr,
                                  chroma ? gv.data() + offset : nullptr, width);
                    ASSERT_EQ(wy, gy) << "YUY2 to I420, Y";
                    ASSERT_EQ(wu, gu) << "YUY2 to I420, U";
                    ASSERT_EQ(wv, gv) << "YUY2 to I420, V";
                }
            }
        }
    }
}

// The round trip of every colour at every luma: chroma that moves by up to two from pixel pair
// to pixel pair, started so that every (u, v) pair is met, over rows that climb through every
// luma on the first row and fall in another order on the second. The random rows above nearly
// always clip some channel; here every edge of 0..255 is crossed, on each side, for every colour.
TEST(ColourKernels, RoundTripEqualsScalarForEveryColourAtEveryLuma) {
    constexpr int kWidth = 256;
    std::vector<std::uint8_t> y0(kWidth), y1(kWidth), u(kWidth / 2), v(kWidth / 2);
    for (int i = 0; i < kWidth; ++i) {
        y0[i] = static_cast<std::uint8_t>(i);
        y1[i] = static_cast<std::uint8_t>(255 - (i * 7) % 256);
    }
    const auto sets = SimdKernelSets();
    std::vector<std::uint8_t> want(3 * kWidth), got(3 * kWidth);
    // Pair i is (a + i % 5 - 2, b + i % 3 - 1): the 15 first pairs take every offset, so steps of
    // 5 and 3 reach every (u, v).
    for (int a = 0; a < 256 + 5; a += 5) {
        for (int b = 0; b < 256 + 3; b += 3) {
            for (int i = 0; i < kWidth / 2; ++i) {
                u[i] = static_cast<std::uint8_t>(std::clamp(a + i % 5 - 2, 0, 255));
                v[i] = static_cast<std::uint8_t>(std::clamp(b + i % 3 - 1, 0, 255));
            }
            for (bool repeated : {false, true}) {
                const std::uint8_t* second = repeated ? y0.data() : y1.data();
                auto run = [&](colour::I420RgbRoundTripPairFn f, std::vector<std::uint8_t>& out) {
                    f(y0.data(), second, u.data(), v.data(), out.data(), out.data() + kWidth,
                      out.data() + 2 * kWidth, out.data() + 5 * kWidth / 2, kWidth);
                };
                run(colour::I420RgbRoundTripPairScalar, want);
                for (const RowKernels* k : sets) {
                    run(k->i420RgbRoundTripPair, got);
                    if (got != want) {
                        FAIL() << k->name << " u " << a << " v " << b
                               << (repeated ? " (row shown twice)" : "");
                    }
                }
            }
        }
    }
}

// The kernels that write 32-bit words in one pass give what the 24-bit row kernel of the same
// arithmetic gives with an opaque fourth byte per pixel: at 1:1 for the row, and for sampled
// columns what converting each sample as a pixel pair of its own gives (how the sampled rows were
// converted before). Every kernel set — the plain C++ one and each SIMD one this processor runs —
// is held to the same bytes, over widths 1..130 (past two 32-pixel blocks) and some longer rows,
// output starting
// 0..3 bytes off alignment, and column patterns of shrunk, enlarged, odd-edged and unordered
// rows; bytes past the row stay untouched.
TEST(ColourKernels, Rgb32KernelsEqualTheRgb24RowWithAnOpaqueByte) {
    struct Arithmetic {
        const char* name;
        colour::I420ToRgbRowFn rgb24;
        std::vector<std::pair<std::string, colour::I420ToRgb32RowFn>> rows;
        std::vector<std::pair<std::string, colour::I420ToRgb32GatherFn>> gathers;
        std::vector<std::pair<std::string, colour::I420ToRgb32SampleFn>> samples;
    };
    std::vector<const RowKernels*> sets = SimdKernelSets();
    sets.push_back(&colour::kScalarKernels);
    Arithmetic fast{"fast", colour::I420ToRgbRowScalar, {}, {}, {}};
    for (const RowKernels* k : sets) {
        fast.rows.emplace_back(k->name, k->i420ToRgb32);
        fast.gathers.emplace_back(k->name, k->i420ToRgb32Gather);
        fast.samples.emplace_back(k->name, k->i420ToRgb32Sample);
    }
    const Arithmetic plain{"plain",
                           colour::I420ToRgbRowPlain,
                           {{"plain", colour::I420ToRgb32RowPlain}},
                           {{"plain", colour::I420ToRgb32GatherPlain}},
                           {{"plain", colour::I420ToRgb32SamplePlain}}};

    // Words from B, G, R triples `step` pixels apart.
    auto words = [](const std::vector<std::uint8_t>& bgr, int count, int step) {
        std::vector<std::uint8_t> out;
        for (int i = 0; i < count; ++i) {
            const std::uint8_t* p = &bgr[static_cast<std::size_t>(3 * step * i)];
            out.insert(out.end(), {p[0], p[1], p[2], 0xFF});
        }
        return out;
    };
    // The `count` words at `offset` of a canary-filled buffer, and whether the canaries held.
    auto written = [](const std::vector<std::uint8_t>& buffer, int offset, int count,
                      bool& intact) {
        intact = true;
        for (int i = 0; i < offset; ++i) intact = intact && buffer[i] == 0xCD;
        for (std::size_t i = offset + 4 * count; i < buffer.size(); ++i)
            intact = intact && buffer[i] == 0xCD;
        return std::vector<std::uint8_t>(buffer.begin() + offset,
                                         buffer.begin() + offset + 4 * count);
    };

    const Arithmetic* const arithmetics[] = {&fast, &plain};
    // 1..130, and rows of more than one of the gathering kernels' 256-pixel stretches.
    std::vector<int> widths = {255, 256, 257, 300, 543, 704};
    for (int width = 1; width <= 130; ++width) widths.push_back(width);
    for (const Arithmetic* a : arithmetics) {
        for (const int width : widths) {
            const auto seed = static_cast<std::uint32_t>(width);
            // Source rows up to 11 times the output row.
            const auto y = RandomBytes(11 * width + 4, seed);
            const auto u = RandomBytes(11 * width / 2 + 4, seed + 1000);
            const auto v = RandomBytes(11 * width / 2 + 4, seed + 2000);

            std::vector<std::uint8_t> bgr(3 * width);
            a->rgb24(y.data(), u.data(), v.data(), bgr.data(), width);
            const auto wantRow = words(bgr, width, 1);

            // Columns of a source row sampled by `width` pixels: the nearest-neighbour columns of
            // rows 2.2, 6 and 10.5 times as wide and 0.7 times as wide, 1:1 from an odd edge, and
            // random ones. All but the random ones and the 10.5 times shrink fit the shuffles.
            struct Pattern {
                const char* name;
                double scale;  // source width / width; 0: random columns
                bool shuffles;
                std::vector<int> columns;
            };
            std::vector<Pattern> patterns = {{"shrunk", 2.2, true, {}},
                                             {"shrunk six times", 6.0, true, {}},
                                             {"shrunk past the shuffles", 10.5, false, {}},
                                             {"enlarged", 0.7, true, {}},
                                             {"from an odd edge", 1.0, true, {}},
                                             {"unordered", 0.0, false, {}}};
            std::mt19937 rng(seed);
            for (Pattern& p : patterns) {
                const int source = static_cast<int>(p.scale * width) + 1;
                for (int i = 0; i < width; ++i) {
                    if (p.scale == 1.0) {
                        p.columns.push_back(3 + i);
                    } else if (p.scale == 0.0) {
                        p.columns.push_back(static_cast<int>(rng() % (3 * width)));
                    } else {
                        p.columns.push_back((2 * i + 1) * source / (2 * width));
                    }
                }
            }

            for (int offset = 0; offset < 4; ++offset) {
                for (const auto& [name, row] : a->rows) {
                    SCOPED_TRACE(std::string(a->name) + " " + name + " row, width " +
                                 std::to_string(width) + " offset " + std::to_string(offset));
                    std::vector<std::uint8_t> out(4 * width + 12, 0xCD);
                    row(y.data(), u.data(), v.data(), out.data() + offset, width);
                    bool intact = false;
                    ASSERT_EQ(wantRow, written(out, offset, width, intact));
                    ASSERT_TRUE(intact) << "wrote outside the row";
                }
                for (const Pattern& p : patterns) {
                    const std::vector<int>& columns = p.columns;
                    const std::string pattern = p.name;
                    // The rows cut right after the largest column: the sanitizer builds catch a
                    // kernel reading past it.
                    const int last = *std::max_element(columns.begin(), columns.end());
                    const std::vector<std::uint8_t> yCut(y.begin(), y.begin() + last + 1);
                    const std::vector<std::uint8_t> uCut(u.begin(), u.begin() + last / 2 + 1);
                    const std::vector<std::uint8_t> vCut(v.begin(), v.begin() + last / 2 + 1);
                    // Each sample as a pixel pair of its own, through the 24-bit kernel.
                    std::vector<std::uint8_t> y2, u1, v1;
                    for (const int c : columns) {
                        y2.insert(y2.end(), {y[c], y[c]});
                        u1.push_back(u[c / 2]);
                        v1.push_back(v[c / 2]);
                    }
                    std::vector<std::uint8_t> pairs(6 * width);
                    a->rgb24(y2.data(), u1.data(), v1.data(), pairs.data(), 2 * width);
                    const auto want = words(pairs, width, 2);
                    for (const auto& [name, gather] : a->gathers) {
                        SCOPED_TRACE(std::string(a->name) + " " + name + " gather " + pattern +
                                     ", width " + std::to_string(width) + " offset " +
                                     std::to_string(offset));
                        std::vector<std::uint8_t> out(4 * width + 12, 0xCD);
                        gather(yCut.data(), uCut.data(), vCut.data(), columns.data(),
                               out.data() + offset, width);
                        bool intact = false;
                        ASSERT_EQ(want, written(out, offset, width, intact));
                        ASSERT_TRUE(intact) << "wrote outside the row";
                    }
                    colour::SamplingPlan plan;
                    plan.Prepare(columns.data(), width);
                    // Rows past a few blocks have the shuffles where they fit, so that the
                    // kernels using them are the ones tested here.
                    if (width >= 64) {
                        ASSERT_EQ(p.shuffles, plan.shuffles) << pattern << " " << width;
                    }
                    for (const auto& [name, sample] : a->samples) {
                        SCOPED_TRACE(std::string(a->name) + " " + name + " plan " + pattern +
                                     ", width " + std::to_string(width) + " offset " +
                                     std::to_string(offset));
                        std::vector<std::uint8_t> out(4 * width + 12, 0xCD);
                        sample(yCut.data(), uCut.data(), vCut.data(), plan, out.data() + offset);
                        bool intact = false;
                        ASSERT_EQ(want, written(out, offset, width, intact));
                        ASSERT_TRUE(intact) << "wrote outside the row";
                    }
                }
            }
        }
    }
}

struct PixelCase {
    const char* name;
    bool fastPath;
    std::uint8_t y, u, v;
    std::uint8_t b, g, r;
};

// Single-colour pictures through the whole converter. The middle cases are worked by hand from
// the 16-bit arithmetic (fast) and the JFIF equations (plain).
TEST(ColourConvert, I420ToRgb24ValueCases) {
    const PixelCase cases[] = {
        {"fast black", true, 16, 128, 128, 0, 0, 0},
        {"fast white", true, 235, 128, 128, 255, 255, 255},
        {"fast below black saturates", true, 3, 128, 128, 0, 0, 0},
        {"fast colour", true, 100, 200, 50, 243, 132, 0},
        {"plain studio black is grey", false, 16, 128, 128, 16, 16, 16},
        {"plain full white", false, 255, 128, 128, 255, 255, 255},
        // R = 100 + ((91881 * -78 + 32768) >> 16) = 100 - 109; G = 100 + ((-22554*72 + 32768
        // - 46802*-78) >> 16) = 131; B = 100 + ((116130 * 72 + 32768) >> 16) = 228.
        {"plain colour", false, 100, 200, 50, 228, 131, 0},
    };
    for (const PixelCase& c : cases) {
        SCOPED_TRACE(c.name);
        constexpr int kWidth = 40, kHeight = 6;
        std::vector<std::uint8_t> y(kWidth * kHeight, c.y), u(kWidth * kHeight / 4, c.u),
            v(kWidth * kHeight / 4, c.v);
        const std::uint8_t* planes[3] = {y.data(), u.data(), v.data()};
        ColourConverter cvt;
        cvt.SetFastPath(c.fastPath);
        ASSERT_EQ(cvt.Allocate(kWidth, kHeight, 0), 1);
        const std::uint8_t* rgb = cvt.I420ToRgb24(kWidth, kHeight, planes, kWidth, kWidth / 2);
        ASSERT_NE(rgb, nullptr);
        for (int i = 0; i < kWidth * kHeight; ++i) {
            ASSERT_EQ(rgb[3 * i + 0], c.b) << "pixel " << i;
            ASSERT_EQ(rgb[3 * i + 1], c.g) << "pixel " << i;
            ASSERT_EQ(rgb[3 * i + 2], c.r) << "pixel " << i;
        }
    }
}

// A real-size random picture with padded pitches: the converter's fast path equals the scalar
// reference row by row, rows come out bottom-up, and each chroma row serves two luma rows.
TEST(ColourConvert, I420ToRgb24WholePictureMatchesReference) {
    struct Size {
        int width, height, pitch;
    };
    for (const Size s : {Size{704, 480, 768}, Size{1920, 1080, 1984}, Size{46, 10, 64}}) {
        SCOPED_TRACE(std::to_string(s.width) + "x" + std::to_string(s.height));
        const auto y = RandomBytes(static_cast<std::size_t>(s.pitch) * s.height, 7);
        const auto u = RandomBytes(static_cast<std::size_t>(s.pitch / 2) * s.height / 2, 8);
        const auto v = RandomBytes(static_cast<std::size_t>(s.pitch / 2) * s.height / 2, 9);
        const std::uint8_t* planes[3] = {y.data(), u.data(), v.data()};
        for (bool fast : {true, false}) {
            ColourConverter cvt;
            cvt.SetFastPath(fast);
            ASSERT_EQ(cvt.Allocate(s.width, s.height, 0), 1);
            const std::uint8_t* rgb =
                cvt.I420ToRgb24(s.width, s.height, planes, s.pitch, s.pitch / 2);
            ASSERT_NE(rgb, nullptr);
            std::vector<std::uint8_t> row(3 * s.width);
            for (int line = 0; line < s.height; ++line) {
                const auto ref = fast ? colour::I420ToRgbRowScalar : colour::I420ToRgbRowPlain;
                ref(y.data() + line * s.pitch, u.data() + line / 2 * (s.pitch / 2),
                    v.data() + line / 2 * (s.pitch / 2), row.data(), s.width);
                const std::uint8_t* got =
                    rgb + static_cast<std::size_t>(3 * s.width) * (s.height - 1 - line);
                ASSERT_EQ(0, std::memcmp(row.data(), got, row.size()))
                    << "line " << line << " fast " << fast;
            }
        }
    }
}

// I420 -> YUY2 -> I420 gives the planes back on both paths, with the chroma taken from the even
// rows; keeping every row's chroma yields each chroma row twice.
TEST(ColourConvert, I420AndYuy2RoundTrip) {
    constexpr int kWidth = 720, kHeight = 480, kPitch = 768;
    const auto y = RandomBytes(kPitch * kHeight, 1);
    const auto u = RandomBytes(kPitch / 2 * kHeight / 2, 2);
    const auto v = RandomBytes(kPitch / 2 * kHeight / 2, 3);
    const std::uint8_t* planes[3] = {y.data(), u.data(), v.data()};
    std::vector<std::uint8_t> fastYuy2;
    for (bool fast : {true, false}) {
        SCOPED_TRACE(fast ? "fast" : "plain");
        ColourConverter cvt;
        cvt.SetFastPath(fast);
        ASSERT_EQ(cvt.Allocate(kWidth, kHeight, 0), 1);
        const std::uint8_t* yuy2 = cvt.I420ToYuy2(kWidth, kHeight, planes, kPitch, kPitch / 2);
        ASSERT_NE(yuy2, nullptr);
        std::vector<std::uint8_t> packed(yuy2, yuy2 + kWidth * kHeight * 2);
        EXPECT_EQ(packed[0], y[0]);
        EXPECT_EQ(packed[1], u[0]);
        EXPECT_EQ(packed[2], y[1]);
        EXPECT_EQ(packed[3], v[0]);
        if (fast) {
            fastYuy2 = packed;
        } else {
            EXPECT_EQ(packed, fastYuy2) << "both paths give the same YUY2";
        }

        const std::uint8_t* back =
            cvt.Yuy2ToI420(kWidth, kHeight, kHeight / 2, packed.data(), kWidth, kWidth * 2);
        ASSERT_NE(back, nullptr);
        for (int line = 0; line < kHeight; ++line) {
            ASSERT_EQ(0, std::memcmp(back + line * kWidth, y.data() + line * kPitch, kWidth))
                << line;
        }
        const std::uint8_t* backU = back + kWidth * kHeight;
        const std::uint8_t* backV = backU + kWidth / 2 * kHeight / 2;
        for (int line = 0; line < kHeight / 2; ++line) {
            ASSERT_EQ(
                0, std::memcmp(backU + line * kWidth / 2, u.data() + line * kPitch / 2, kWidth / 2))
                << line;
            ASSERT_EQ(
                0, std::memcmp(backV + line * kWidth / 2, v.data() + line * kPitch / 2, kWidth / 2))
                << line;
        }

        const std::uint8_t* full =
            cvt.Yuy2ToI420(kWidth, kHeight, kHeight, packed.data(), kWidth, kWidth * 2);
        ASSERT_NE(full, nullptr);
        const std::uint8_t* fullU = full + kWidth * kHeight;
        for (int line = 0; line < kHeight; ++line) {
            ASSERT_EQ(0, std::memcmp(fullU + line * kWidth / 2, u.data() + line / 2 * kPitch / 2,
                                     kWidth / 2))
                << line;
        }
    }
}

// RGB24 -> YUY2 takes a pair's chroma from its first pixel; the forward tables round as JFIF.
// The round-trip kernels give exactly what the converter's three steps give: I420 to RGB24 on
// the fast path, RGB24 to YUY2, YUY2 to I420 keeping the even rows' chroma. Random samples reach
// every clipping case.
TEST(ColourConvert, RgbRoundTripKernelsEqualTheThreeConversions) {
    constexpr int kWidth = 96, kHeight = 64;
    const auto y = RandomBytes(kWidth * kHeight, 11);
    const auto u = RandomBytes(kWidth * kHeight / 4, 12);
    const auto v = RandomBytes(kWidth * kHeight / 4, 13);
    const std::uint8_t* planes[3] = {y.data(), u.data(), v.data()};
    ColourConverter cvt;
    ASSERT_EQ(cvt.Allocate(kWidth, kHeight, 0), 1);
    ASSERT_TRUE(cvt.FastPath());
    const std::uint8_t* rgb = cvt.I420ToRgb24(kWidth, kHeight, planes, kWidth, kWidth / 2);
    std::vector<std::uint8_t> rgbCopy(rgb, rgb + kWidth * kHeight * 3);
    std::vector<std::uint8_t> yuy2(kWidth * kHeight * 2);
    cvt.Rgb24ToYuy2(kWidth / 2, kHeight, rgbCopy.data(), yuy2.data());
    const std::uint8_t* i420 =
        cvt.Yuy2ToI420(kWidth, kHeight, kHeight / 2, yuy2.data(), kWidth, kWidth * 2);
    const std::vector<std::uint8_t> want(i420, i420 + kWidth * kHeight * 3 / 2);

    std::vector<const RowKernels*> sets = SimdKernelSets();
    sets.push_back(&colour::kScalarKernels);
    for (const RowKernels* k : sets) {
        SCOPED_TRACE(k->name);
        std::vector<std::uint8_t> got(want.size(), 0xCD);
        std::uint8_t* outU = got.data() + kWidth * kHeight;
        std::uint8_t* outV = outU + kWidth * kHeight / 4;
        for (int row = 0; row < kHeight; row += 2) {
            k->i420RgbRoundTripPair(y.data() + row * kWidth, y.data() + (row + 1) * kWidth,
                                    u.data() + row / 2 * kWidth / 2,
                                    v.data() + row / 2 * kWidth / 2, got.data() + row * kWidth,
                                    got.data() + (row + 1) * kWidth, outU + row / 2 * kWidth / 2,
                                    outV + row / 2 * kWidth / 2, kWidth);
        }
        EXPECT_EQ(got, want);
    }
}

TEST(ColourConvert, Rgb24ToYuy2TakesChromaOfFirstPixel) {
    // One row, bottom-up BGR: red then blue.
    const std::uint8_t rgb[6] = {0, 0, 255, 255, 0, 0};
    std::uint8_t yuy2[4] = {};
    ColourConverter cvt;
    cvt.Rgb24ToYuy2(1, 1, rgb, yuy2);
    EXPECT_EQ(yuy2[0], 76);   // Y of red: (19595 * 255 + 32768) >> 16
    EXPECT_EQ(yuy2[1], 85);   // U of red
    EXPECT_EQ(yuy2[2], 29);   // Y of blue: (7471 * 255 + 32768) >> 16
    EXPECT_EQ(yuy2[3], 255);  // V of red
}

// YUY2 -> RGB24 turns rows upside down and uses the full-range tables.
TEST(ColourConvert, Yuy2ToRgb24IsBottomUpFullRange) {
    // Two rows of one pair: top row black-ish studio level, bottom row full white.
    const std::uint8_t yuy2[8] = {16, 128, 16, 128, 255, 128, 255, 128};
    std::uint8_t rgb[12] = {};
    ColourConverter cvt;
    cvt.Yuy2ToRgb24(1, 2, yuy2, rgb);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(rgb[i], 255) << "memory row 0 is the bottom row";
    for (int i = 6; i < 12; ++i) EXPECT_EQ(rgb[i], 16) << "memory row 1 is the top row";
}

// Without buffers, or for a picture larger than the buffers, conversions refuse instead of
// writing past the end.
TEST(ColourConvert, RefusesWithoutRoomForTheResult) {
    std::vector<std::uint8_t> plane(1920 * 1080, 128);
    const std::uint8_t* planes[3] = {plane.data(), plane.data(), plane.data()};
    ColourConverter cvt;
    EXPECT_FALSE(cvt.HasBuffers());
    EXPECT_EQ(cvt.I420ToRgb24(64, 64, planes, 64, 32), nullptr);
    ASSERT_EQ(cvt.Allocate(64, 64, 1), 1);
    EXPECT_TRUE(cvt.HasBuffers());
    EXPECT_NE(cvt.Secondary(), nullptr);
    EXPECT_NE(cvt.I420ToRgb24(64, 64, planes, 64, 32), nullptr);
    EXPECT_EQ(cvt.I420ToRgb24(128, 128, planes, 128, 64), nullptr);
    EXPECT_EQ(cvt.Yuy2ToI420(64, 64, 32, plane.data(), 4096, 128), nullptr);
    cvt.Free();
    EXPECT_FALSE(cvt.HasBuffers());
    EXPECT_EQ(cvt.ToContiguousI420(64, 64, planes), nullptr);
    EXPECT_EQ(cvt.Allocate(0, 64, 0), 0);
    EXPECT_FALSE(cvt.HasBuffers());
}

TEST(ColourConvert, ContiguousI420CopiesPlanesBackToBack) {
    constexpr int kWidth = 8, kHeight = 4;
    std::vector<std::uint8_t> y(kWidth * kHeight), u(kWidth * kHeight / 4), v(kWidth * kHeight / 4);
    for (std::size_t i = 0; i < y.size(); ++i) y[i] = static_cast<std::uint8_t>(i);
    for (std::size_t i = 0; i < u.size(); ++i) u[i] = static_cast<std::uint8_t>(100 + i);
    for (std::size_t i = 0; i < v.size(); ++i) v[i] = static_cast<std::uint8_t>(200 + i);
    const std::uint8_t* planes[3] = {y.data(), u.data(), v.data()};
    ColourConverter cvt;
    ASSERT_EQ(cvt.Allocate(kWidth, kHeight, 0), 1);
    const std::uint8_t* out = cvt.ToContiguousI420(kWidth, kHeight, planes);
    ASSERT_NE(out, nullptr);
    std::vector<std::uint8_t> want = y;
    want.insert(want.end(), u.begin(), u.end());
    want.insert(want.end(), v.begin(), v.end());
    EXPECT_EQ(std::vector<std::uint8_t>(out, out + want.size()), want);
}

TEST(CpuFeatures, ReportsProcessorFeatures) {
    const CpuFeatures& features = CpuFeatures::Current();
#if defined(__x86_64__)
    EXPECT_TRUE(features.mmx);
    EXPECT_TRUE(features.sse2);
    EXPECT_TRUE(features.mmxExt) << "SSE implies the MMX extensions flag";
    EXPECT_TRUE(ColourConverter().FastPath());
#else
    GTEST_SKIP() << "not an x86 processor";
#endif
}

}  // namespace
}  // namespace tarnwell::media
