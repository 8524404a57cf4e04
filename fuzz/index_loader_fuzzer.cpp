// Arbitrary companion index files and backup files for the three index loaders. The first byte
// picks the loader: 0 .inx, 1 .idx, 2 the index block inside the file, 3 the build scan.

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "ssf/format/posix_file.h"
#include "ssf/index/frame_index.h"

namespace {

// The process's own folder for the files it writes, removed when the process exits (the replay
// test runs with every test command and must leave nothing behind).
class ScratchFolder {
  public:
    ScratchFolder()
        : m_path(std::filesystem::temp_directory_path() /
                 ("tarnwell-index-fuzz-" + std::to_string(::getpid()))) {
        std::filesystem::create_directories(m_path);
    }
    ~ScratchFolder() {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    const std::filesystem::path& Path() const { return m_path; }

  private:
    std::filesystem::path m_path;
};

const std::filesystem::path& Folder() {
    static const ScratchFolder folder;
    return folder.Path();
}

void Write(const std::filesystem::path& p, const std::uint8_t* data, std::size_t size) {
    std::ofstream f(p, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    // The modulo maps every byte to a loader, so 6 picks 2, the index block.
    const int which = data[0] % 4;
    const int version = (data[1] & 1) ? 30 : 15;
    data += 2;
    size -= 2;
    const auto ssf = Folder() / "x.ssf";
    std::error_code ec;
    // The file names are the same for every input, so companions left by the previous one must go
    // first. The error_code overload keeps a missing file from throwing.
    std::filesystem::remove(Folder() / "x.inx", ec);
    std::filesystem::remove(Folder() / "x.idx", ec);
    tarnwell::ssf::FrameIndex index;
    index.SetCompanionWrites(false);
    if (which == 0 || which == 1) {
        Write(Folder() / (which == 0 ? "x.inx" : "x.idx"), data, size);
        index.LoadIndexFile(ssf, which == 0);
    } else {
        Write(ssf, data, size);
        tarnwell::ssf::PosixFile file;
        if (!file.Open(ssf)) return 0;
        if (which == 2) {
            index.LoadIndex(file, ssf, false, 40, version);
        } else {
            index.BuildIndex(file, ssf, 40, version);
        }
    }
    // The middle entry and back() exist only in a non-empty index. With five entries the search
    // starts one past the time of entry 2 and ends at the last entry's time.
    if (!index.Empty()) {
        const auto& e = index.Entries();
        index.FindEntry(e[e.size() / 2].time_ms + 1, e.back().time_ms, 40);
    }
    return 0;
}
