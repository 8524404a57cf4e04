#pragma once
// Parses one header chunk or one frame record at a time, keeping the last copy of each, and
// deciphers record payloads as the file information set up. One per demultiplexer; the AVI
// conversion uses its own.
//
// Threads: used by its owner's thread only. Ownership: the chunks are the parser's; references
// to them stay valid as long as the parser, and their content is that of the last chunk parsed.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "ssf/crypto/record_decipher.h"
#include "ssf/format/container_layout.h"
#include "ssf/format/header_chunks.h"
#include "ssf/format/record_head.h"

namespace tarnwell::ssf {

// A parsed frame record: its header and where its payload lies.
struct ParsedFrame {
    RecordHeader header;
    std::uint8_t* payload = nullptr;  // inside the parsed bytes
};

class HeaderChunkParser {
  public:
    HeaderChunkParser() = default;

    // Parses what starts at `bytes` (`available` bytes readable). A frame record (low 16 bits of
    // the first u32 non-zero) is parsed with the current version and its payload deciphered in
    // place; the result is kTagFrameRecord. A known chunk is kept and its tag returned; an
    // unknown tag, or anything that does not fit in `available`, gives kTagUnknown.
    std::uint32_t ParseChunk(std::uint8_t* bytes, std::size_t available);

    // Parses a whole header: skips a 32-byte preamble when asked and present, then chunk after
    // chunk until `length` bytes are used, passing over a chunk of an unknown tag by its length.
    // False at a known chunk that does not parse or a length that does not fit.
    [[nodiscard]] bool ParseHeader(std::uint8_t* bytes, std::size_t length, bool skipPreamble);

    // The length the last ParseChunk consumed (8 for the container head and data length).
    std::size_t LastLength() const { return m_lastLength; }

    const FileInfoChunk& FileInfo() const { return m_fileInfo; }
    const VideoInfoChunk& VideoInfo() const { return m_videoInfo; }
    const AudioInfoChunk& AudioInfo() const { return m_audioInfo; }
    const IndexPointerChunk& IndexPointer() const { return m_indexPointer; }
    const ChunkFFF5& FFF5() const { return m_fff5; }
    const ChunkFFF9& FFF9() const { return m_fff9; }
    const PasswordChunk& Password() const { return m_password; }
    // For the owner that deciphers the stored block in place.
    PasswordChunk& Password() { return m_password; }
    const DataLengthChunk& DataLength() const { return m_dataLength; }
    const ContainerHead& Container() const { return m_container; }
    const ParsedFrame& Frame() const { return m_frame; }
    // One byte per cell, 0 or 1, of the last video information's cell map.
    const std::vector<std::uint8_t>& CellMap() const { return m_cellMap; }
    int Version() const { return m_version; }
    RecordDecipher& Decipher() { return m_decipher; }
    int KeyChanged() const { return m_decipher.KeyChanged(); }
    bool SeenFileInfo() const { return m_seenFileInfo; }
    bool SeenVideoInfo() const { return m_seenVideoInfo; }

  private:
    FileInfoChunk m_fileInfo;
    VideoInfoChunk m_videoInfo;
    AudioInfoChunk m_audioInfo;
    IndexPointerChunk m_indexPointer;
    ChunkFFF5 m_fff5;
    ChunkFFF9 m_fff9;
    PasswordChunk m_password;
    DataLengthChunk m_dataLength;
    ContainerHead m_container;
    ParsedFrame m_frame;
    std::vector<std::uint8_t> m_cellMap;
    int m_version = kDefaultVersion;
    RecordDecipher m_decipher;
    std::size_t m_lastLength = 0;
    bool m_seenFileInfo = false;
    bool m_seenVideoInfo = false;
};

}  // namespace tarnwell::ssf
