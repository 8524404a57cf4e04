#pragma once
// Reads a backup file from the start: header, data length, then frame records up to the end of
// the data. Single-threaded; owns its BackupFile.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "ssf/format/backup_file.h"
#include "ssf/format/header_chunks.h"
#include "ssf/format/record_head.h"

namespace tarnwell::ssf {

struct Record {
    RecordHeader header;
    std::vector<std::uint8_t> bytes;  // the whole record, length field included
    std::int64_t fileOffset = 0;

    const std::uint8_t* Payload() const { return bytes.data() + header.headerSize; }
};

class RecordReader {
  public:
    // Opens the file and reads its header and data length. False with ErrorText() set.
    [[nodiscard]] bool Open(const std::filesystem::path& path);
    // The next record; kEnd at the end of the data; kError with ErrorText() set.
    ReadResult Next(Record& out);

    const SsfHeader& Header() const { return m_header; }
    const std::vector<std::uint8_t>& HeaderBytes() const { return m_headerBytes; }
    std::uint32_t DataLength() const { return m_file.DataLength(); }
    const std::string& ErrorText() const { return m_error; }

  private:
    BackupFile m_file;
    SsfHeader m_header;
    std::vector<std::uint8_t> m_headerBytes;
    std::size_t m_cellMapBytes = 0;
    std::uint64_t m_consumed = 0;
    std::string m_error;
};

}  // namespace tarnwell::ssf
