#pragma once
// BitmapPicture: one device-independent bitmap, loaded from a ".bmp" file or from a built-in bitmap
// resource, with its palette; drawn stretched through an BitmapPainter.
//
// A failed load leaves the picture empty (no memory, width and height 0), keeps the message text
// (the path and the reason) and hands it to the message sink, which the GUI turns into a message
// box. A bitmap whose header, colour table or pixel rows do not fit in its own bytes is refused
// as "not a BMP file" rather than read past its end.
//
// Threads: one thread at a time per picture; the message sink is called on the loading thread.
// Ownership: the picture owns its bitmap memory and palette until Destroy or destruction; the
// header and pixel pointers it hands out are valid as long.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "media/image/bitmap_painter.h"

namespace tarnwell::media {

// Receives the message text of every failed load. The default writes it to stderr. Returns the
// sink it replaces, so a caller can put it back.
using BitmapMessageSink = void (*)(const std::string& text);
BitmapMessageSink SetBitmapMessageSink(BitmapMessageSink sink);

class BitmapPicture {
  public:
    static constexpr std::size_t kMaxPath = 259;

    BitmapPicture() = default;
    // Loads a ".bmp" file.
    explicit BitmapPicture(const std::string& path);
    // Loads a built-in bitmap resource (bitmap_resources.h).
    explicit BitmapPicture(int resourceId);
    // Loads the bytes of a ".bmp" file held in memory, as if read from `path`.
    BitmapPicture(const std::uint8_t* file, std::size_t size, const std::string& path);
    ~BitmapPicture();

    BitmapPicture(const BitmapPicture&) = delete;
    BitmapPicture& operator=(const BitmapPicture&) = delete;

    bool IsEmpty() const { return m_bits.empty(); }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    // The bitmap header: 40-byte information header (bit count 16-bit at byte 14) or, for any
    // other size, the core header (bit count at byte 10). Null when empty.
    const std::uint8_t* Header() const { return m_bits.empty() ? nullptr : m_bits.data(); }
    bool InfoHeader() const { return m_infoHeader; }
    int BitCount() const { return m_bitCount; }
    int ColourCount() const { return m_colourCount; }
    const std::uint8_t* Pixels() const {
        return m_bits.empty() ? nullptr : m_bits.data() + m_pixelOffset;
    }
    std::size_t PixelBytes() const { return m_bits.size() - m_pixelOffset; }
    // Null without a palette (a colour count of 0, or no memory for it).
    const BitmapPalette* Palette() const { return m_hasPalette ? &m_palette : nullptr; }
    const std::string& Path() const { return m_path; }
    const std::string& ErrorText() const { return m_errorText; }

    // Draws the whole picture stretched onto (x, y, width, height); a width or height of 0 or
    // less means the picture's own size. An empty picture draws nothing.
    void Draw(BitmapPainter& painter, int x, int y, int width, int height) const;

    void Destroy();

  private:
    struct Reader;
    void Load(Reader& reader);
    void LoadResource(int resourceId);
    bool BuildPalette();
    void Fail(const char* reason);
    BitmapView View() const;

    std::string m_path;
    std::string m_errorText;
    std::vector<std::uint8_t> m_bits;  // everything after the 14-byte file header
    bool m_infoHeader = false;
    int m_width = 0;
    int m_height = 0;
    int m_bitCount = 0;
    std::uint32_t m_compression = 0;
    int m_colourCount = 0;
    std::size_t m_pixelOffset = 0;
    bool m_hasPalette = false;
    BitmapPalette m_palette;
};

}  // namespace tarnwell::media
