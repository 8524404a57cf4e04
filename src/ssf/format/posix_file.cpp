/*
 * Reads a file through one descriptor and a position kept here, not in the system. Small reads are
 * served from a read-ahead buffer holding one run of the file, while large ones go straight to
 * ReadAt, which also fills the buffer and notifies the observer. Seek only moves the position, so
 * the next Read decides whether the buffer still serves.
 */
#include "ssf/format/posix_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "ssf/texts.h"

namespace tarnwell::ssf {

bool PosixFile::Open(const std::filesystem::path& path) {
    Close();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        m_error = errno;
        m_errorText = OpenErrorText(m_error);
        return false;
    }
    // A folder opens for reading on Linux but reads nothing; a file whose size cannot be told
    // cannot be read by size either.
    struct stat st {};
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        // `st` starts zeroed, so after a failed fstat it is no folder and errno is taken. This
        // must precede the close, which may change errno.
        m_error = S_ISDIR(st.st_mode) ? EISDIR : errno;
        m_errorText = OpenErrorText(m_error);
        ::close(fd);
        return false;
    }
    m_fd = fd;
    m_position = 0;
    m_sizeSeen = st.st_size;
    m_error = 0;
    m_errorText.clear();
    m_bufferFill = 0;
    return true;
}

void PosixFile::Close() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
    m_position = 0;
    m_sizeSeen = -1;
    m_bufferFill = 0;
}

// Repeats pread until n bytes, the end of the file or an error; bytes obtained before an error are
// still returned.
std::size_t PosixFile::ReadAt(std::int64_t offset, std::uint8_t* out, std::size_t n) {
    std::size_t got = 0;
    while (got < n) {
        const ssize_t r = ::pread(m_fd, out + got, n - got, static_cast<off_t>(offset + got));
        if (r < 0) {
            if (errno == EINTR) continue;
            m_error = errno;
            break;
        }
        if (r == 0) break;
        got += static_cast<std::size_t>(r);
    }
    if (m_observer && got > 0) m_observer(offset, out, got);
    return got;
}

std::size_t PosixFile::Read(void* out, std::size_t n) {
    if (m_fd < 0) return 0;
    auto* p = static_cast<std::uint8_t*>(out);
    std::size_t got = 0;
    // Bypasses the buffer and leaves its contents in place for later small reads.
    if (n >= kBufferSize) {
        got = ReadAt(m_position, p, n);
    } else {
        const std::int64_t end = m_bufferStart + static_cast<std::int64_t>(m_bufferFill);
        if (m_position < m_bufferStart || m_position + static_cast<std::int64_t>(n) > end) {
            // Refill from the position. A short fill is the end of the file as it is now; a
            // file that is still growing is read afresh next time.
            m_buffer.resize(kBufferSize);
            m_bufferStart = m_position;
            m_bufferFill = ReadAt(m_position, m_buffer.data(), kBufferSize);
        }
        const std::int64_t offset = m_position - m_bufferStart;
        const std::int64_t avail = static_cast<std::int64_t>(m_bufferFill) - offset;
        // With 10 bytes left in the file, a read of 16 returns 10. A position past the end returns
        // 0.
        got = avail <= 0 ? 0 : std::min(n, static_cast<std::size_t>(avail));
        if (got > 0) std::memcpy(p, m_buffer.data() + offset, got);
    }
    m_position += static_cast<std::int64_t>(got);
    return got;
}

bool PosixFile::Seek(std::int64_t offset) {
    if (m_fd < 0 || offset < 0) return false;
    m_position = offset;
    return true;
}

bool PosixFile::Reaches(std::int64_t end) {
    // With 1000 bytes last seen, an `end` of 900 is answered at once and 1100 asks for the size
    // again.
    if (end <= m_sizeSeen) return true;
    m_sizeSeen = Size();
    return end <= m_sizeSeen;
}

std::int64_t PosixFile::Size() const {
    struct stat st {};
    if (m_fd < 0 || ::fstat(m_fd, &st) != 0) return -1;
    return st.st_size;
}

}  // namespace tarnwell::ssf
