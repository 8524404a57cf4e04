#pragma once
// Sequential reader of a backup file: header, data length, then one frame record after another.
// Single-threaded; reads through the PosixFile it owns (and with it the descriptor).

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "ssf/format/posix_file.h"

namespace tarnwell::ssf {

// What reading the next record gave.
enum class [[nodiscard]] ReadResult{
    kRecord,  // a whole record
    kEnd,     // the end of the records
    kError,   // a record that cannot be read whole
};

class BackupFile {
  public:
    BackupFile() = default;
    virtual ~BackupFile();
    BackupFile(const BackupFile&) = delete;
    BackupFile& operator=(const BackupFile&) = delete;

    // Opens an existing file for reading; other programs may go on reading and writing it.
    // False keeps the system error code (SystemError) and the error text.
    [[nodiscard]] virtual bool Open(const std::filesystem::path& path);
    virtual void Close();

    // Reads the first 40 bytes and the L - 8 bytes of header chunks behind them into `buffer`,
    // which must hold 32 + L bytes (`capacity` is checked). Returns L, or 0 with the text
    // "File header corrupted\n". Afterwards the file position is at the data-length chunk.
    std::uint32_t ReadHeader(std::uint8_t* buffer, std::size_t capacity);
    // The same into a vector sized to fit.
    std::uint32_t ReadHeader(std::vector<std::uint8_t>& buffer);

    // Reads the data-length chunk into DataLength(); false when it is short or carries another
    // tag.
    [[nodiscard]] bool ReadDataLength();

    // Reads one record whole, length field included, and sets `length` to its length. kEnd at
    // the end (nothing left, a zero length, or the index block's mark); kError on a length
    // shorter than its own field, a record the buffer cannot hold, or a record cut short by the
    // end of the file.
    ReadResult ReadRecord(std::uint8_t* buffer, std::size_t capacity, int version,
                          std::uint32_t& length);
    // The same into a vector grown to fit; a length beyond the end of the file is kError before
    // anything is allocated.
    ReadResult ReadRecord(std::vector<std::uint8_t>& buffer, int version, std::uint32_t& length);

    // See PosixFile::SetReadObserver; set before Open to see the header's reads too.
    void SetReadObserver(PosixFile::ReadObserver observer) {
        m_file.SetReadObserver(std::move(observer));
    }

    std::uint32_t HeaderLength() const { return m_headerLength; }
    std::uint32_t DataLength() const { return m_dataLength; }
    // The errno of the last failed open or read, and the text of the last failure.
    int SystemError() const { return m_file.SystemError(); }
    const std::string& ErrorText() const { return m_errorText; }
    const std::filesystem::path& Path() const { return m_path; }
    bool IsOpen() const { return m_file.IsOpen(); }
    // Current read position (-1 when closed), and the size of the file.
    std::int64_t Position() const { return m_file.IsOpen() ? m_file.Position() : -1; }
    std::int64_t FileSize() const { return m_file.Size(); }

  private:
    PosixFile m_file;
    std::uint32_t m_headerLength = 0;
    std::uint32_t m_dataLength = 0;
    std::string m_errorText;
    std::filesystem::path m_path;
};

}  // namespace tarnwell::ssf
