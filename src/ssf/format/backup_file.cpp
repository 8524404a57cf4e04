/*
 * Reads a backup front to back, with the position of m_file tying the calls together: Open,
 * ReadHeader, ReadDataLength, then ReadRecord for as long as it gives kRecord. The vector
 * overloads read just enough to learn a length, check it against the file size, size the buffer,
 * seek back and let the raw-buffer overloads do the complete read. Close resets the lengths and
 * the path but keeps the error text.
 */
#include "ssf/format/backup_file.h"

#include "ssf/format/bytes.h"
#include "ssf/format/container_layout.h"
#include "ssf/format/header_chunks.h"
#include "ssf/format/record_head.h"
#include "ssf/texts.h"

namespace tarnwell::ssf {

BackupFile::~BackupFile() {
    // Inside a destructor this runs BackupFile's own Close, not an override in a derived class.
    Close();
}

bool BackupFile::Open(const std::filesystem::path& path) {
    Close();
    if (!m_file.Open(path)) {
        m_errorText = m_file.ErrorText();
        return false;
    }
    m_errorText.clear();
    m_path = path;
    return true;
}

void BackupFile::Close() {
    m_file.Close();
    m_headerLength = 0;
    m_dataLength = 0;
    m_path.clear();
}

std::uint32_t BackupFile::ReadHeader(std::uint8_t* buffer, std::size_t capacity) {
    // Set in advance so that each early return of 0 carries this text; success clears it again.
    m_errorText = kTextHeaderCorrupted;
    if (!IsOpen() || capacity < ssf::kFirstChunkOffset) return 0;
    if (m_file.Read(buffer, ssf::kFirstChunkOffset) != ssf::kFirstChunkOffset) return 0;
    const ContainerHead container = ContainerHeadOf(buffer);
    if (container.tag != ssf::kTagContainer) return 0;
    const std::uint32_t length = container.length;
    // The first 40 bytes already hold 8 of the counted bytes, and a smaller length would wrap the
    // subtraction below. With length 108, rest is 100 and the buffer must hold 40 + 100 = 140
    // bytes.
    if (length < 8) return 0;
    const std::size_t rest = length - 8;
    if (ssf::kFirstChunkOffset + rest > capacity) return 0;
    if (rest > 0 && m_file.Read(buffer + ssf::kFirstChunkOffset, rest) != rest) return 0;
    m_headerLength = length;
    m_errorText.clear();
    return length;
}

std::uint32_t BackupFile::ReadHeader(std::vector<std::uint8_t>& buffer) {
    m_errorText = kTextHeaderCorrupted;
    if (!IsOpen()) return 0;
    std::uint8_t first[ssf::kFirstChunkOffset];
    const std::int64_t start = Position();
    if (m_file.Read(first, sizeof first) != sizeof first) return 0;
    const ContainerHead container = ContainerHeadOf(first);
    if (container.tag != ssf::kTagContainer) return 0;
    const std::uint32_t length = container.length;
    // A header longer than the file cannot be read whole; don't allocate for it.
    if (length < 8 || static_cast<std::int64_t>(length) + 32 > FileSize() - start) return 0;
    buffer.resize(32 + static_cast<std::size_t>(length));
    // The raw-buffer overload reads the first 40 bytes again, so it has to begin where this one
    // did.
    m_file.Seek(start);
    return ReadHeader(buffer.data(), buffer.size());
}

bool BackupFile::ReadDataLength() {
    std::uint8_t chunk[ssf::kDataLengthChunkSize];
    if (!IsOpen() || m_file.Read(chunk, sizeof chunk) != sizeof chunk) return false;
    if (LoadU32(chunk) != ssf::kTagDataLength) return false;
    m_dataLength = LoadU32(chunk + 4);
    return true;
}

ReadResult BackupFile::ReadRecord(std::uint8_t* buffer, std::size_t capacity, int version,
                                  std::uint32_t& length) {
    length = 0;
    if (!IsOpen()) return ReadResult::kError;
    const std::size_t field = static_cast<std::size_t>(ssf::LengthFieldSize(version));
    if (capacity < field) return ReadResult::kError;
    const std::size_t got = m_file.Read(buffer, field);
    if (got == 0) return ReadResult::kEnd;
    if (got < field) return ReadResult::kError;
    const std::uint32_t announced = RecordLengthField(buffer, got, version);
    // Tested before the range check, which would otherwise report a zero length as an error
    // because it is shorter than its own field.
    if (EndsRecords(announced)) return ReadResult::kEnd;
    if (announced < field || announced > capacity) return ReadResult::kError;
    // The announced length includes its own field: 100 with a 2-byte field leaves 98 bytes to
    // read.
    const std::size_t rest = announced - field;
    if (m_file.Read(buffer + field, rest) != rest) return ReadResult::kError;
    length = announced;
    return ReadResult::kRecord;
}

ReadResult BackupFile::ReadRecord(std::vector<std::uint8_t>& buffer, int version,
                                  std::uint32_t& length) {
    length = 0;
    if (!IsOpen()) return ReadResult::kError;
    const std::size_t field = static_cast<std::size_t>(ssf::LengthFieldSize(version));
    std::uint8_t lengthBytes[4];
    const std::int64_t start = Position();
    const std::size_t got = m_file.Read(lengthBytes, field);
    if (got == 0) return ReadResult::kEnd;
    if (got < field) return ReadResult::kError;
    const std::uint32_t announced = RecordLengthField(lengthBytes, got, version);
    if (EndsRecords(announced)) return ReadResult::kEnd;
    // Asks the system for the size only when the record reaches past the size last seen.
    if (announced < field || !m_file.Reaches(start + static_cast<std::int64_t>(announced))) {
        return ReadResult::kError;
    }
    // The vector only grows, so one can serve a whole file; it may be larger than the current
    // record, and `length` tells how much of it is valid.
    if (buffer.size() < announced) buffer.resize(announced);
    m_file.Seek(start);
    return ReadRecord(buffer.data(), buffer.size(), version, length);
}

}  // namespace tarnwell::ssf
