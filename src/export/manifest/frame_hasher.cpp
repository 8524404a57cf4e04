#include "export/manifest/frame_hasher.h"

#include "export/manifest/sha256.h"

namespace tarnwell::avi {

FrameHasher::FrameHasher() : m_thread([this] { Run(); }) {}

FrameHasher::~FrameHasher() {
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_stop = true;
    }
    m_work.notify_all();
    m_thread.join();
}

void FrameHasher::Add(ExportedFrame* frame, SharedBytes stored, SharedBytes written) {
    std::unique_lock<std::mutex> hold(m_lock);
    m_room.wait(hold, [&] { return m_queue.size() < kQueueLimit; });
    m_queue.push_back({frame, std::move(stored), std::move(written)});
    const bool wake = m_queue.size() == kWakeAt;
    hold.unlock();
    if (wake) m_work.notify_one();
}

void FrameHasher::Wait() {
    m_work.notify_one();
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
        Job job = std::move(m_queue.front());
        const bool wasFull = m_queue.size() == kQueueLimit;
        m_queue.pop_front();
        ++m_busy;
        hold.unlock();
        if (wasFull) m_room.notify_one();

        sha.Update(job.stored->data(), job.stored->size());
        job.frame->sha256 = sha.HexDigest();
        if (job.written && job.written != job.stored) {
            sha.Update(job.written->data(), job.written->size());
            job.frame->outputSha256 = sha.HexDigest();
        } else {
            job.frame->outputSha256 = job.frame->sha256;
        }
        job = {};
        hold.lock();
        --m_busy;
        const bool idle = m_queue.empty();
        hold.unlock();
        if (idle) m_room.notify_one();
    }
}

}  // namespace tarnwell::avi
