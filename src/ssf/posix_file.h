#pragma once
// A plain read-only file with a position, as the backup readers use it. Single-threaded; owns
// its descriptor.

#include <cstddef>
#include <cstdint>
#include <filesystem>

namespace tarnwell {

class PosixFile {
public:
    PosixFile() = default;
    ~PosixFile() { Close(); }
    PosixFile(const PosixFile&) = delete;
    PosixFile& operator=(const PosixFile&) = delete;

    // Opens for reading; false keeps errno in LastError().
    bool Open(const std::filesystem::path& path);
    void Close();
    bool IsOpen() const { return m_fd >= 0; }

    // Reads up to n bytes at the position; fewer only at the end of the file or on an error.
    std::size_t Read(void* out, std::size_t n);
    bool Seek(std::int64_t offset);
    std::int64_t Position() const { return m_position; }
    // The file's current size (a file still being written grows).
    std::int64_t Size() const;
    int Descriptor() const { return m_fd; }
    int LastError() const { return m_error; }

private:
    int m_fd = -1;
    std::int64_t m_position = 0;
    int m_error = 0;
};

}  // namespace tarnwell
