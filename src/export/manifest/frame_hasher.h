#pragma once
// FrameHasher: hashes the frames of an export on a thread of its own, so that reading and
// writing go on while earlier frames are hashed. Frames wait in a short queue; Add blocks while
// it is full, which keeps the memory held by waiting frames small.
//
// Threads: Add and Wait from one thread (the export's); the hashing thread writes only the hash
// fields of the frames it was given. Ownership: the frames belong to the caller and must stay
// where they are until Wait returns; the bytes are shared.

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "export/manifest/frame_manifest.h"
#include "export/shared_bytes.h"

namespace tarnwell::avi {

class FrameHasher {
  public:
    FrameHasher();
    ~FrameHasher();  // waits for the frames given
    FrameHasher(const FrameHasher&) = delete;
    FrameHasher& operator=(const FrameHasher&) = delete;

    // Sets frame->sha256 from `stored` and frame->outputSha256 from `written`, or from `stored`
    // when `written` is null (the output holds the stored bytes).
    void Add(ExportedFrame* frame, SharedBytes stored, SharedBytes written);
    // Returns once every frame given has its hashes.
    void Wait();

  private:
    struct Job {
        ExportedFrame* frame = nullptr;
        SharedBytes stored;
        SharedBytes written;
    };
    static constexpr std::size_t kQueueLimit = 64;
    // The hashing thread is woken once this many frames wait (or when they are waited for):
    // one wake-up per frame would cost more than hashing a small frame.
    static constexpr std::size_t kWakeAt = 16;

    void Run();

    std::mutex m_lock;
    // Waiters are woken only when there is something for them: the hashing thread when the
    // queue was empty, the export's thread when it was full or when everything is done.
    std::condition_variable m_work;
    std::condition_variable m_room;
    std::deque<Job> m_queue;
    std::size_t m_busy = 0;
    bool m_stop = false;
    std::thread m_thread;
};

}  // namespace tarnwell::avi
