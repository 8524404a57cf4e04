/*
 * Hashes frames in batches on worker threads while the caller goes on. Add fills a batch, Push
 * moves it to the shared queue, waiting while that is full, and Run takes batches off it and
 * writes the hashes into the frames. The queue, the busy count and the stop flag share one lock;
 * Wait returns when the queue is empty and the count is zero.
 */
#include "export/manifest/frame_hasher.h"

#include "export/manifest/sha256.h"

namespace tarnwell::manifest {

FrameHasher::FrameHasher() {
    m_batch.reserve(kBatchFrames);
    for (std::size_t i = 0; i < kThreads; ++i) m_threads.emplace_back([this] { Run(); });
}

FrameHasher::~FrameHasher() {
    Push();
    {
        // Set under the lock so that a thread about to sleep cannot miss it.
        std::lock_guard<std::mutex> hold(m_lock);
        m_stop = true;
    }
    m_work.notify_all();
    for (std::thread& t : m_threads) t.join();
}

void FrameHasher::Add(ExportedFrame* frame, exporting::SharedBytes stored,
                      exporting::SharedBytes written) {
    m_batch.push_back({frame, std::move(stored), std::move(written)});
    if (m_batch.size() >= kBatchFrames) Push();
}

void FrameHasher::Push() {
    if (m_batch.empty()) return;
    std::unique_lock<std::mutex> hold(m_lock);
    m_room.wait(hold, [&] { return m_queue.size() < kQueueLimit; });
    m_queue.push_back(std::move(m_batch));
    // A hashing thread is woken once two batches wait (or when they are waited for).
    const bool wake = m_queue.size() >= 2;
    hold.unlock();
    if (wake) m_work.notify_one();
    m_batch = {};
    m_batch.reserve(kBatchFrames);
}

void FrameHasher::Wait() {
    Push();
    m_work.notify_all();
    std::unique_lock<std::mutex> hold(m_lock);
    m_room.wait(hold, [&] { return m_queue.empty() && m_busy == 0; });
}

void FrameHasher::Run() {
    Sha256 sha;
    for (;;) {
        std::unique_lock<std::mutex> hold(m_lock);
        // Frames given before the stop are still hashed.
        m_work.wait(hold, [&] { return m_stop || !m_queue.empty(); });
        if (m_queue.empty()) return;
        Batch batch = std::move(m_queue.front());
        m_queue.pop_front();
        // Raised under the same lock as the removal, or Wait could see an empty queue and nobody
        // busy while this batch is unhashed.
        ++m_busy;
        hold.unlock();
        m_room.notify_one();

        for (Job& job : batch) {
            sha.Update(job.stored->data(), job.stored->size());
            job.frame->sha256 = sha.HexDigest();
            // When both pointers share the same bytes, one hash serves both fields.
            if (job.written && job.written != job.stored) {
                sha.Update(job.written->data(), job.written->size());
                job.frame->outputSha256 = sha.HexDigest();
            } else {
                job.frame->outputSha256 = job.frame->sha256;
            }
        }
        batch.clear();  // the bytes go back to their pool

        hold.lock();
        --m_busy;
        const bool idle = m_queue.empty() && m_busy == 0;
        hold.unlock();
        if (idle) m_room.notify_all();
    }
}

}  // namespace tarnwell::manifest
