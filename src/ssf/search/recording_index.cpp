/*
 * Loads the minute-by-minute recording index of one folder into a table the caller owns. The
 * folder's number picks the file name, and the length stored in the header gives the channel
 * count, which in turn fixes where the minute maps begin. The table is reset before the file is
 * opened, so an earlier folder's data cannot survive a failed read.
 */
#include "ssf/search/recording_index.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <string>

#include "ssf/format/bytes.h"

namespace tarnwell::ssf {
namespace {

// Reads up to `size` bytes at `offset`; what lies beyond the end of the file stays as it was.
void ReadAt(int fd, std::uint8_t* out, std::size_t size, std::uint64_t offset) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::pread(fd, out + done, size - done, static_cast<off_t>(offset + done));
        // pread may deliver less than asked, so the loop carries on from `done`; an error and the
        // end of the file both end it without a report.
        if (n <= 0) return;
        done += static_cast<std::size_t>(n);
    }
}

}  // namespace

int FolderNumber(const std::filesystem::path& folder) {
    std::filesystem::path p = folder;
    if (!p.has_filename()) p = p.parent_path();  // "…/20261216/"
    long long value = 0;
    for (char c : p.filename().string()) {
        if (c < '0' || c > '9') break;
        value = value * 10 + (c - '0');
        // Checking after each digit keeps `value` far inside long long: 3000000000 passes INT_MAX
        // at its tenth digit and yields 2147483647.
        if (value > INT_MAX) return INT_MAX;
    }
    return static_cast<int>(value);
}

std::filesystem::path RecordingIndexPath(const std::filesystem::path& folder, int number) {
    return folder / (std::to_string(number) + ".rdx");
}

bool ReadRecordingIndex(const std::filesystem::path& folder, int number, RecordingIndex& table) {
    table = RecordingIndex{};
    const std::filesystem::path path = RecordingIndexPath(folder, number);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    std::uint8_t header[kRdxHeaderSize];
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
        static_cast<std::uint64_t>(st.st_size) < kRdxHeaderSize ||
        ::pread(fd, header, sizeof header, 0) != static_cast<ssize_t>(sizeof header)) {
        ::close(fd);
        return false;
    }
    table.number = number;
    table.headerWord = LoadU32(header);
    table.channelDataLength = LoadU32(header + 4);
    // With L = 33600 the file holds n = 20 channels, of which 16 are taken. The maps then start at
    // 8 + 240 * 20 = 4808; counting only 16 blocks would read block bytes as minutes.
    const std::uint64_t stored = table.channelDataLength / kRdxChannelSize;  // n in the file
    const std::size_t taken =
        stored < kRdxMaxChannels ? static_cast<std::size_t>(stored) : kRdxMaxChannels;
    table.channelCount = static_cast<int>(taken);
    // The minute maps follow all n channel blocks of the file, not just the ones taken.
    const std::uint64_t mapsOffset = kRdxHeaderSize + kRdxChannelBlockSize * stored;
    for (std::size_t c = 0; c < taken; ++c) {
        ReadAt(fd, table.channels[c].block.data(), kRdxChannelBlockSize,
               kRdxHeaderSize + kRdxChannelBlockSize * c);
        ReadAt(fd, table.channels[c].minutes.data(), kMinutesPerDay,
               mapsOffset + kMinutesPerDay * c);
    }
    ::close(fd);
    return true;
}

}  // namespace tarnwell::ssf
