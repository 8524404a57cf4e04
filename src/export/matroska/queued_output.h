#pragma once
// QueuedOutput: the file a muxer writes, through an AVIOContext whose writes are handed to a
// thread of its own, so that the muxing thread never waits on the file system (page-cache
// allocation is most of a write's cost). Writes keep their order and their offsets: the muxer
// may seek back and write over what it wrote (the Matroska muxer rewrites its head at the end).
//
// Threads: Open, Context and Finish on the muxing thread (the AVIOContext's callbacks run there
// too); the writing thread is the object's own. A write error on the writing thread fails the
// next write the muxer makes, and Finish.
// Ownership: owns the AVIOContext, the file and the bytes queued; the caller's format context
// only borrows the AVIOContext (AVFMT_FLAG_CUSTOM_IO) and must be freed before this object.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>

#include "export/shared_bytes.h"

struct AVIOContext;

namespace tarnwell::matroska {

class QueuedOutput {
  public:
    QueuedOutput() = default;
    ~QueuedOutput();  // stops the writing thread and closes the file (it is left as it is)
    QueuedOutput(const QueuedOutput&) = delete;
    QueuedOutput& operator=(const QueuedOutput&) = delete;

    // Creates (or empties) the file. False with the reason.
    bool Open(const std::filesystem::path& path, std::string& error);
    AVIOContext* Context() const { return m_context; }
    // Writes out what the context holds, waits for every write and closes the file. False with
    // the reason when a write failed.
    bool Finish(std::string& error);

  private:
    struct Job {
        std::int64_t offset = 0;
        exporting::SharedBytes bytes;
    };
    // The context's buffer, for the small writes; larger ones come through as they are. Each
    // is copied for the writing thread (the muxer reuses its buffers at once).
    static constexpr int kBufferBytes = 1 << 20;
    static constexpr std::size_t kQueueLimit = 32;
    // The writing thread is woken once this many writes wait (or at the finish): a wake-up for
    // every write costs the muxing thread a switch each, and many more on a loaded machine.
    static constexpr std::size_t kWakeAt = 4;

    static int WritePacket(void* opaque, std::uint8_t* data, int size);
    static std::int64_t Seek(void* opaque, std::int64_t offset, int whence);
    void Run();
    void Stop();

    AVIOContext* m_context = nullptr;
    int m_fd = -1;
    exporting::BytesPool m_pool;
    std::int64_t m_position = 0;  // where the context's next write goes
    std::int64_t m_size = 0;      // the file's size once every write is done
    std::atomic<int> m_error{0};  // errno of the first failed write

    std::mutex m_lock;
    std::condition_variable m_work;
    std::condition_variable m_room;
    std::deque<Job> m_queue;
    bool m_busy = false;
    bool m_stop = false;
    std::thread m_thread;
};

}  // namespace tarnwell::matroska
