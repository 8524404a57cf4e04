/*
 * Opens a backup and hands out its records one by one, each parsed and checked. Open has to
 * succeed first, since it stores the version and cell map size that Next needs to parse a record.
 * Next adds up the lengths it has returned and ends at the stated data length.
 */
#include "ssf/format/record_reader.h"

#include "ssf/format/container_layout.h"
#include "ssf/texts.h"

namespace tarnwell::ssf {

bool RecordReader::Open(const std::filesystem::path& path) {
    m_consumed = 0;
    m_error.clear();
    if (!m_file.Open(path)) {
        m_error = m_file.ErrorText();
        return false;
    }
    if (m_file.ReadHeader(m_headerBytes) == 0) {
        m_error = kTextHeaderCorrupted;
        return false;
    }
    m_header = ParseHeader(m_headerBytes.data(), m_headerBytes.size());
    if (m_header.status == HeaderStatus::kCorrupted || !m_header.fileInfo) {
        m_error = kTextHeaderCorrupted;
        return false;
    }
    if (!m_file.ReadDataLength()) {
        m_error = kTextHeaderCorrupted;
        return false;
    }
    m_cellMapBytes = m_header.videoInfo ? m_header.videoInfo->CellMapBytes() : 0;
    return true;
}

ReadResult RecordReader::Next(Record& out) {
    const std::uint32_t d = m_file.DataLength();
    // A data length of 0 sets no limit, so the records then run until ReadRecord reports the end.
    if (d != 0 && m_consumed >= d) return ReadResult::kEnd;
    const int version = m_header.Version();
    out.fileOffset = m_file.Position();
    std::uint32_t n = 0;
    const ReadResult read = m_file.ReadRecord(out.bytes, version, n);
    if (read == ReadResult::kEnd) return ReadResult::kEnd;
    if (read == ReadResult::kError) {
        m_error = kTextReadingError2;
        return ReadResult::kError;
    }
    const RecordStatus status =
        ParseRecordHeader(out.bytes.data(), n, version, m_cellMapBytes, out.header);
    if (status != RecordStatus::kOk) {
        m_error = kTextReadingError2;
        return ReadResult::kError;
    }
    // Leaves just this record in the buffer, so its size equals the record's length.
    out.bytes.resize(n);
    m_consumed += n;
    return ReadResult::kRecord;
}

}  // namespace tarnwell::ssf
