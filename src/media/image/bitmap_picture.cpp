/*
 * Loads a bitmap into one block holding header, colour table and pixel rows, and draws it through
 * a BitmapPainter. The file and memory constructors share Load, with Reader hiding the difference;
 * the resource constructor copies its block from the built-in table. Once the bytes are in,
 * BuildPalette checks their layout and fills the fields that View and Draw rely on. A refused load
 * goes through Fail, which empties the picture before it hands on the message, so Draw has only
 * IsEmpty to test.
 */
#include "media/image/bitmap_picture.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "media/image/bitmap_resources.h"
#include "media/texts.h"
#include "platform/text_format.h"

namespace tarnwell::media {
namespace {

constexpr std::size_t kFileHeaderBytes = 14;
constexpr std::size_t kInfoHeaderBytes = 40;
constexpr std::size_t kCoreHeaderBytes = 12;

void StderrSink(const std::string& text) {
    std::fprintf(stderr, "%s\n", text.c_str());
}

// Atomic, so one thread may swap the sink while another is reporting a failed load.
std::atomic<BitmapMessageSink> g_sink{StderrSink};

std::uint16_t U16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
std::uint32_t U32(const std::uint8_t* p) {
    // The top byte is widened to unsigned before the shift, since shifting a byte of 128 or more
    // by 24 does not fit a signed int.
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// A result of 0 means that the bit count implies no colour table, as with 16, 24 and 32 bits.
int ColoursForBitCount(int bitCount) {
    switch (bitCount) {
        case 1:
            return 2;
        case 4:
            return 16;
        case 8:
            return 256;
        default:
            return 0;
    }
}

}  // namespace

BitmapMessageSink SetBitmapMessageSink(BitmapMessageSink sink) {
    return g_sink.exchange(sink != nullptr ? sink : StderrSink);
}

// Sequential reads from a file or from memory.
struct BitmapPicture::Reader {
    std::FILE* file = nullptr;
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
    std::size_t position = 0;

    // Returns a short count at the end of the data, as fread does; Load treats a short count as a
    // failure.
    std::size_t Read(void* out, std::size_t n) {
        if (file != nullptr) return std::fread(out, 1, n, file);
        const std::size_t k = std::min(n, size - position);
        std::memcpy(out, data + position, k);
        position += k;
        return k;
    }
    // Bytes left to read; what a stated size is checked against before anything is allocated.
    std::size_t Remaining() {
        // For a file, measures by seeking to the end and back, so the next Read continues where it
        // was. A failed seek or tell counts as nothing left, which makes Load refuse the file.
        if (file == nullptr) return size - position;
        const long here = std::ftell(file);
        if (here < 0 || std::fseek(file, 0, SEEK_END) != 0) return 0;
        const long end = std::ftell(file);
        std::fseek(file, here, SEEK_SET);
        return end > here ? static_cast<std::size_t>(end - here) : 0;
    }
};

// Only the stored path, used in messages, is cut to kMaxPath; the file is opened by the full one.
BitmapPicture::BitmapPicture(const std::string& path) : m_path(path.substr(0, kMaxPath)) {
    Reader reader;
    reader.file = std::fopen(path.c_str(), "rb");
    if (reader.file == nullptr) {
        Fail(kTextBitmapNoFile);
        return;
    }
    Load(reader);
    std::fclose(reader.file);
}

BitmapPicture::BitmapPicture(const std::uint8_t* file, std::size_t size, const std::string& path)
    : m_path(path.substr(0, kMaxPath)) {
    Reader reader;
    reader.data = file;
    // A null buffer counts as empty whatever size is passed, so Load reports a missing header.
    reader.size = file != nullptr ? size : 0;
    Load(reader);
}

BitmapPicture::BitmapPicture(int resourceId) {
    LoadResource(resourceId);
}

BitmapPicture::~BitmapPicture() {
    Destroy();
}

void BitmapPicture::Fail(const char* reason) {
    // Destroy leaves m_path and m_errorText alone, so the path is still there for the message.
    Destroy();
    m_errorText = platform::FormatText(reason, {m_path});
    g_sink.load()(m_errorText);
}

void BitmapPicture::Load(Reader& reader) {
    std::uint8_t header[kFileHeaderBytes];
    if (reader.Read(header, sizeof header) != sizeof header) {
        Fail(kTextBitmapNoHeader);
        return;
    }
    // The letters "BM" read as a little-endian number: 0x42 first, then 0x4D.
    if (U16(header) != 0x4D42) {
        Fail(kTextBitmapNotBmp);
        return;
    }
    const std::uint32_t fileSize = U32(header + 2);
    // A stated size the file cannot hold is a read failure, found before allocating it.
    if (fileSize <= kFileHeaderBytes || fileSize - kFileHeaderBytes > reader.Remaining()) {
        Fail(kTextBitmapCannotRead);
        return;
    }
    // The stated size includes the file header, so a file stating 1078 bytes leaves 1064 here.
    // Bytes after the stated size are not read.
    const std::size_t bytes = fileSize - kFileHeaderBytes;
    try {
        m_bits.resize(bytes);
    } catch (const std::bad_alloc&) {
        Fail(kTextBitmapNoMemory);
        return;
    }
    if (reader.Read(m_bits.data(), bytes) != bytes) {
        Fail(kTextBitmapCannotRead);
        return;
    }
    // BuildPalette may have set the size fields before it refuses; Fail clears them again.
    if (!BuildPalette()) Fail(kTextBitmapNotBmp);
}

void BitmapPicture::LoadResource(int resourceId) {
    const BitmapResource* found = nullptr;
    for (const BitmapResource& r : BitmapResources()) {
        // The search does not stop at a match, so the last entry wins if an id occurs twice.
        if (r.id == resourceId) found = &r;
    }
    if (found == nullptr || found->size < kFileHeaderBytes + kInfoHeaderBytes) {
        Fail(kTextBitmapNoFile);
        return;
    }
    const std::uint8_t* info = found->file + kFileHeaderBytes;
    const std::size_t available = found->size - kFileHeaderBytes;
    const std::uint32_t headerSize = U32(info);
    const int width = static_cast<std::int32_t>(U32(info + 4));
    const int height = static_cast<std::int32_t>(U32(info + 8));
    const int bitCount = U16(info + 14);
    std::uint64_t size = U32(info + 20);
    // A stated image size of 0 is replaced by one worked out from the dimensions: 16 x 16 at 4
    // bits has rows of 8 bytes, 128 in all.
    if (size == 0) {
        const std::uint64_t row =
            (static_cast<std::uint64_t>(width < 0 ? 0 : width) * bitCount + 31) / 32 * 4;
        size = row *
               static_cast<std::uint64_t>(height < 0 ? -static_cast<std::int64_t>(height) : height);
    }
    // Adds the header and a full colour table of 4-byte entries: the 4-bit example becomes 128 +
    // 40 + 64 = 232 bytes.
    size += headerSize + static_cast<std::uint64_t>(ColoursForBitCount(bitCount)) * 4;
    if (size > available) {
        Fail(kTextBitmapNotBmp);
        return;
    }
    try {
        m_bits.assign(info, info + size);
    } catch (const std::bad_alloc&) {
        Fail(kTextBitmapNoMemory);
        return;
    }
    if (!BuildPalette()) Fail(kTextBitmapNotBmp);
}

bool BitmapPicture::BuildPalette() {
    const std::size_t bytes = m_bits.size();
    if (bytes < 4) return false;
    const std::uint8_t* h = m_bits.data();
    const std::uint32_t headerSize = U32(h);
    m_infoHeader = headerSize == kInfoHeaderBytes;
    // Must come before the field reads below, which reach into the whole fixed part of the header.
    if (headerSize > bytes || bytes < (m_infoHeader ? kInfoHeaderBytes : kCoreHeaderBytes))
        return false;
    std::size_t entryBytes = 0;
    if (m_infoHeader) {
        m_width = static_cast<std::int32_t>(U32(h + 4));
        m_height = static_cast<std::int32_t>(U32(h + 8));
        m_bitCount = U16(h + 14);
        m_compression = U32(h + 16);
        const std::uint32_t used = U32(h + 32);
        // A stated count wins over the one the bit count implies, and the cap keeps it from
        // turning negative as an int.
        m_colourCount = used != 0 ? static_cast<int>(std::min<std::uint32_t>(used, 0x7FFFFFFF))
                                  : ColoursForBitCount(m_bitCount);
        entryBytes = 4;
    } else {
        m_width = U16(h + 4);
        m_height = U16(h + 6);
        m_bitCount = U16(h + 10);
        m_compression = 0;
        m_colourCount = ColoursForBitCount(m_bitCount);
        entryBytes = 3;
    }
    // Summed in 64 bits, so that a huge colour count cannot wrap round and pass the check below.
    const std::uint64_t tableEnd = static_cast<std::uint64_t>(headerSize) +
                                   static_cast<std::uint64_t>(m_colourCount) * entryBytes;
    if (tableEnd > bytes) return false;
    m_pixelOffset = static_cast<std::size_t>(tableEnd);
    // Plain and bit-field rows must all be there; compressed rows are not drawn.
    if (m_width < 0 || m_height == INT32_MIN) return false;
    if (m_compression == 0 || m_compression == 3) {
        const std::uint64_t row = (static_cast<std::uint64_t>(m_width) * m_bitCount + 31) / 32 * 4;
        const std::uint64_t rows = static_cast<std::uint64_t>(
            m_height < 0 ? -static_cast<std::int64_t>(m_height) : m_height);
        if (row * rows > bytes - m_pixelOffset) return false;
        if (m_compression == 3 && (!m_infoHeader || headerSize + 12 > bytes)) return false;
    }

    m_hasPalette = false;
    m_palette = BitmapPalette{};
    if (m_colourCount == 0) return true;
    // A palette that cannot be allocated leaves the picture without one; the load still counts.
    try {
        m_palette.entries.resize(static_cast<std::size_t>(m_colourCount));
    } catch (const std::bad_alloc&) {
        m_palette.entries.clear();
        return true;
    }
    const std::uint8_t* table = h + headerSize;
    for (int i = 0; i < m_colourCount; ++i) {
        const std::uint8_t* e = table + static_cast<std::size_t>(i) * entryBytes;
        // Table entries are stored blue, green, red, hence the reversed order. A fourth byte,
        // where there is one, is ignored.
        m_palette.entries[static_cast<std::size_t>(i)] = BitmapPaletteEntry{e[2], e[1], e[0], 0};
    }
    m_hasPalette = true;
    return true;
}

// Needs a loaded picture, as it reads the header size from m_bits. The view's pointers lead into
// that block and end with it.
BitmapView BitmapPicture::View() const {
    BitmapView v;
    v.width = m_width;
    v.height = m_height;
    v.bitCount = m_bitCount;
    v.compression = m_compression;
    const std::size_t headerSize = U32(m_bits.data());
    v.colourTable = m_bits.data() + headerSize;
    v.colourCount = m_colourCount;
    v.colourEntryBytes = m_infoHeader ? 4 : 3;
    // Bit-field masks follow the 40-byte header (BuildPalette checked they are there).
    if (m_compression == 3) {
        for (int i = 0; i < 3; ++i) v.bitFields[i] = U32(m_bits.data() + kInfoHeaderBytes + 4 * i);
    }
    v.pixels = Pixels();
    v.pixelBytes = PixelBytes();
    return v;
}

void BitmapPicture::Draw(BitmapPainter& painter, int x, int y, int width, int height) const {
    if (IsEmpty()) return;
    const BitmapPalette* previous = nullptr;
    bool selected = false;
    BitmapPalette system;
    // The picture's own palette comes first. The system palette is used only for a picture without
    // a colour table on a palette device; otherwise the painter's selection is left alone.
    if (m_hasPalette) {
        previous = painter.SelectPalette(&m_palette);
        selected = true;
    } else if (m_colourCount == 0 && painter.IsPaletteDevice()) {
        system = painter.SystemPalette();
        previous = painter.SelectPalette(&system);
        selected = true;
    }
    if (width <= 0) width = m_width;
    // The sign of m_height only gives the row order, so it is dropped here. The negation cannot
    // overflow, because BuildPalette refuses INT32_MIN.
    if (height <= 0) height = m_height < 0 ? -m_height : m_height;
    painter.StretchBitmap(x, y, width, height, View());
    // The system palette copy dies with this call, so it is selected away as well.
    if (selected) painter.SelectPalette(previous);
}

void BitmapPicture::Destroy() {
    // Swapping with an empty vector gives the memory back, which clear() would not have to do.
    std::vector<std::uint8_t>().swap(m_bits);
    m_palette = BitmapPalette{};
    m_hasPalette = false;
    m_width = m_height = m_bitCount = m_colourCount = 0;
    m_compression = 0;
    // PixelBytes subtracts this from the size of m_bits, so it has to return to 0 along with the
    // block or the result would wrap.
    m_pixelOffset = 0;
    m_infoHeader = false;
}

}  // namespace tarnwell::media
