#include "export/matroska/file_prefetch.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarnwell::matroska {
namespace {

// Each hint asks for this much; the kernel reads it while the next is asked for.
constexpr off_t kPieceBytes = 8 << 20;

}  // namespace

FilePrefetch::FilePrefetch(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) m_thread = std::thread([this, fd] { Run(fd); });
}

FilePrefetch::~FilePrefetch() {
    m_stop.store(true);
    if (m_thread.joinable()) m_thread.join();
}

void FilePrefetch::Run(int fd) {
    struct stat st = {};
    if (::fstat(fd, &st) == 0) {
        for (off_t at = 0; at < st.st_size && !m_stop.load(); at += kPieceBytes) {
            // Blocks while the request queue is full: the hints go out at the disk's pace.
            ::posix_fadvise(fd, at, kPieceBytes, POSIX_FADV_WILLNEED);
        }
    }
    ::close(fd);
}

}  // namespace tarnwell::matroska
