#pragma once
// Reads a backup's frame records in file order for the exports: the header first, then one whole
// unit at a time, deciphered as the file information sets up and with fragmented video frames
// reassembled.
//
// Threads: one thread at a time. Ownership: a unit's payload belongs to the reader and stays
// valid until the next call to Next.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "ssf/format/backup_file.h"
#include "ssf/source/fragment_assembler.h"
#include "ssf/source/header_chunk_parser.h"

namespace tarnwell::ssf {

// One whole unit read from the file: a record, or a fragmented frame once complete.
struct RecordUnit {
    std::uint8_t stream = 0;
    std::uint32_t time_ms = 0;
    bool keyFrame = false;
    const std::uint8_t* payload = nullptr;
    int size = 0;
};

class RecordingReader {
  public:
    // Opens the file and parses its header; false with the reason in `error`.
    bool Open(const std::filesystem::path& path, std::string& error);

    // See ssf::PosixFile::SetReadObserver: before Open, to see every byte read.
    void SetReadObserver(ssf::PosixFile::ReadObserver observer) {
        m_file.SetReadObserver(std::move(observer));
    }

    // 1 a unit, 0 the end, -1 a read error: a record cut short or that does not parse, or the
    // records stopping before the data length the header states. `atEnd` tells that the read
    // left the file at its end.
    int Next(RecordUnit& unit, bool& atEnd);

    // The records read so far fall short of the data length the header states (a file cut
    // short at a record's end).
    bool EndedEarly() const;

    std::uint8_t VideoStream() const { return m_parser.VideoInfo().stream; }
    // The audio stream's number, or 0xFF when the header announces no audio.
    std::uint8_t AudioStream() const;
    const ssf::HeaderChunkParser& Parser() const { return m_parser; }
    const std::filesystem::path& Path() const { return m_file.Path(); }

  private:
    ssf::BackupFile m_file;
    ssf::HeaderChunkParser m_parser;
    ssf::FragmentAssembler m_assembler;
    std::vector<std::uint8_t> m_record;
    std::vector<std::uint8_t> m_frame;
    std::uint64_t m_consumed = 0;
    std::int64_t m_sizeSeen = -1;
};

}  // namespace tarnwell::ssf
