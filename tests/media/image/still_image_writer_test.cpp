// Still images written by WriteStillImage and read back with libjpeg-turbo, libpng and by hand.

#include "media/image/still_image_writer.h"

#include <gtest/gtest.h>
#include <png.h>
#include <turbojpeg.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

namespace tarnwell::media {
namespace {

namespace fs = std::filesystem;

// A bottom-up B, G, R picture with smooth content (JPEG-friendly).
std::vector<std::uint8_t> Picture(int w, int h) {
    // Rows are packed without padding, so row y starts at y * w * 3.
    std::vector<std::uint8_t> p(static_cast<std::size_t>(w) * h * 3);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            std::uint8_t* px = p.data() + (static_cast<std::size_t>(y) * w + x) * 3;
            // Blue grows to the right, green with the row number and red along the diagonal, so
            // swapped channels or a flipped picture change the result. As x < w and y < h, no
            // value exceeds 255.
            px[0] = static_cast<std::uint8_t>(x * 255 / w);
            px[1] = static_cast<std::uint8_t>(y * 255 / h);
            px[2] = static_cast<std::uint8_t>((x + y) * 127 / (w + h));
        }
    }
    return p;
}

// Top-down R, G, B of the same picture, as the readers give it.
std::vector<std::uint8_t> TopDownRgb(const std::vector<std::uint8_t>& bgr, int w, int h) {
    std::vector<std::uint8_t> out;
    // The last stored row is the top of the picture, so it comes out first.
    for (int y = h - 1; y >= 0; --y) {
        for (int x = 0; x < w; ++x) {
            const std::uint8_t* px = bgr.data() + (static_cast<std::size_t>(y) * w + x) * 3;
            out.insert(out.end(), {px[2], px[1], px[0]});
        }
    }
    return out;
}

std::vector<std::uint8_t> ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    // A file that cannot be opened gives an empty vector, not an error.
    return {std::istreambuf_iterator<char>(in), {}};
}

class ImageExportTest : public testing::Test {
  protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("tarnwell_still_image_" + std::to_string(::getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
    // A row has 61 * 3 = 183 bytes, one short of a multiple of four.
    static constexpr int kW = 61, kH = 37;  // rows that need padding in a BMP
    std::vector<std::uint8_t> pixels = Picture(kW, kH);
};

TEST_F(ImageExportTest, BmpKeepsEveryPixel) {
    const fs::path path = dir / "shot.bmp";
    ASSERT_EQ(WriteStillImage(path.c_str(), pixels.data(), kW, kH, 95, nullptr), 1);
    const auto file = ReadFile(path);
    ASSERT_GE(file.size(), 54u);
    EXPECT_EQ(file[0], 'B');
    EXPECT_EQ(file[1], 'M');
    // Rounds 183 up to 184, so the file must have 54 + 184 * 37 = 6862 bytes.
    const std::size_t row = (kW * 3 + 3) & ~3;
    ASSERT_EQ(file.size(), 54 + row * kH);
    for (int y = 0; y < kH; ++y) {
        // Source and file rows are compared in the same order, as both are bottom-up. The padding
        // byte is left out of the comparison.
        ASSERT_EQ(0, std::memcmp(file.data() + 54 + row * y, pixels.data() + y * kW * 3, kW * 3))
            << y;
    }
}

TEST_F(ImageExportTest, PngKeepsEveryPixel) {
    // The upper-case extension also checks that the format is found regardless of case.
    const fs::path path = dir / "shot.PNG";
    ASSERT_EQ(WriteStillImage(path.c_str(), pixels.data(), kW, kH, 95, nullptr), 1);
    png_image image{};
    // libpng's simplified reader needs a zeroed structure with the version set before the first
    // call.
    image.version = PNG_IMAGE_VERSION;
    ASSERT_NE(png_image_begin_read_from_file(&image, path.c_str()), 0);
    // Must be set between the two read calls: the first one fills in the file's own format, and
    // PNG_IMAGE_SIZE and the second one depend on the format asked for.
    image.format = PNG_FORMAT_RGB;
    std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(image));
    ASSERT_NE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr), 0);
    EXPECT_EQ(image.width, static_cast<png_uint_32>(kW));
    EXPECT_EQ(rgb, TopDownRgb(pixels, kW, kH));
}

TEST_F(ImageExportTest, JpegIsCloseAtQuality95) {
    for (const char* name : {"shot.jpg", "shot.jpeg"}) {
        const fs::path path = dir / name;
        ASSERT_EQ(WriteStillImage(path.c_str(), pixels.data(), kW, kH, 95, nullptr), 1);
        const auto file = ReadFile(path);
        tjhandle tj = tjInitDecompress();
        std::vector<std::uint8_t> rgb(kW * kH * 3);
        // A pitch of 0 means packed rows, and without flags the first row is the top one, which
        // matches TopDownRgb.
        ASSERT_EQ(tjDecompress2(tj, file.data(), file.size(), rgb.data(), kW, 0, kH, TJPF_RGB, 0),
                  0);
        tjDestroy(tj);
        const auto want = TopDownRgb(pixels, kW, kH);
        double sum = 0;
        for (std::size_t i = 0; i < rgb.size(); ++i) sum += std::pow(double(rgb[i]) - want[i], 2);
        // The small term keeps the division finite when both pictures are equal. The limit of 35
        // dB allows a mean squared error of about 20.6.
        const double psnr = 10 * std::log10(255.0 * 255.0 / (sum / rgb.size() + 1e-9));
        EXPECT_GE(psnr, 35.0) << name;
    }
}

TEST_F(ImageExportTest, FormatArgumentOverridesTheExtension) {
    const fs::path path = dir / "shot.dat";
    // Without a format argument the unknown extension is refused, and the refusal must not leave a
    // file behind.
    EXPECT_EQ(WriteStillImage(path.c_str(), pixels.data(), kW, kH, 95, nullptr), 0);
    EXPECT_FALSE(fs::exists(path));
    ASSERT_EQ(WriteStillImage(path.c_str(), pixels.data(), kW, kH, 95, "png"), 1);
    const auto file = ReadFile(path);
    ASSERT_GE(file.size(), 8u);
    // The PNG signature has the letters PNG from its second byte on.
    EXPECT_EQ(file[1], 'P');
}

// Covers null pixels, a zero width and a directory that does not exist. In the last path the dot
// belongs to the directory's name, while the file name has no extension.
TEST_F(ImageExportTest, RefusesBadArguments) {
    EXPECT_EQ(WriteStillImage((dir / "a.bmp").c_str(), nullptr, kW, kH, 95, nullptr), 0);
    EXPECT_EQ(WriteStillImage((dir / "a.bmp").c_str(), pixels.data(), 0, kH, 95, nullptr), 0);
    EXPECT_EQ(
        WriteStillImage((dir / "missing" / "a.bmp").c_str(), pixels.data(), kW, kH, 95, nullptr),
        0);
    EXPECT_EQ(WriteStillImage((dir / "dir.jpg" / "a").c_str(), pixels.data(), kW, kH, 95, nullptr),
              0);
}

}  // namespace
}  // namespace tarnwell::media
