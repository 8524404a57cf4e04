#pragma once
// Writes backup files in the recorders' container layout. Used by the test suite and the demo
// generator; every byte is decided by the description, so equal descriptions give equal files.

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "ssf/format/guid.h"

namespace tarnwell::ssfgen {

struct StartTime {
    int year = 2026, month = 1, day = 1, hour = 0, minute = 0, second = 0;
};

struct VideoInfo {
    ssf::Guid guid;
    std::uint8_t stream = 0;
    std::uint8_t flags = 0;
    std::uint16_t width = 352;
    std::uint16_t height = 288;
    bool withCellMap = false;  // a cell map with every other cell set
};

struct AudioInfo {
    ssf::Guid guid;
    std::uint8_t stream = 1;
    std::uint16_t rateDiv10 = 800;
    std::uint8_t channels = 1;
};

struct PasswordInfo {
    std::uint8_t presence = 1;  // 0: the chunk ends after the presence byte
    std::uint32_t passwordSet = 1;
    std::uint32_t enciphered = 0;
    std::array<std::uint8_t, 32> block{};  // as stored (already enciphered when enciphered = 1)
};

enum class IndexPlacement { kNone, kEmbedded };

struct FileHeaderSpec {
    int version = 30;
    std::string preamble = "ST";  // "ST..." or "ZEMPA..."; padded with zeros to 32 bytes
    StartTime start;
    std::uint32_t duration_ms = 0;
    std::uint8_t channel = 0;
    std::string title = "CAM";
    std::uint8_t encryptionMode = 0;
    std::array<std::uint8_t, 4> cipherKey{};
    std::optional<VideoInfo> video;
    std::optional<AudioInfo> audio;
    std::optional<PasswordInfo> password;
    bool withFFF5 = false;
    bool withFFF9 = false;
    bool withIndexPointer = true;  // the chunk is written even when its offset stays 0
    IndexPlacement index = IndexPlacement::kNone;
    bool dataLengthKnown = true;    // false writes D = 0
    std::size_t fragmentLimit = 0;  // payloads above this many bytes are split; 0: never
    bool recordExtensions = false;  // key frames carry an extension with a cell map
    std::string trailerText;        // written into every record
};

struct IndexEntry {
    std::uint32_t offset = 0;
    std::uint32_t time_ms = 0;
};

struct RecordFlags {
    bool keyFrame = false;
    bool bit5 = false;
};

// Builds one file in memory. Frames are appended in recording order.
class SsfWriter {
  public:
    explicit SsfWriter(FileHeaderSpec spec);

    // Appends one unit of `stream`, split into parts when it exceeds the fragment limit.
    void AddUnit(std::uint8_t stream, std::uint32_t time_ms, bool keyFrame,
                 const std::vector<std::uint8_t>& payload);
    // Appends one record with an explicit part layout (for tests of odd fragmentations).
    void AddRawRecord(std::uint8_t stream, std::uint32_t time_ms, RecordFlags flags,
                      const std::vector<std::uint8_t>& payload,
                      std::optional<std::array<std::uint32_t, 3>> parts = std::nullopt);

    // The finished file; may be called once.
    std::vector<std::uint8_t> Finish();

    // Key-frame records (first parts) in file order: what an index of this file holds.
    const std::vector<IndexEntry>& KeyFrames() const { return m_keyFrames; }
    const FileHeaderSpec& Spec() const { return m_spec; }
    std::uint64_t RecordCount() const { return m_recordCount; }

    // Enciphers or otherwise rewrites each record's payload before it is stored (every part of a
    // fragmented unit separately); null: unchanged.
    using PayloadFilter = void (*)(const FileHeaderSpec&, std::uint8_t stream, bool keyFrame,
                                   std::vector<std::uint8_t>& payload, void* user);
    void SetPayloadFilter(PayloadFilter filter, void* user) {
        m_filter = filter;
        m_filterUser = user;
    }

  private:
    std::vector<std::uint8_t> BuildHeader(std::uint32_t indexOffset) const;
    std::vector<std::uint8_t> RecordHeaderBytes(std::uint32_t length, std::uint8_t flagsByte,
                                                std::uint32_t time_ms,
                                                const std::array<std::uint32_t, 3>* parts,
                                                bool extended) const;
    std::size_t RecordHeaderSize(bool fragmented, bool extended) const;

    FileHeaderSpec m_spec;
    std::vector<std::uint8_t> m_records;
    std::vector<IndexEntry> m_keyFrames;  // offsets relative to the first record until Finish
    PayloadFilter m_filter = nullptr;
    void* m_filterUser = nullptr;
    std::uint64_t m_recordCount = 0;
};

// Companion index files beside a backup.
std::filesystem::path CompanionPath(const std::filesystem::path& ssf, const char* ext3);
// Entries only, or with the 10-byte head that starts with the index block mark.
void WriteInx(const std::filesystem::path& path, const std::vector<IndexEntry>& entries,
              bool withHead);
void WriteIdx(const std::filesystem::path& path, const std::vector<IndexEntry>& entries);

void WriteFileBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);

}  // namespace tarnwell::ssfgen
