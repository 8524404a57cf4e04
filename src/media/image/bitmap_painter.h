#pragma once
// What BitmapPicture draws onto: a small stand-in for a device context (palette selection and a
// stretched DIB copy), with one implementation over a plain RGB buffer. The GUI adds one over
// QPainter.
//
// Threads: a painter is used by one thread at a time. Ownership: the painter keeps no pointer
// to what it is handed beyond the call, except the selected palette, which its owner keeps alive
// until it is selected away.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tarnwell::media {

struct BitmapPaletteEntry {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    std::uint8_t flags = 0;
};

struct BitmapPalette {
    std::uint16_t version = 0x300;
    std::vector<BitmapPaletteEntry> entries;
};

// A device-independent bitmap as the painter reads it. Pixel rows are bottom-up when height is
// positive, top-down when negative (information header only), each padded to 4 bytes.
struct BitmapView {
    int width = 0;
    int height = 0;
    int bitCount = 0;
    std::uint32_t compression = 0;  // 0 plain, 3 bit fields; others are not drawn
    const std::uint8_t* colourTable = nullptr;
    int colourCount = 0;
    int colourEntryBytes = 4;                // 4 (blue, green, red, 0) or 3 (core header)
    std::uint32_t bitFields[3] = {0, 0, 0};  // red, green, blue masks when compression is 3
    const std::uint8_t* pixels = nullptr;
    std::size_t pixelBytes = 0;  // readable bytes from `pixels`
};

class BitmapPainter {
  public:
    virtual ~BitmapPainter() = default;
    // Whether the target shows colours through a palette (the device's raster capabilities).
    virtual bool IsPaletteDevice() const = 0;
    // The device's current system palette entries (palette devices only).
    virtual BitmapPalette SystemPalette() const = 0;
    // Selects a palette as background palette and realises it; returns the one it replaces.
    virtual const BitmapPalette* SelectPalette(const BitmapPalette* palette) = 0;
    // Stretches the whole bitmap onto the rectangle (x, y, width, height), colour-on-colour:
    // nearest pixels, dropped lines are simply left out.
    virtual void StretchBitmap(int x, int y, int width, int height, const BitmapView& source) = 0;
};

// Draws into a top-down 24-bit R, G, B buffer; everything outside it is clipped.
class RgbBufferPainter : public BitmapPainter {
  public:
    RgbBufferPainter(int width, int height);

    bool IsPaletteDevice() const override { return false; }
    BitmapPalette SystemPalette() const override { return {}; }
    const BitmapPalette* SelectPalette(const BitmapPalette* palette) override;
    void StretchBitmap(int x, int y, int width, int height, const BitmapView& source) override;

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    const std::vector<std::uint8_t>& Rgb() const { return m_rgb; }
    // R, G, B of one pixel.
    const std::uint8_t* Pixel(int x, int y) const {
        return m_rgb.data() + (static_cast<std::size_t>(y) * m_width + x) * 3;
    }
    const BitmapPalette* SelectedPalette() const { return m_palette; }

  private:
    int m_width;
    int m_height;
    std::vector<std::uint8_t> m_rgb;
    const BitmapPalette* m_palette = nullptr;
};

// The R, G, B of bitmap pixel (x, y), y counted from the top; false when it cannot be read.
bool ReadBitmapPixel(const BitmapView& dib, int x, int y, std::uint8_t rgb[3]);

}  // namespace tarnwell::media
