/*
 * Reads a file through a raw descriptor with pread, so the position lives only in m_position and
 * the kernel's own file offset stays unused. Before a successful Open, Read returns 0, Seek false
 * and Size -1.
 */
#include "ssf/posix_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace tarnwell {

bool PosixFile::Open(const std::filesystem::path& path) {
    Close();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        m_error = errno;
        return false;
    }
    struct stat st {};
    // open() with O_RDONLY also succeeds on a directory, so that case is turned away here, before
    // m_fd takes the descriptor.
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        m_error = EISDIR;
        return false;
    }
    m_fd = fd;
    m_position = 0;
    m_error = 0;
    return true;
}

void PosixFile::Close() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
    m_position = 0;
}

std::size_t PosixFile::Read(void* out, std::size_t n) {
    if (m_fd < 0) return 0;
    auto* p = static_cast<std::uint8_t*>(out);
    std::size_t got = 0;
    while (got < n) {
        // A short read goes on where it stopped: if n is 100 and 60 bytes arrive, the next call
        // asks for 40 at m_position + 60.
        const ssize_t r = ::pread(m_fd, p + got, n - got, static_cast<off_t>(m_position + got));
        if (r < 0) {
            if (errno == EINTR) continue;
            m_error = errno;
            break;
        }
        if (r == 0) break;
        got += static_cast<std::size_t>(r);
    }
    m_position += static_cast<std::int64_t>(got);
    return got;
}

bool PosixFile::Seek(std::int64_t offset) {
    if (m_fd < 0 || offset < 0) return false;
    m_position = offset;
    return true;
}

std::int64_t PosixFile::Size() const {
    struct stat st {};
    if (m_fd < 0 || ::fstat(m_fd, &st) != 0) return -1;
    return st.st_size;
}

}  // namespace tarnwell
