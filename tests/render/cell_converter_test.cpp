// The software path's conversion to the cell: at 1:1 the converter's own pixels, scaled the
// pixels a nearest-neighbour scaling of the converter's picture gives — on both of the
// converter's paths, and on the fast path with every kernel set the processor runs (the plain
// C++ one and the SIMD ones), for whole pictures and zoomed parts.

#include "render/cell_converter.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "media/colour/colour_converter.h"
#include "media/colour/colour_kernels.h"
#include "media/image/picture_ops.h"

namespace tarnwell::render {
namespace {

// A picture of random samples with padded rows, as decoders hand them out.
struct Picture {
    int width, height, pitch;
    std::vector<std::uint8_t> y, u, v;

    Picture(int w, int h, unsigned seed) : width(w), height(h), pitch(w + 32) {
        std::mt19937 random(seed);
        y.resize(static_cast<std::size_t>(pitch) * h);
        u.resize(static_cast<std::size_t>(pitch / 2) * ((h + 1) / 2));
        v.resize(u.size());
        for (auto* plane : {&y, &u, &v})
            for (auto& b : *plane) b = static_cast<std::uint8_t>(random());
    }
    I420View View() const {
        I420View view;
        view.plane[0] = y.data();
        view.plane[1] = u.data();
        view.plane[2] = v.data();
        view.pitch[0] = pitch;
        view.pitch[1] = view.pitch[2] = pitch / 2;
        view.width = width;
        view.height = height;
        return view;
    }
};

// `p` with one field's lines doubled (field 0 or 1) by the picture operation the copies use.
Picture Doubled(const Picture& p, int field) {
    Picture out = p;
    media::ConstYuvPlanes in;
    media::YuvPlanes to;
    const std::vector<std::uint8_t>* from[3] = {&p.y, &p.u, &p.v};
    std::vector<std::uint8_t>* into[3] = {&out.y, &out.u, &out.v};
    for (int i = 0; i < 3; ++i) {
        in.plane[i] = from[i]->data();
        to.plane[i] = into[i]->data();
        in.pitch[i] = to.pitch[i] = i == 0 ? p.pitch : p.pitch / 2;
    }
    media::DoubleField(p.width, p.height, in, to, field);
    return out;
}

// The reference: the whole picture (field-doubled first when `field` is 0 or 1) through
// ColourConverter (bottom-up B, G, R), then each destination pixel taken from the source pixel
// under its centre.
std::vector<std::uint8_t> Reference(const Picture& original, const PixelRect& source, int dw,
                                    int dh, bool fast, int field = -1) {
    const Picture p = field < 0 ? original : Doubled(original, field);
    media::ColourConverter converter;
    converter.SetFastPath(fast);
    EXPECT_EQ(converter.Allocate(p.width, p.height, 0), 1);
    const std::uint8_t* planes[3] = {p.y.data(), p.u.data(), p.v.data()};
    const std::uint8_t* bgr =
        converter.I420ToRgb24(p.width, p.height, planes, p.pitch, p.pitch / 2);
    EXPECT_NE(bgr, nullptr);
    std::vector<std::uint8_t> out(static_cast<std::size_t>(dw) * dh * 4);
    for (int r = 0; r < dh; ++r) {
        const int sy = source.top + (2 * r + 1) * source.height / (2 * dh);
        for (int c = 0; c < dw; ++c) {
            const int sx = source.left + (2 * c + 1) * source.width / (2 * dw);
            const std::uint8_t* in =
                bgr + (static_cast<std::size_t>(p.height - 1 - sy) * p.width + sx) * 3;
            std::uint8_t* o = &out[(static_cast<std::size_t>(r) * dw + c) * 4];
            o[0] = in[0];
            o[1] = in[1];
            o[2] = in[2];
            o[3] = 0xFF;
        }
    }
    return out;
}

TEST(CellConverter, EqualsConvertingThenScalingByteForByte) {
    struct Case {
        int w, h;
        PixelRect source;  // empty: the whole picture
        int dw, dh;
        int field = -1;  // 0 or 1: shown with that field's lines doubled
    };
    const Case cases[] = {
        {64, 48, {}, 64, 48},                 // 1:1
        {64, 48, {8, 6, 40, 30}, 40, 30},     // 1:1 of a zoomed part
        {64, 48, {}, 17, 13},                 // shrunk, odd sizes
        {64, 48, {}, 150, 101},               // enlarged
        {66, 50, {4, 2, 37, 41}, 80, 23},     // odd part, stretched one way and squeezed the other
        {352, 288, {}, 318, 196},             // a 16-cell window's cell
        {64, 48, {2, 0, 40, 48}, 40, 48},     // 1:1 across from an even left edge
        {64, 48, {3, 0, 40, 48}, 40, 48},     // 1:1 across from an odd left edge
        {64, 48, {}, 64, 48, 0},              // deinterlaced from the decoder's planes, 1:1
        {64, 48, {}, 17, 13, 1},              // the odd field, shrunk
        {66, 50, {4, 3, 37, 41}, 80, 23, 1},  // odd chroma rows: the last one kept as it is
        {64, 48, {2, 5, 40, 30}, 40, 30, 0},  // a zoomed part starting on an odd line
        // Widths off the 16- and 32-pixel blocks, 1:1 and sampled, whole and deinterlaced.
        {150, 20, {}, 150, 20},
        {150, 20, {}, 150, 20, 1},
        {150, 20, {2, 0, 117, 20}, 117, 20, 0},
        {99, 21, {}, 45, 9},
        {98, 21, {}, 77, 21, 0},
        {99, 20, {}, 99, 20, 1},  // an odd width deinterlaced: its last chroma column too
        {99, 20, {}, 45, 13, 0},
        {704, 480, {}, 320, 200},
        {704, 480, {}, 320, 200, 1},
    };
    // The paths: plain tables, then the fast arithmetic on each kernel set.
    std::vector<const media::colour::RowKernels*> sets = {nullptr, &media::colour::kScalarKernels};
    for (const auto* k : {media::colour::Sse2Kernels(), media::colour::Ssse3Kernels(),
                          media::colour::Avx2Kernels()})
        if (k != nullptr) sets.push_back(k);
    for (const media::colour::RowKernels* kernels : sets) {
        const bool fast = kernels != nullptr;
        for (const Case& c : cases) {
            SCOPED_TRACE(fast ? kernels->name : "plain");
            const Picture picture(c.w, c.h, static_cast<unsigned>(c.w * 7 + c.dw));
            const PixelRect source = c.source.Empty() ? PixelRect{0, 0, c.w, c.h} : c.source;
            CellConverter converter;
            if (fast) {
                converter.UseKernels(*kernels);
            } else {
                converter.SetFastPath(false);
            }
            const int stride = c.dw * 4 + 12;  // rows need not be packed
            std::vector<std::uint8_t> image(static_cast<std::size_t>(stride) * c.dh, 0xAB);
            I420View view = picture.View();
            view.doubledField = c.field;
            ASSERT_TRUE(converter.Convert(view, source, image.data(), c.dw, c.dh, stride));
            std::vector<std::uint8_t> packed;
            for (int r = 0; r < c.dh; ++r) {
                packed.insert(packed.end(), image.begin() + r * stride,
                              image.begin() + r * stride + c.dw * 4);
            }
            EXPECT_EQ(packed, Reference(picture, source, c.dw, c.dh, fast, c.field))
                << (fast ? "fast " : "plain ") << c.w << "x" << c.h << " -> " << c.dw << "x" << c.dh
                << " field " << c.field;
        }
    }
}

// One converter for a cell whose zoom and size change between pictures: each conversion samples
// the columns of its own rectangle and width, never those of the one before.
TEST(CellConverter, EachRectangleAndWidthSamplesItsOwnColumns) {
    const Picture picture(96, 64, 5);
    struct Step {
        PixelRect source;
        int dw, dh;
    };
    const Step steps[] = {{{0, 0, 96, 64}, 40, 30},
                          {{8, 4, 50, 40}, 40, 30},
                          {{9, 4, 50, 40}, 40, 30},
                          {{9, 4, 50, 40}, 33, 30},
                          {{0, 0, 96, 64}, 40, 30}};
    CellConverter reused;
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message()
                     << s.source.left << "," << s.source.width << " -> " << s.dw);
        std::vector<std::uint8_t> got(static_cast<std::size_t>(s.dw) * s.dh * 4, 0);
        std::vector<std::uint8_t> fresh(got.size(), 0);
        ASSERT_TRUE(reused.Convert(picture.View(), s.source, got.data(), s.dw, s.dh, s.dw * 4));
        CellConverter once;
        ASSERT_TRUE(once.Convert(picture.View(), s.source, fresh.data(), s.dw, s.dh, s.dw * 4));
        EXPECT_EQ(got, fresh);
    }
}

TEST(CellConverter, RefusesRectanglesOutsideThePicture) {
    const Picture picture(64, 48, 1);
    CellConverter converter;
    std::vector<std::uint8_t> image(32 * 32 * 4, 0x5A);
    const PixelRect bad[] = {{0, 0, 0, 10}, {-4, 0, 32, 32}, {40, 0, 32, 32}, {0, 20, 32, 32}};
    for (const PixelRect& r : bad) {
        EXPECT_FALSE(converter.Convert(picture.View(), r, image.data(), 32, 32, 128));
    }
    EXPECT_EQ(image, std::vector<std::uint8_t>(32 * 32 * 4, 0x5A));
}

}  // namespace
}  // namespace tarnwell::render
