#pragma once
// SourceHashing: the SHA-256 of the backup files an export reads, made from the bytes its reader
// reads as it reads them, so that each file is read once. The reader's read observer hands
// every run of bytes over; the runs that continue the file are copied into a short queue and
// hashed on a thread of its own. When the reader is done with a file (the range ended, or it
// skipped ahead), the hashing thread reads what is left of it from where the runs stopped: the
// index at its end and the records after the range.
//
// Threads: Begin, Observe, End and Wait on the reading thread, one file at a time; the hashing
// thread is the object's own (joined by Wait or destruction). `stop`, when set from any thread,
// abandons what is not hashed yet. Ownership: owns its thread and the copied runs.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "export/manifest/frame_manifest.h"
#include "export/shared_bytes.h"

namespace tarnwell::manifest {

class SourceHashing {
  public:
    explicit SourceHashing(const std::atomic<bool>& stop);
    ~SourceHashing();
    SourceHashing(const SourceHashing&) = delete;
    SourceHashing& operator=(const SourceHashing&) = delete;

    // The file the reader is about to open; ends the one before it (End).
    void Begin(const std::filesystem::path& path);
    // A run of bytes the reader read from the file begun, at its offset (the read observer).
    void Observe(std::int64_t offset, const std::uint8_t* data, std::size_t n);
    // The reader is done with the file begun: the rest is read on the hashing thread.
    void End();
    // Ends the file begun and waits for every hash: those of the files hashed whole (none after a
    // stop, nor of a file that could not be read to its end).
    KnownHashes Wait();

  private:
    struct Job {
        exporting::SharedBytes
            bytes;  // a run of the file; null: the end of the file, read on from `from`
        std::int64_t from = 0;
        std::filesystem::path path;  // with the end
    };
    static constexpr std::size_t kQueueLimit = 64;  // runs of up to the reader's 256 KiB
    static constexpr std::size_t kWakeAt = 4;

    void Run();
    void Push(Job job);

    const std::atomic<bool>& m_stop;
    exporting::BytesPool m_pool;
    std::filesystem::path m_path;  // the file begun; empty when none
    std::int64_t m_next = 0;       // the offset the next byte to hash has in it
    bool m_skipped = false;        // the reader went past bytes it did not read

    std::mutex m_lock;
    std::condition_variable m_work;
    std::condition_variable m_room;
    std::deque<Job> m_queue;
    bool m_busy = false;
    bool m_done = false;
    KnownHashes m_hashes;  // written by the hashing thread under the lock
    std::thread m_thread;
};

}  // namespace tarnwell::manifest
