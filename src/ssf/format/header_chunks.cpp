/*
 * Turns the raw bytes of a backup file's header into the records of an SsfHeader. ParseHeader
 * checks the container head, then walks the chunks by their length fields and hands each known tag
 * to its single-chunk parser, while other tags are stepped over. Those parsers share ChunkCursor,
 * which starts at offset 8, behind the chunk's tag and length, and whose numeric reads rely on an
 * earlier Has. Any chunk that does not fit ends the walk with the status still kCorrupted, though
 * the chunks parsed up to then stay in the result.
 */
#include "ssf/format/header_chunks.h"

#include <cstring>

#include "ssf/format/bytes.h"
#include "ssf/format/container_layout.h"

namespace tarnwell::ssf {
namespace {

// Bounds-checked cursor over one chunk.
class ChunkCursor {
  public:
    ChunkCursor(const std::uint8_t* p, std::size_t size, std::size_t start)
        : m_p(p), m_size(size), m_pos(start) {}

    // Compares against the room left instead of adding n to the position, so a huge n cannot wrap.
    // The position is tested first because Seek may put it past the end, where the unsigned
    // subtraction would wrap. U8, U16, U32 and Bytes do not check, so call this before them.
    bool Has(std::size_t n) const { return m_pos <= m_size && m_size - m_pos >= n; }
    std::uint8_t U8() { return m_p[m_pos++]; }
    std::uint16_t U16() {
        auto v = LoadU16(m_p + m_pos);
        m_pos += 2;
        return v;
    }
    std::uint32_t U32() {
        auto v = LoadU32(m_p + m_pos);
        m_pos += 4;
        return v;
    }
    void Bytes(std::uint8_t* out, std::size_t n) {
        std::memcpy(out, m_p + m_pos, n);
        m_pos += n;
    }
    // A counted text, clipped to the chunk; nothing when the count byte is missing.
    std::string Text() {
        if (!Has(1)) return {};
        std::size_t n = U8();
        // A count of 20 with 5 bytes left yields those 5 and leaves the cursor at the chunk's end,
        // so a following Text returns an empty string.
        if (!Has(n)) n = m_size - m_pos;
        std::string s(reinterpret_cast<const char*>(m_p + m_pos), n);
        m_pos += n;
        return s;
    }
    void Seek(std::size_t pos) { m_pos = pos; }

  private:
    const std::uint8_t* m_p;
    std::size_t m_size;
    std::size_t m_pos;
};

}  // namespace

std::string FileInfoChunk::DisplayTitle() const {
    if (!title.empty() && title[0] == '.') return title.substr(1);
    return title;
}

ContainerHead ContainerHeadOf(const std::uint8_t* fileStart) {
    const std::uint8_t* at = fileStart + kContainerHeadOffset;
    return {LoadU32(at), LoadU32(at + 4)};
}

std::size_t PackedCellMapBytes(std::uint16_t width, std::uint16_t height) {
    // Both divisions drop partial cells before the bits are rounded up to whole bytes: 720x486
    // gives 45 * 30 = 1350 bits, hence 169 bytes. A side below 16 gives 0.
    const std::size_t bits = static_cast<std::size_t>(width / 16) * (height / 16);
    return (bits + 7) / 8;
}

std::size_t VideoInfoChunk::CellMapBytes() const {
    return PackedCellMapBytes(width, height);
}

bool ParseFileInfo(const std::uint8_t* chunk, std::size_t size, FileInfoChunk& out) {
    ChunkCursor c(chunk, size, 8);
    // Offsets count from the tag. This one check covers bytes 8 to 46, the channel byte included,
    // so the reads and seeks below need none of their own. On failure `out` is untouched.
    if (!c.Has(47 - 8)) return false;
    out.version = c.U8();
    c.Seek(19);
    out.year = c.U16();
    out.month = c.U8();
    out.day = c.U8();
    out.hour = c.U8();
    out.minute = c.U8();
    out.second = c.U8();
    c.Seek(29);
    out.encryptionMode = c.U8();
    c.Bytes(out.cipherKey.data(), 4);
    c.Seek(38);
    out.storedDuration_ms = c.U32();
    out.duration_ms =
        out.storedDuration_ms >= kDurationLimit_ms ? kDurationClamped_ms : out.storedDuration_ms;
    c.Seek(46);
    out.channel = c.U8();
    out.title = c.Text();
    out.secondText = c.Text();
    return true;
}

// The fixed fields end at byte 35, where the optional cell map starts; the two texts follow the
// map, or take its place when the flag is 0.
bool ParseVideoInfo(const std::uint8_t* chunk, std::size_t size, VideoInfoChunk& out) {
    ChunkCursor c(chunk, size, 8);
    if (!c.Has(35 - 8)) return false;
    c.Bytes(out.guid.bytes.data(), 16);
    out.stream = c.U8();
    out.flags = c.U8();
    out.width = c.U16();
    out.height = c.U16();
    c.Seek(33);
    out.cellMapFlag = c.U16();
    out.cellMap.clear();
    if (out.cellMapFlag != 0) {
        // The map's length is not stored in the chunk but follows from width and height, which
        // must therefore be read before this point.
        const std::size_t n = out.CellMapBytes();
        // A map that does not fit fails the chunk instead of being clipped as a text would be. The
        // fields read so far remain in `out`.
        if (!c.Has(n)) return false;
        out.cellMap.resize(n);
        if (n > 0) c.Bytes(out.cellMap.data(), n);
    }
    out.text1 = c.Text();
    out.text2 = c.Text();
    return true;
}

bool ParseAudioInfo(const std::uint8_t* chunk, std::size_t size, AudioInfoChunk& out) {
    ChunkCursor c(chunk, size, 8);
    if (!c.Has(31 - 8)) return false;
    c.Bytes(out.guid.bytes.data(), 16);
    out.stream = c.U8();
    out.rateDiv10 = c.U16();
    // Steps over the byte between the rate and the channel count.
    c.U8();
    out.channels = c.U8();
    c.Seek(31);
    out.text = c.Text();
    return true;
}

bool ParseIndexPointer(const std::uint8_t* chunk, std::size_t size, IndexPointerChunk& out) {
    ChunkCursor c(chunk, size, 8);
    if (!c.Has(4)) return false;
    out.offset = c.U32();
    out.text = c.Text();
    return true;
}

bool ParseFFF5(const std::uint8_t* chunk, std::size_t size, ChunkFFF5& out) {
    ChunkCursor c(chunk, size, 8);
    if (!c.Has(4)) return false;
    out.value = c.U32();
    out.text = c.Text();
    return true;
}

bool ParseFFF9(const std::uint8_t* chunk, std::size_t size, ChunkFFF9& out) {
    ChunkCursor c(chunk, size, 8);
    if (!c.Has(5)) return false;
    c.Bytes(out.values.data(), 5);
    out.text = c.Text();
    return true;
}

// The presence byte decides how much must follow: with 0 a chunk of 13 bytes is complete, with any
// other value 40 more bytes are required. `out` is reset first, so a failed parse leaves it at its
// defaults.
bool ParsePassword(const std::uint8_t* chunk, std::size_t size, PasswordChunk& out) {
    ChunkCursor c(chunk, size, 8);
    out = PasswordChunk{};
    if (!c.Has(5)) return false;
    c.U32();
    const std::uint8_t presence = c.U8();
    if (presence == 0) return true;
    if (!c.Has(4 + 4 + 32)) return false;
    out.present = presence == 1;
    out.passwordSet = c.U32();
    out.enciphered = c.U32();
    c.Bytes(out.block.data(), 32);
    // A presence byte such as 2 still has its length checked, but its contents are discarded and
    // the chunk counts as holding no password.
    if (!out.present) out = PasswordChunk{};
    return true;
}

bool HasPreamble(const std::uint8_t* data, std::size_t size) {
    if (size >= 2 && data[0] == 'S' && data[1] == 'T') return true;
    return size >= 5 && std::memcmp(data, "ZEMPA", 5) == 0;
}

bool IsKnownChunkTag(std::uint32_t tag) {
    switch (tag) {
        case kTagFileInfo:
        case kTagVideoInfo:
        case kTagAudioInfo:
        case kTagIndexPointer:
        case kTagFFF5:
        case kTagDataLength:
        case kTagPassword:
        case kTagFFF9:
        case kTagContainer:
            return true;
        default:
            return false;
    }
}

std::size_t UnknownChunkLength(const std::uint8_t* chunk, std::size_t room) {
    // The room test comes first because both loads need 8 readable bytes.
    if (room < 8 || IsKnownChunkTag(LoadU32(chunk))) return 0;
    const std::uint32_t length = LoadU32(chunk + 4);
    // The length includes the 8 bytes of tag and length: with a room of 20, lengths 8 to 20 are
    // returned, while 7 and 24 give 0.
    return length >= 8 && length <= room ? length : 0;
}

int SsfHeader::Version() const {
    return fileInfo ? fileInfo->version : kDefaultVersion;
}

SsfHeader ParseHeader(const std::uint8_t* data, std::size_t size) {
    SsfHeader h;
    if (size < kFirstChunkOffset) return h;
    h.preambleKnown = HasPreamble(data, size);
    h.container = ContainerHeadOf(data);
    if (h.container.tag != kTagContainer || h.container.length < 8) return h;
    const std::size_t end = kPreambleSize + static_cast<std::size_t>(h.container.length);
    if (end > size) return h;

    std::size_t pos = kFirstChunkOffset;
    while (pos < end) {
        if (end - pos < 8) return h;
        const std::uint8_t* chunk = data + pos;
        const std::uint32_t tag = LoadU32(chunk);
        const std::uint32_t length = LoadU32(chunk + 4);
        // A length below 8 could not cover its own head, and a length of 0 would keep the loop at
        // the same position forever.
        if (length < 8 || length > end - pos) return h;
        bool ok = true;
        switch (tag) {
            case kTagFileInfo:
                // The record is created before it is parsed, so it is present even when its chunk
                // fails. A repeated tag replaces the earlier record.
                ok = ParseFileInfo(chunk, length, h.fileInfo.emplace());
                break;
            case kTagVideoInfo:
                ok = ParseVideoInfo(chunk, length, h.videoInfo.emplace());
                break;
            case kTagAudioInfo:
                ok = ParseAudioInfo(chunk, length, h.audioInfo.emplace());
                break;
            case kTagIndexPointer:
                ok = ParseIndexPointer(chunk, length, h.indexPointer.emplace());
                break;
            case kTagFFF5:
                ok = ParseFFF5(chunk, length, h.fff5.emplace());
                break;
            case kTagFFF9:
                ok = ParseFFF9(chunk, length, h.fff9.emplace());
                break;
            case kTagPassword:
                ok = ParsePassword(chunk, length, h.password.emplace());
                break;
            default:
                // Passed over by its length (which lies inside the container, as checked).
                if (h.unknownTag == 0) h.unknownTag = tag;
                break;
        }
        if (!ok) return h;
        pos += length;
    }
    // Reached only when the chunk lengths add up exactly to the container's end; a container
    // length of 8, with no chunks at all, also passes.
    h.status = HeaderStatus::kOk;
    return h;
}

}  // namespace tarnwell::ssf
