#pragma once
// Parsed records of the header chunks of a backup file, and the parser of a whole header.
// Fields the recorder writes but nobody interprets are not kept.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ssf/format/guid.h"

namespace tarnwell::ssf {

struct ContainerHead {
    std::uint32_t tag = 0;
    std::uint32_t length = 0;  // L: 8 + the header chunks
};

struct FileInfoChunk {
    std::uint8_t version = 0;
    std::uint16_t year = 0;
    std::uint8_t month = 0;
    std::uint8_t day = 0;
    std::uint8_t hour = 0;
    std::uint8_t minute = 0;
    std::uint8_t second = 0;
    std::uint8_t encryptionMode = 0;
    std::array<std::uint8_t, 4> cipherKey{};  // in file order
    std::uint32_t storedDuration_ms = 0;      // as stored
    std::uint32_t duration_ms = 0;            // clamped below one hour
    std::uint8_t channel = 0;                 // counted from 0
    std::string title;                        // as stored, leading "." included
    std::string secondText;

    // The title as shown: one leading "." dropped.
    std::string DisplayTitle() const;
};

struct VideoInfoChunk {
    Guid guid;
    std::uint8_t stream = 0;
    std::uint8_t flags = 0;
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    std::uint16_t cellMapFlag = 0;
    std::vector<std::uint8_t> cellMap;  // packed, most significant bit first
    std::string text1;
    std::string text2;

    // Bytes of a packed cell map for this picture size: one bit per whole 16x16 cell.
    std::size_t CellMapBytes() const;
};

struct AudioInfoChunk {
    Guid guid;
    std::uint8_t stream = 0;
    std::uint16_t rateDiv10 = 0;  // 0: no playable audio
    std::uint8_t channels = 0;
    std::string text;

    std::uint32_t Rate_hz() const { return static_cast<std::uint32_t>(rateDiv10) * 10; }
};

struct IndexPointerChunk {
    std::uint32_t offset = 0;  // 0: no embedded index
    std::string text;
};

struct ChunkFFF5 {
    std::uint32_t value = 0;
    std::string text;
};

struct ChunkFFF9 {
    std::array<std::uint8_t, 5> values{};
    std::string text;
};

struct PasswordChunk {
    bool present = false;           // the presence byte was 1
    std::uint32_t passwordSet = 0;  // non-zero when a password is set
    std::uint32_t enciphered = 0;   // 1 when the block is enciphered
    std::array<std::uint8_t, 32> block{};
};

struct DataLengthChunk {
    std::uint32_t length = 0;  // D; 0 when the writer did not know it
};

// The container head behind the preamble; `fileStart` holds at least the file's first 40 bytes.
ContainerHead ContainerHeadOf(const std::uint8_t* fileStart);

// Bytes needed by the packed cell map of a width x height picture.
std::size_t PackedCellMapBytes(std::uint16_t width, std::uint16_t height);

// Single-chunk parsers. `chunk` starts at the tag; `size` is the chunk's length (or what is
// available, when less). They return false when the fixed fields do not fit; texts are clipped
// to the chunk.
bool ParseFileInfo(const std::uint8_t* chunk, std::size_t size, FileInfoChunk& out);
bool ParseVideoInfo(const std::uint8_t* chunk, std::size_t size, VideoInfoChunk& out);
bool ParseAudioInfo(const std::uint8_t* chunk, std::size_t size, AudioInfoChunk& out);
bool ParseIndexPointer(const std::uint8_t* chunk, std::size_t size, IndexPointerChunk& out);
bool ParseFFF5(const std::uint8_t* chunk, std::size_t size, ChunkFFF5& out);
bool ParseFFF9(const std::uint8_t* chunk, std::size_t size, ChunkFFF9& out);
bool ParsePassword(const std::uint8_t* chunk, std::size_t size, PasswordChunk& out);

enum class [[nodiscard]] HeaderStatus{
    kOk,
    kCorrupted,  // no container head, or the chunks do not fit inside L
};

// True for the tags of the chunks a header may hold (the container head and data length too).
bool IsKnownChunkTag(std::uint32_t tag);

// Inside a header every item is a chunk, so one whose tag this reader does not know (a newer
// writer's chunk, or a tag damaged in the copy) is passed over by its length. Returns that
// length when `chunk` holds such a chunk lying within its `room` bytes; 0 when the tag is known
// or the length does not fit (the header is then broken there).
std::size_t UnknownChunkLength(const std::uint8_t* chunk, std::size_t room);

struct SsfHeader {
    HeaderStatus status = HeaderStatus::kCorrupted;
    bool preambleKnown = false;  // begins with "ST" or "ZEMPA"
    ContainerHead container;
    std::optional<FileInfoChunk> fileInfo;
    std::optional<VideoInfoChunk> videoInfo;
    std::optional<AudioInfoChunk> audioInfo;
    std::optional<IndexPointerChunk> indexPointer;
    std::optional<ChunkFFF5> fff5;
    std::optional<ChunkFFF9> fff9;
    std::optional<PasswordChunk> password;
    std::uint32_t unknownTag = 0;  // the first chunk tag passed over as unknown; 0 when none

    // Format version; the default when no file information was seen.
    int Version() const;
};

// Parses the header as ReadHeader leaves it: `data` starts at file offset 0 and holds the first
// 32 + L bytes (more is allowed and ignored).
SsfHeader ParseHeader(const std::uint8_t* data, std::size_t size);

// True when the bytes begin with "ST" or "ZEMPA".
bool HasPreamble(const std::uint8_t* data, std::size_t size);

}  // namespace tarnwell::ssf
