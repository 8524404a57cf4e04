#include "ssf/format/backup_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "ssf/format/bytes.h"
#include "ssf/format/container_layout.h"
#include "ssf/format/header_chunks.h"
#include "ssf/format/record_head.h"

namespace tarnwell::ssf {

const char* const kTextFileNotFound = "File not found !";
const char* const kTextFileInUse =
    "File could not be opened.\n File is being used by other application !";
const char* const kTextFileOpenFailure = "File opening failure !";
const char* const kTextHeaderCorrupted = "File header corrupted\n";

const char* OpenErrorText(int errorCode) {
    switch (errorCode) {
        case ENOENT:
        case ENOTDIR:
            return kTextFileNotFound;
        case EBUSY:
        case ETXTBSY:
        case EWOULDBLOCK:
            return kTextFileInUse;
        default:
            return kTextFileOpenFailure;
    }
}

BackupFile::~BackupFile() {
    Close();
}

int BackupFile::Open(const std::filesystem::path& path) {
    Close();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        m_lastError = errno;
        m_errorText = OpenErrorText(m_lastError);
        return 0;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        m_lastError = S_ISDIR(st.st_mode) ? EISDIR : errno;
        m_errorText = kTextFileOpenFailure;
        ::close(fd);
        return 0;
    }
    m_fd = fd;
    m_lastError = 0;
    m_errorText.clear();
    m_path = path;
    return 1;
}

void BackupFile::Close() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
    m_headerLength = 0;
    m_dataLength = 0;
    m_path.clear();
}

std::size_t BackupFile::ReadFully(std::uint8_t* out, std::size_t n) {
    std::size_t got = 0;
    while (got < n) {
        const ssize_t r = ::read(m_fd, out + got, n - got);
        if (r < 0) {
            if (errno == EINTR) continue;
            m_lastError = errno;
            break;
        }
        if (r == 0) break;
        got += static_cast<std::size_t>(r);
    }
    return got;
}

std::int64_t BackupFile::Position() const {
    return m_fd >= 0 ? static_cast<std::int64_t>(::lseek(m_fd, 0, SEEK_CUR)) : -1;
}

std::int64_t BackupFile::FileSize() const {
    struct stat st {};
    if (m_fd < 0 || ::fstat(m_fd, &st) != 0) return -1;
    return st.st_size;
}

std::uint32_t BackupFile::ReadHeader(std::uint8_t* buffer, std::size_t capacity) {
    m_errorText = kTextHeaderCorrupted;
    if (m_fd < 0 || capacity < ssf::kFirstChunkOffset) return 0;
    if (ReadFully(buffer, ssf::kFirstChunkOffset) != ssf::kFirstChunkOffset) return 0;
    const ContainerHead container = ContainerHeadOf(buffer);
    if (container.tag != ssf::kTagContainer) return 0;
    const std::uint32_t length = container.length;
    if (length < 8) return 0;
    const std::size_t rest = length - 8;
    if (ssf::kFirstChunkOffset + rest > capacity) return 0;
    if (rest > 0 && ReadFully(buffer + ssf::kFirstChunkOffset, rest) != rest) return 0;
    m_headerLength = length;
    m_errorText.clear();
    return length;
}

std::uint32_t BackupFile::ReadHeader(std::vector<std::uint8_t>& buffer) {
    m_errorText = kTextHeaderCorrupted;
    if (m_fd < 0) return 0;
    std::uint8_t first[ssf::kFirstChunkOffset];
    const std::int64_t start = Position();
    if (ReadFully(first, sizeof first) != sizeof first) return 0;
    const ContainerHead container = ContainerHeadOf(first);
    if (container.tag != ssf::kTagContainer) return 0;
    const std::uint32_t length = container.length;
    // A header longer than the file cannot be read whole; don't allocate for it.
    if (length < 8 || static_cast<std::int64_t>(length) + 32 > FileSize() - start) return 0;
    buffer.resize(32 + static_cast<std::size_t>(length));
    ::lseek(m_fd, start, SEEK_SET);
    return ReadHeader(buffer.data(), buffer.size());
}

std::int64_t BackupFile::ReadDataLength() {
    std::uint8_t chunk[ssf::kDataLengthChunkSize];
    if (m_fd < 0 || ReadFully(chunk, sizeof chunk) != sizeof chunk) return -1;
    if (LoadU32(chunk) != ssf::kTagDataLength) return -1;
    m_dataLength = LoadU32(chunk + 4);
    return m_dataLength;
}

std::int64_t BackupFile::ReadRecord(std::uint8_t* buffer, std::size_t capacity, int version) {
    if (m_fd < 0) return -1;
    const std::size_t field = static_cast<std::size_t>(ssf::LengthFieldSize(version));
    if (capacity < field) return -1;
    const std::size_t got = ReadFully(buffer, field);
    if (got == 0) return 0;
    if (got < field) return -1;
    const std::uint32_t length = RecordLengthField(buffer, got, version);
    if (EndsRecords(length)) return 0;
    if (length < field || length > capacity) return -1;
    const std::size_t rest = length - field;
    if (ReadFully(buffer + field, rest) != rest) return -1;
    return length;
}

std::int64_t BackupFile::ReadRecord(std::vector<std::uint8_t>& buffer, int version) {
    if (m_fd < 0) return -1;
    const std::size_t field = static_cast<std::size_t>(ssf::LengthFieldSize(version));
    std::uint8_t lengthBytes[4];
    const std::int64_t start = Position();
    const std::size_t got = ReadFully(lengthBytes, field);
    if (got == 0) return 0;
    if (got < field) return -1;
    const std::uint32_t length = RecordLengthField(lengthBytes, got, version);
    if (EndsRecords(length)) return 0;
    if (length < field || static_cast<std::int64_t>(length) > FileSize() - start) return -1;
    if (buffer.size() < length) buffer.resize(length);
    ::lseek(m_fd, start, SEEK_SET);
    return ReadRecord(buffer.data(), buffer.size(), version);
}

}  // namespace tarnwell::ssf
