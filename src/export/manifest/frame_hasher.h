#pragma once
// FrameHasher: hashes the frames of an export on threads of its own (two: hashing every frame
// twice, as stored and as written, takes about as long as reading and writing them), so that
// reading and writing go on while earlier frames are hashed. Frames are handed over in batches
// (a lock and a wake-up per frame would cost more than hashing a small one) into a short queue;
// Add blocks while it is full, which keeps the memory held by waiting frames small.
//
// Threads: Add and Wait from one thread (the export's); each hashing thread writes only the hash
// fields of the frames of the batches it takes. Ownership: the frames belong to the caller and
// must stay where they are until Wait returns; the bytes are shared.

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "export/manifest/frame_manifest.h"
#include "export/shared_bytes.h"

namespace tarnwell::manifest {

class FrameHasher {
  public:
    FrameHasher();
    ~FrameHasher();  // waits for the frames given
    FrameHasher(const FrameHasher&) = delete;
    FrameHasher& operator=(const FrameHasher&) = delete;

    // Sets frame->sha256 from `stored` and frame->outputSha256 from `written`, or from `stored`
    // when `written` is null (the output holds the stored bytes).
    void Add(ExportedFrame* frame, exporting::SharedBytes stored, exporting::SharedBytes written);
    // Returns once every frame given has its hashes.
    void Wait();

  private:
    struct Job {
        ExportedFrame* frame = nullptr;
        exporting::SharedBytes stored;
        exporting::SharedBytes written;
    };
    using Batch = std::vector<Job>;
    static constexpr std::size_t kThreads = 2;
    static constexpr std::size_t kBatchFrames = 32;
    // Batches waiting: slack for a hashing thread that the machine runs late, within what the
    // bytes pool keeps.
    static constexpr std::size_t kQueueLimit = 4 * kThreads;

    void Push();
    void Run();

    Batch m_batch;  // being filled by the export's thread

    std::mutex m_lock;
    std::condition_variable m_work;
    std::condition_variable m_room;
    std::deque<Batch> m_queue;
    std::size_t m_busy = 0;
    bool m_stop = false;
    std::vector<std::thread> m_threads;
};

}  // namespace tarnwell::manifest
