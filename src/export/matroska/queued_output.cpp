/*
 * Turns a muxer's writes into positioned writes made by a second thread. The AVIOContext calls
 * WritePacket and Seek on the muxing thread; WritePacket queues a copy of the bytes with their
 * offset, and Run takes jobs from the front and writes them with pwrite. m_position and m_size are
 * used by the muxing thread alone, while the queue, m_busy and m_stop are shared under m_lock.
 * Finish flushes the context first, since that can queue one more write, then waits for the queue
 * to drain.
 */
#include "export/matroska/queued_output.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

extern "C" {
#include <libavformat/avio.h>
#include <libavutil/error.h>
#include <libavutil/mem.h>
}

namespace tarnwell::matroska {

QueuedOutput::~QueuedOutput() {
    Stop();
    if (m_context != nullptr) {
        // avio_context_free does not free the buffer, and libavformat may have replaced the one it
        // was given, so the context's current pointer is freed.
        av_freep(&m_context->buffer);
        avio_context_free(&m_context);
    }
    if (m_fd >= 0) ::close(m_fd);
}

bool QueuedOutput::Open(const std::filesystem::path& path, std::string& error) {
    m_fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (m_fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    auto* buffer = static_cast<unsigned char*>(av_malloc(kBufferBytes));
    if (buffer != nullptr) {
        m_context = avio_alloc_context(buffer, kBufferBytes, 1, this, nullptr, WritePacket, Seek);
    }
    if (m_context == nullptr) {
        av_free(buffer);
        error = "out of memory";
        return false;
    }
    // Large writes (the muxer's clusters) come to WritePacket as they are, not through the
    // context's buffer: one copy fewer.
    m_context->direct = 1;
    m_thread = std::thread([this] { Run(); });
    return true;
}

int QueuedOutput::WritePacket(void* opaque, std::uint8_t* data, int size) {
    auto* self = static_cast<QueuedOutput*>(opaque);
    if (const int e = self->m_error.load(); e != 0) return AVERROR(e);
    if (size <= 0) return 0;
    Job job{self->m_position, self->m_pool.Copy(data, static_cast<std::size_t>(size))};
    self->m_position += size;
    // Rewriting earlier bytes keeps the size: after 1000 bytes, a seek to 40 and a write of 8, the
    // position is 48 and the size still 1000.
    self->m_size = std::max(self->m_size, self->m_position);
    std::unique_lock hold(self->m_lock);
    self->m_room.wait(hold, [&] { return self->m_queue.size() < kQueueLimit; });
    self->m_queue.push_back(std::move(job));
    // The writer sleeps only on an empty queue, so the count has to pass through kWakeAt before it
    // is needed; while awake it drains the queue unprompted. kWakeAt must not exceed kQueueLimit,
    // or this thread could wait for room with the writer asleep.
    const bool wake = self->m_queue.size() == kWakeAt;
    hold.unlock();
    if (wake) self->m_work.notify_one();
    return size;
}

std::int64_t QueuedOutput::Seek(void* opaque, std::int64_t offset, int whence) {
    auto* self = static_cast<QueuedOutput*>(opaque);
    switch (whence & ~AVSEEK_FORCE) {
        case AVSEEK_SIZE:
            return self->m_size;
        case SEEK_SET:
            break;
        case SEEK_CUR:
            offset += self->m_position;
            break;
        case SEEK_END:
            offset += self->m_size;
            break;
        default:
            return AVERROR(EINVAL);
    }
    if (offset < 0) return AVERROR(EINVAL);
    self->m_position = offset;
    return offset;
}

void QueuedOutput::Run() {
    for (;;) {
        std::unique_lock hold(m_lock);
        m_work.wait(hold, [&] { return m_stop || !m_queue.empty(); });
        // A stop does not drop queued jobs: the loop ends only once the queue is empty.
        if (m_queue.empty()) return;
        Job job = std::move(m_queue.front());
        m_queue.pop_front();
        // Set under the same lock as the pop, so Finish cannot take an empty queue for finished
        // work while this job is being written.
        m_busy = true;
        hold.unlock();
        m_room.notify_one();

        const std::uint8_t* data = job.bytes->data();
        std::size_t left = job.bytes->size();
        std::int64_t at = job.offset;
        // pwrite may write only part of the data. After an error the remaining jobs are still
        // taken but not written, so a muxing thread waiting for room is released.
        while (left > 0 && m_error.load() == 0) {
            const ssize_t n = ::pwrite(m_fd, data, left, static_cast<off_t>(at));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                int expected = 0;
                m_error.compare_exchange_strong(expected, n < 0 ? errno : ENOSPC);
                break;
            }
            data += n;
            left -= static_cast<std::size_t>(n);
            at += n;
        }
        job = {};  // the buffer goes back to the pool

        hold.lock();
        m_busy = false;
        const bool idle = m_queue.empty();
        hold.unlock();
        if (idle) m_room.notify_all();
    }
}

void QueuedOutput::Stop() {
    if (!m_thread.joinable()) return;
    {
        std::lock_guard hold(m_lock);
        m_stop = true;
    }
    m_work.notify_all();
    m_thread.join();
}

bool QueuedOutput::Finish(std::string& error) {
    if (m_context == nullptr) {
        error = "the file was not opened";
        return false;
    }
    avio_flush(m_context);
    m_work.notify_one();  // for the writes short of a wake-up
    {
        std::unique_lock hold(m_lock);
        m_room.wait(hold, [&] { return m_queue.empty() && !m_busy; });
    }
    Stop();
    int e = m_error.load();
    if (e == 0 && m_context->error < 0) e = AVUNERROR(m_context->error);
    if (::close(m_fd) != 0 && e == 0) e = errno;
    m_fd = -1;
    if (e != 0) {
        error = std::strerror(e);
        return false;
    }
    return true;
}

}  // namespace tarnwell::matroska
