// Bitmap pictures: the load cases and their messages, palettes, built-in resources and drawing.

#include "media/image/bitmap_picture.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "media/image/bitmap_resources.h"

namespace tarnwell::media {
namespace {

namespace fs = std::filesystem;

// Builds small .bmp files byte by byte, writes them to a per-process temporary directory and
// checks what BitmapPicture makes of them when it loads, reads header fields, builds a palette and
// draws. A BmpSpec describes the file, MakeBmp turns it into bytes through Put16 and Put32, and
// the fixture's Write stores them and returns the path to load. The message sink is shared state:
// the fixture points it at Collect, which appends to g_messages, so a test that counts messages
// must clear that vector before each load.
void Put16(std::vector<std::uint8_t>& v, std::size_t at, std::uint32_t x) {
    // The low byte goes first, as BMP stores its numbers: 0x0140 becomes 0x40, 0x01. Bits above
    // the low 16 are dropped by the casts.
    v[at] = static_cast<std::uint8_t>(x);
    v[at + 1] = static_cast<std::uint8_t>(x >> 8);
}
void Put32(std::vector<std::uint8_t>& v, std::size_t at, std::uint32_t x) {
    // Put16 ignores the upper half of x, so the whole value can be passed for the low half;
    // 0x00030140 ends up as 40 01 03 00.
    Put16(v, at, x);
    Put16(v, at + 2, x >> 16);
}

// A ".bmp" file: file header, a header of `headerSize` bytes (40: information header, else the
// fields of the information header layout up to its size), colour table, pixel rows.
struct BmpSpec {
    // Must be at least 12, because for sizes below 40 MakeBmp writes fields up to byte 25 of the
    // file, which is 14 + 12 bytes long at that size.
    std::uint32_t headerSize = 40;
    int width = 2;
    int height = 2;
    int bitCount = 24;
    // Written just for headers of 40 bytes or more; 0 leaves the number of colours to follow from
    // the bit count.
    std::uint32_t coloursUsed = 0;
    std::vector<std::uint8_t> table;   // 4 bytes per entry
    std::vector<std::uint8_t> pixels;  // rows as stored
};

// Appends the parts in file order and fills in the two length-dependent fields when their values
// are known. The spec is not checked for consistency, so a test can claim more colours or rows
// than it supplies.
std::vector<std::uint8_t> MakeBmp(const BmpSpec& s) {
    // The 14 bytes are the file header. Zero filling matters: the fields not set below stay 0,
    // which for the compression field means uncompressed.
    std::vector<std::uint8_t> f(14 + s.headerSize, 0);
    f[0] = 'B';
    f[1] = 'M';
    Put32(f, 14, s.headerSize);
    // Both layouts start at byte 18, but the information header has 32-bit sizes and the core
    // header 16-bit ones, so planes and bit count move from 26 and 28 to 22 and 24.
    if (s.headerSize >= 40) {
        Put32(f, 18, static_cast<std::uint32_t>(s.width));
        Put32(f, 22, static_cast<std::uint32_t>(s.height));
        Put16(f, 26, 1);
        Put16(f, 28, static_cast<std::uint32_t>(s.bitCount));
        Put32(f, 46, s.coloursUsed);
    } else {
        Put16(f, 18, static_cast<std::uint32_t>(s.width));
        Put16(f, 20, static_cast<std::uint32_t>(s.height));
        Put16(f, 22, 1);
        Put16(f, 24, static_cast<std::uint32_t>(s.bitCount));
    }
    f.insert(f.end(), s.table.begin(), s.table.end());
    // At this point the size is exactly where the rows will start: 54 for a 24-bit file without a
    // table, 66 with three table entries.
    Put32(f, 10, static_cast<std::uint32_t>(f.size()));
    f.insert(f.end(), s.pixels.begin(), s.pixels.end());
    Put32(f, 2, static_cast<std::uint32_t>(f.size()));
    return f;
}

// 2 x 2, 24 bits: bottom row red, green; top row blue, white (rows padded to 8 bytes).
BmpSpec FourColours() {
    BmpSpec s;
    // Each pixel is stored blue, green, red, so 0, 0, 255 is red. A row has 6 pixel bytes and 2 of
    // padding.
    s.pixels = {0, 0, 255, 0, 255, 0, 0, 0, 255, 0, 0, 255, 255, 255, 0, 0};
    return s;
}

// Collect has no argument that could carry a destination, so the messages land in this shared
// vector.
std::vector<std::string> g_messages;
void Collect(const std::string& text) {
    g_messages.push_back(text);
}

class DibPictureTest : public testing::Test {
  protected:
    void SetUp() override {
        g_messages.clear();
        SetBitmapMessageSink(Collect);
        // The process id keeps test processes that run at the same time from writing into, or
        // removing, each other's files.
        dir = fs::temp_directory_path() / ("tarnwell_bitmap_" + std::to_string(::getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override {
        // The sink outlives the fixture, so it is taken away here; otherwise later loads in this
        // process would keep appending to g_messages.
        SetBitmapMessageSink(nullptr);
        fs::remove_all(dir);
    }
    // The stream is a temporary, so the file is flushed and closed at the end of that statement,
    // before the caller loads the returned path. Writing the same name again replaces the content.
    std::string Write(const std::string& name, const std::vector<std::uint8_t>& bytes) {
        const fs::path p = dir / name;
        std::ofstream(p, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        return p.string();
    }
    fs::path dir;
};

struct FailCase {
    const char* name;
    std::vector<std::uint8_t> bytes;
    const char* reason;  // the message after "<path> "
};

// Every failed load leaves an empty picture and one message: the path and the reason.
TEST_F(DibPictureTest, FailedLoadsGiveTheirMessages) {
    std::vector<std::uint8_t> notBmp = MakeBmp(FourColours());
    notBmp[0] = 'X';
    std::vector<std::uint8_t> truncated = MakeBmp(FourColours());
    // The size field still says 70 while 67 bytes remain, so the mismatch between field and file
    // is what this case tests.
    truncated.resize(truncated.size() - 3);
    BmpSpec hugeTable = FourColours();
    hugeTable.bitCount = 8;
    // At 4 bytes per entry this claims 0x40000000 bytes of table in a file of 70 bytes. The 8-bit
    // depth makes it an indexed picture, for which the table matters.
    hugeTable.coloursUsed = 0x10000000;
    BmpSpec missingRows = FourColours();
    // Leaves one stored row of two. MakeBmp computes the size field from the shortened data, so it
    // agrees with the file's 62 bytes and just the rows are missing.
    missingRows.pixels.resize(8);
    const FailCase cases[] = {
        {"not BM", notBmp, "BMP 화일이 아닙니다."},
        {"short header", {'B', 'M', 1, 2, 3}, "BMPHEADER 를 읽을수 없습니다!"},
        {"cut short", truncated, "화일을 읽을수 없습니다."},
        {"colour table past the end", MakeBmp(hugeTable), "BMP 화일이 아닙니다."},
        {"pixel rows past the end", MakeBmp(missingRows), "BMP 화일이 아닙니다."},
    };
    for (const FailCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The check below wants exactly one message, so those of the previous case must go first.
        g_messages.clear();
        const std::string path = Write("case.bmp", c.bytes);
        BitmapPicture picture(path);
        EXPECT_TRUE(picture.IsEmpty());
        EXPECT_EQ(picture.Width(), 0);
        EXPECT_EQ(picture.Height(), 0);
        EXPECT_EQ(picture.Header(), nullptr);
        const std::string want = path + " " + c.reason;
        EXPECT_EQ(picture.ErrorText(), want);
        // Fatal on mismatch, because the next line reads element 0.
        ASSERT_EQ(g_messages.size(), 1u);
        EXPECT_EQ(g_messages[0], want);
    }
    const std::string missing = (dir / "missing.bmp").string();
    BitmapPicture picture(missing);
    EXPECT_TRUE(picture.IsEmpty());
    EXPECT_EQ(picture.ErrorText(), missing + " 화일이 없습니다") << "no full stop";
}

// A 24-bit picture with a 40-byte header has no palette; its pixels follow the header.
TEST_F(DibPictureTest, TwentyFourBitPictureHasNoPalette) {
    BitmapPicture picture(Write("rgb.bmp", MakeBmp(FourColours())));
    ASSERT_FALSE(picture.IsEmpty()) << picture.ErrorText();
    EXPECT_TRUE(g_messages.empty());
    EXPECT_TRUE(picture.InfoHeader());
    EXPECT_EQ(picture.Width(), 2);
    EXPECT_EQ(picture.Height(), 2);
    EXPECT_EQ(picture.BitCount(), 24);
    EXPECT_EQ(picture.ColourCount(), 0);
    EXPECT_EQ(picture.Palette(), nullptr);
    // Header() points at the information header, not at the 14-byte file header, hence the offset
    // of 40 and not 54.
    EXPECT_EQ(picture.Pixels(), picture.Header() + 40);
    EXPECT_EQ(picture.Pixels()[2], 255) << "first stored pixel: red";
}

// 8-bit pictures get a 0x300 palette from their colour table; colours-used counts when set.
TEST_F(DibPictureTest, IndexedPictureBuildsItsPalette) {
    BmpSpec s;
    s.bitCount = 8;
    s.coloursUsed = 3;
    // Entries are stored blue, green, red, reserved. Entry 1 is 40, 50, 60, so the palette must
    // turn it round to red 60, green 50, blue 40.
    s.table = {10, 20, 30, 0, 40, 50, 60, 0, 70, 80, 90, 0};
    // Two index bytes per row, padded to 4.
    s.pixels = {0, 1, 0, 0, 2, 2, 0, 0};
    BitmapPicture picture(Write("indexed.bmp", MakeBmp(s)));
    ASSERT_FALSE(picture.IsEmpty()) << picture.ErrorText();
    EXPECT_EQ(picture.ColourCount(), 3);
    ASSERT_NE(picture.Palette(), nullptr);
    EXPECT_EQ(picture.Palette()->version, 0x300);
    ASSERT_EQ(picture.Palette()->entries.size(), 3u);
    const BitmapPaletteEntry& e = picture.Palette()->entries[1];
    EXPECT_EQ(e.red, 60);
    EXPECT_EQ(e.green, 50);
    EXPECT_EQ(e.blue, 40);
    EXPECT_EQ(e.flags, 0);
    // The table takes the 3 entries in use, not 256, so the pixels start 52 bytes after the
    // header's start. A wrong colour count would shift the whole picture.
    EXPECT_EQ(picture.Pixels(), picture.Header() + 40 + 3 * 4);
}

// Any header size but 40 is read with the core layout: a 108-byte header then yields the low
// 16 bits of the real width as width and the high 16 bits as height.
TEST_F(DibPictureTest, LongerHeadersAreReadAsCoreHeaders) {
    BmpSpec s = FourColours();
    s.headerSize = 108;
    s.width = 0x00030140;  // high half 3, low half 320
    // The real height fills header bytes 8 to 11. The core layout reads 2 from the low half as
    // planes and 0 from the high half as bit count.
    s.height = 2;
    // The misread picture is 320 x 3 at 0 bits per pixel, and the load is expected to succeed
    // without a single row stored.
    s.pixels.clear();
    BitmapPicture picture(Write("v4.bmp", MakeBmp(s)));
    ASSERT_FALSE(picture.IsEmpty()) << picture.ErrorText();
    EXPECT_FALSE(picture.InfoHeader());
    EXPECT_EQ(picture.Width(), 320);
    EXPECT_EQ(picture.Height(), 3);
    EXPECT_EQ(picture.BitCount(), 0) << "byte 10 is the high half of the real height";
}

// Resources are chosen by id and have no path. Just the 8-bit separator is expected to carry a
// palette.
TEST_F(DibPictureTest, BuiltInResources) {
    const struct {
        int id;
        int width, height, bitCount;
        bool palette;
    } cases[] = {
        {kBitmapChannelLogo, 320, 240, 24, false},
        {kBitmapPrintHeader, 640, 64, 24, false},
        {kBitmapPrintFooter, 640, 32, 24, false},
        {kBitmapPrintSeparator, 640, 6, 8, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        BitmapPicture picture(c.id);
        ASSERT_FALSE(picture.IsEmpty()) << picture.ErrorText();
        EXPECT_TRUE(picture.Path().empty());
        EXPECT_EQ(picture.Width(), c.width);
        EXPECT_EQ(picture.Height(), c.height);
        EXPECT_EQ(picture.BitCount(), c.bitCount);
        EXPECT_EQ(picture.Palette() != nullptr, c.palette);
    }
    BitmapPicture unknown(4242);
    EXPECT_TRUE(unknown.IsEmpty());
    EXPECT_EQ(unknown.ErrorText(), " 화일이 없습니다") << "the path is empty";
}

// Drawing with size 0 uses the picture's own size; stretching repeats nearest pixels; the own
// palette is selected during the draw and the previous one restored.
TEST_F(DibPictureTest, DrawsStretchedAndUpright) {
    BitmapPicture picture(Write("rgb.bmp", MakeBmp(FourColours())));
    RgbBufferPainter own(3, 3);
    // Offset by one in a 3 x 3 buffer, so row 0 and column 0 stay untouched and show a draw that
    // ignores its position.
    picture.Draw(own, 1, 1, 0, 0);
    const std::uint8_t blue[3] = {0, 0, 255}, white[3] = {255, 255, 255}, red[3] = {255, 0, 0},
                       green[3] = {0, 255, 0}, black[3] = {0, 0, 0};
    EXPECT_EQ(0, std::memcmp(own.Pixel(0, 0), black, 3)) << "outside the picture";
    EXPECT_EQ(0, std::memcmp(own.Pixel(1, 1), blue, 3)) << "the top row is the last stored row";
    EXPECT_EQ(0, std::memcmp(own.Pixel(2, 1), white, 3));
    EXPECT_EQ(0, std::memcmp(own.Pixel(1, 2), red, 3));
    EXPECT_EQ(0, std::memcmp(own.Pixel(2, 2), green, 3));

    RgbBufferPainter stretched(4, 4);
    picture.Draw(stretched, 0, 0, 4, 4);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            // Each source pixel covers a 2 x 2 block: x and y of 0 and 1 take the left column and
            // top row, 2 and 3 the right column and bottom row.
            const std::uint8_t* want = y < 2 ? (x < 2 ? blue : white) : (x < 2 ? red : green);
            EXPECT_EQ(0, std::memcmp(stretched.Pixel(x, y), want, 3)) << x << "," << y;
        }
    }

    BmpSpec s;
    s.bitCount = 1;
    // Entry 0 is black and entry 1 white. The colours-used field stays 0, so the two entries
    // follow from 1 bit per pixel.
    s.table = {0, 0, 0, 0, 255, 255, 255, 0};
    // The leftmost pixel is the highest bit: 0x40 starts with the bits 0, 1 and 0x80 with 1, 0.
    s.pixels = {0x40, 0, 0, 0, 0x80, 0, 0, 0};  // bottom row 0 1, top row 1 0
    BitmapPicture mono(Write("mono.bmp", MakeBmp(s)));
    ASSERT_NE(mono.Palette(), nullptr);
    // Draw has put the old palette back by the time it returns, so the selected one can only be
    // seen from inside the call. The override notes it and then lets the base class draw, which
    // keeps the pixel checks meaningful.
    struct Recording : RgbBufferPainter {
        Recording() : RgbBufferPainter(2, 2) {}
        const BitmapPalette* during = nullptr;
        void StretchBitmap(int x, int y, int w, int h, const BitmapView& v) override {
            during = SelectedPalette();
            RgbBufferPainter::StretchBitmap(x, y, w, h, v);
        }
    } painter;
    BitmapPalette previous;
    // A real object is selected first, so that restoring it can be told from leaving no palette at
    // all.
    painter.SelectPalette(&previous);
    mono.Draw(painter, 0, 0, 0, 0);
    EXPECT_EQ(painter.during, mono.Palette());
    EXPECT_EQ(painter.SelectedPalette(), &previous);
    EXPECT_EQ(0, std::memcmp(painter.Pixel(0, 0), white, 3));
    EXPECT_EQ(0, std::memcmp(painter.Pixel(1, 0), black, 3));
    EXPECT_EQ(0, std::memcmp(painter.Pixel(1, 1), white, 3));

    BitmapPicture empty;
    RgbBufferPainter untouched(1, 1);
    // The explicit 1 x 1 size rules out a zero size as the reason that nothing is drawn; the
    // buffer must keep its zeros.
    empty.Draw(untouched, 0, 0, 1, 1);
    EXPECT_EQ(untouched.Rgb(), std::vector<std::uint8_t>(3, 0));
}

// The name given with the bytes becomes the path, although no such file is written. After Destroy
// the object still answers queries, as an empty picture.
TEST_F(DibPictureTest, LoadsFromMemoryAndDestroys) {
    const auto bytes = MakeBmp(FourColours());
    BitmapPicture picture(bytes.data(), bytes.size(), "memory.bmp");
    ASSERT_FALSE(picture.IsEmpty());
    EXPECT_EQ(picture.Path(), "memory.bmp");
    picture.Destroy();
    EXPECT_TRUE(picture.IsEmpty());
    EXPECT_EQ(picture.Width(), 0);
    EXPECT_EQ(picture.Palette(), nullptr);
}

}  // namespace
}  // namespace tarnwell::media
