#pragma once
// FilePrefetch: asks the kernel to read a file into the page cache ahead of a reader that goes
// through it from start to end, a piece at a time and never far ahead of that reader's need, so
// that the reader (the export's own thread) does not wait on the disk for each read. Only a hint:
// nothing fails if it cannot be given.
//
// Threads: constructed and destroyed on the reader's thread; the hints go out from a thread of
// the object's own, which stops at the file's end or at destruction. Ownership: owns that thread
// and its file descriptor.

#include <atomic>
#include <filesystem>
#include <thread>

namespace tarnwell::matroska {

class FilePrefetch {
  public:
    explicit FilePrefetch(const std::filesystem::path& path);
    ~FilePrefetch();
    FilePrefetch(const FilePrefetch&) = delete;
    FilePrefetch& operator=(const FilePrefetch&) = delete;

  private:
    void Run(int fd);

    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

}  // namespace tarnwell::matroska
