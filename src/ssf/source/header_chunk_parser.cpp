/*
 * Tells tagged header chunks from frame records by their first four bytes and keeps the last
 * parsed content of each. ParseHeader walks a whole header by calling ParseChunk repeatedly, and a
 * record reader calls ParseChunk once per record. The header has to come first: file information
 * sets the version and the deciphering, and video information sets the cell map size and the video
 * stream number, all of which the record branch uses.
 */
#include "ssf/source/header_chunk_parser.h"

#include "ssf/format/bytes.h"
#include "ssf/format/container_layout.h"

namespace tarnwell::ssf {

// The consumed length is cleared first, so after kTagUnknown LastLength is 0 and a caller must not
// advance by it.
std::uint32_t HeaderChunkParser::ParseChunk(std::uint8_t* bytes, std::size_t available) {
    m_lastLength = 0;
    if (available < 4) return kTagUnknown;
    const std::uint32_t first = LoadU32(bytes);
    // Tags all have the form 0xFFFn0000. A 4-byte record length whose low half happens to be 0
    // (a record of exactly 64 KiB, say) is still a record, not an unknown tag.
    if ((first & 0xFFFF) != 0 || (first & 0xFFF00000) != 0xFFF00000) {
        // A frame record: its length field, not a tag, comes first.
        const std::size_t cells = m_seenVideoInfo ? m_videoInfo.CellMapBytes() : 0;
        // Until video information has been parsed, the record header is read as having no cell map
        // bytes.
        if (ParseRecordHeader(bytes, available, m_version, cells, m_frame.header) !=
            RecordStatus::kOk) {
            return kTagUnknown;
        }
        m_frame.payload = bytes + m_frame.header.headerSize;
        // Deciphering changes the caller's buffer, so the same record bytes must not be parsed
        // twice.
        m_decipher.Decipher(m_frame.header.stream, m_frame.header.keyFrame, m_videoInfo.stream,
                            m_frame.payload, m_frame.header.payloadSize);
        m_lastLength = m_frame.header.length;
        return kTagFrameRecord;
    }
    if (available < 8) return kTagUnknown;
    const std::uint32_t length = LoadU32(bytes + 4);
    switch (first) {
        case kTagContainer:
            m_container = {first, length};
            m_lastLength = 8;
            return first;
        case kTagDataLength:
            m_dataLength.length = length;
            m_lastLength = 8;
            return first;
        default:
            break;
    }
    // From here the length covers the chunk itself, its 8-byte head included. The two heads
    // handled above skip this check because their second word may exceed the bytes at hand.
    if (length < 8 || length > available) return kTagUnknown;
    bool ok = false;
    switch (first) {
        case kTagFileInfo: {
            // Parsed into a local, so a chunk that fails leaves the previous information, version
            // and key in force.
            FileInfoChunk fi;
            ok = ParseFileInfo(bytes, length, fi);
            if (ok) {
                m_fileInfo = fi;
                m_version = fi.version;
                m_seenFileInfo = true;
                m_decipher.OnFileInfo(fi.encryptionMode, fi.cipherKey);
            }
            break;
        }
        case kTagVideoInfo: {
            VideoInfoChunk vi;
            ok = ParseVideoInfo(bytes, length, vi);
            if (ok) {
                m_videoInfo = vi;
                m_seenVideoInfo = true;
                if (vi.cellMapFlag != 0) {
                    const std::size_t cells =
                        static_cast<std::size_t>(vi.width / 16) * (vi.height / 16);
                    m_cellMap.assign(cells, 0);
                    for (std::size_t i = 0; i < cells; ++i) {
                        // Bits run from the top of each byte: cell 10 is in byte 1, shifted right
                        // by 5.
                        m_cellMap[i] = (vi.cellMap[i / 8] >> (7 - i % 8)) & 1;
                    }
                }
            }
            break;
        }
        case kTagAudioInfo:
            ok = ParseAudioInfo(bytes, length, m_audioInfo);
            break;
        case kTagIndexPointer:
            ok = ParseIndexPointer(bytes, length, m_indexPointer);
            break;
        case kTagFFF5:
            ok = ParseFFF5(bytes, length, m_fff5);
            break;
        case kTagFFF9:
            ok = ParseFFF9(bytes, length, m_fff9);
            break;
        case kTagPassword:
            ok = ParsePassword(bytes, length, m_password);
            break;
        default:
            return kTagUnknown;
    }
    if (!ok) return kTagUnknown;
    m_lastLength = length;
    return first;
}

bool HeaderChunkParser::ParseHeader(std::uint8_t* bytes, std::size_t length, bool skipPreamble) {
    if (skipPreamble && HasPreamble(bytes, length)) {
        if (length < kPreambleSize) return false;
        bytes += kPreambleSize;
        length -= kPreambleSize;
    }
    std::size_t consumed = 0;
    while (consumed < length) {
        // Unknown tags are passed over here because ParseChunk answers kTagUnknown for them and
        // for damaged chunks alike.
        if (const std::size_t skip = UnknownChunkLength(bytes + consumed, length - consumed)) {
            consumed += skip;
            continue;
        }
        const std::uint32_t kind = ParseChunk(bytes + consumed, length - consumed);
        if (kind == kTagFrameRecord || kind == kTagUnknown) return false;
        consumed += m_lastLength;
    }
    // An empty header also succeeds, so callers check SeenFileInfo and SeenVideoInfo.
    return true;
}

}  // namespace tarnwell::ssf
