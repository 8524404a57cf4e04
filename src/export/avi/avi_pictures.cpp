/*
 * Reads back the video side of an AVI file: which frame slots hold a picture, where its bytes lie,
 * and a SHA-256 hash of them. ReadAviVideoIndex walks the top-level chunks to find the movi list
 * and the idx1 table, then turns the table's video entries into pictures. HashAviPictures takes
 * that index and reads the same file again, so the file must not change between the two calls.
 */
#include "export/avi/avi_pictures.h"

#include <cstring>

#include "export/manifest/sha256.h"
#include "ssf/format/posix_file.h"

namespace tarnwell::avi {
namespace {

constexpr std::uint32_t kFramesPerSecond = 30;
constexpr std::uint32_t kKeyFrameFlag = 0x10;

std::uint32_t U32(const std::uint8_t* p) {
    // The top byte is widened before the shift, since 0x80 or more shifted by 24 would not fit a
    // signed int.
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// The index and the pictures are read in file order through the file's read-ahead buffer: a
// seek and a read per picture would cost more system calls than the export makes.
bool ReadAt(ssf::PosixFile& in, std::uint64_t offset, std::uint8_t* out, std::size_t n) {
    return in.Seek(static_cast<std::int64_t>(offset)) && in.Read(out, n) == n;
}

}  // namespace

std::int64_t AviSlotTime_ms(std::uint32_t slot) {
    // Widened to 64 bits before multiplying. The division rounds down for each slot separately, so
    // the error does not add up: slots 1, 2 and 3 give 33, 66 and 100 ms.
    return std::int64_t{slot} * 1000 / kFramesPerSecond;
}

bool ReadAviVideoIndex(const std::filesystem::path& path, AviVideoIndex& index,
                       std::string& error) {
    // Slots count up from zero below. After a false return the index may hold the pictures read so
    // far.
    index = {};
    ssf::PosixFile in;
    std::uint8_t head[12];
    if (!in.Open(path) || !ReadAt(in, 0, head, 12) || std::memcmp(head, "RIFF", 4) != 0 ||
        std::memcmp(head + 8, "AVI ", 4) != 0) {
        error = path.string() + " is not an AVI file";
        return false;
    }
    std::error_code ec;
    const std::uint64_t size = std::filesystem::file_size(path, ec);
    std::uint64_t movi = 0;
    std::uint64_t idx1 = 0;
    std::uint32_t idx1Bytes = 0;
    for (std::uint64_t at = 12; at + 8 <= size;) {
        std::uint8_t chunk[12];
        if (!ReadAt(in, at, chunk, 8)) break;
        const std::uint32_t length = U32(chunk + 4);
        if (std::memcmp(chunk, "LIST", 4) == 0 && ReadAt(in, at, chunk, 12) &&
            std::memcmp(chunk + 8, "movi", 4) == 0) {
            // Index offsets count from the "movi" tag itself, not from the first chunk after it,
            // which therefore has offset 4.
            movi = at + 8;
        } else if (std::memcmp(chunk, "idx1", 4) == 0) {
            idx1 = at + 8;
            idx1Bytes = length;
        }
        // Chunks are padded to an even length: a length of 5 advances 8 + 5 + 1 = 14 bytes.
        at += 8 + std::uint64_t{length} + (length & 1u);
    }
    if (movi == 0 || idx1 == 0 || idx1 + idx1Bytes > size) {
        error = path.string() + " has no AVI index";
        return false;
    }
    std::vector<std::uint8_t> entries(idx1Bytes);
    if (!ReadAt(in, idx1, entries.data(), entries.size())) {
        error = "cannot read " + path.string();
        return false;
    }
    for (std::size_t e = 0; e + 16 <= entries.size(); e += 16) {
        const std::uint8_t* entry = entries.data() + e;
        if (std::memcmp(entry + 2, "dc", 2) != 0) continue;
        // A fill takes a slot too, so later pictures keep their time.
        const std::uint32_t slot = index.slots++;
        if (U32(entry + 12) == 0) continue;  // a fill
        std::uint8_t chunk[8];
        const std::uint64_t at = movi + U32(entry + 8);
        if (!ReadAt(in, at, chunk, 8) || std::memcmp(chunk, entry, 4) != 0) {
            error = path.string() + ": the index points outside the video chunks";
            return false;
        }
        AviPicture p;
        p.slot = slot;
        p.dataOffset = at + 8;
        p.length = U32(chunk + 4);
        p.keyFrame = (U32(entry + 4) & kKeyFrameFlag) != 0;
        if (p.dataOffset + p.length > size) {
            error = path.string() + ": a video chunk runs past the end of the file";
            return false;
        }
        index.pictures.push_back(p);
    }
    return true;
}

// On success hashes[i] belongs to index.pictures[i].
bool HashAviPictures(const std::filesystem::path& path, const AviVideoIndex& index,
                     std::vector<std::string>& hashes, std::string& error) {
    hashes.clear();
    ssf::PosixFile in;
    if (!in.Open(path)) {
        error = "cannot read " + path.string();
        return false;
    }
    std::vector<std::uint8_t> bytes;
    Sha256 sha;
    for (const AviPicture& p : index.pictures) {
        bytes.resize(p.length);
        if (!ReadAt(in, p.dataOffset, bytes.data(), bytes.size())) {
            error = "cannot read " + path.string();
            return false;
        }
        sha.Update(bytes.data(), bytes.size());
        hashes.push_back(sha.HexDigest());
    }
    return true;
}

}  // namespace tarnwell::avi
