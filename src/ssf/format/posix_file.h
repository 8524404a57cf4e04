#pragma once
// A plain read-only file with a position: the one holder of a backup file's descriptor, which
// the file source, the key-frame index and the sequential reader (BackupFile) all read through.
// Reads go through a read-ahead buffer: the readers fetch a few bytes of every record head, and
// one system call per head would cost more than the data. Single-threaded; owns its descriptor.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace tarnwell::ssf {

class PosixFile {
  public:
    PosixFile() = default;
    ~PosixFile() { Close(); }
    PosixFile(const PosixFile&) = delete;
    PosixFile& operator=(const PosixFile&) = delete;

    // Opens for reading; false keeps errno in SystemError() and the text shown for it in
    // ErrorText(). A folder fails with EISDIR.
    bool Open(const std::filesystem::path& path);
    void Close();
    bool IsOpen() const { return m_fd >= 0; }

    // Reads up to n bytes at the position; fewer only at the end of the file or on an error.
    std::size_t Read(void* out, std::size_t n);
    bool Seek(std::int64_t offset);
    std::int64_t Position() const { return m_position; }
    // The file's current size (a file still being written grows).
    std::int64_t Size() const;
    // True when the file is at least `end` bytes long. Asks the system only when the size last
    // seen is shorter: a check per record costs no system call, and growth is still seen.
    bool Reaches(std::int64_t end);
    // Sees every run of bytes read from the file, as it is read: each fill of the read-ahead
    // buffer and each read that bypasses it, at its file offset. Runs on the reading thread; the
    // bytes are valid only during the call. Kept across Close and Open.
    using ReadObserver =
        std::function<void(std::int64_t offset, const std::uint8_t* data, std::size_t n)>;
    void SetReadObserver(ReadObserver observer) { m_observer = std::move(observer); }
    // The errno of the last failed open or read.
    int SystemError() const { return m_error; }
    // The text of the last failed open; empty after a successful one.
    const std::string& ErrorText() const { return m_errorText; }

  private:
    static constexpr std::size_t kBufferSize = 256 * 1024;
    // Reads straight from the file, bypassing the buffer.
    std::size_t ReadAt(std::int64_t offset, std::uint8_t* out, std::size_t n);

    int m_fd = -1;
    std::vector<std::uint8_t> m_buffer;
    std::int64_t m_bufferStart = 0;  // file offset of m_buffer[0]
    std::size_t m_bufferFill = 0;
    std::int64_t m_position = 0;
    std::int64_t m_sizeSeen = -1;
    int m_error = 0;
    std::string m_errorText;
    ReadObserver m_observer;
};

}  // namespace tarnwell::ssf
