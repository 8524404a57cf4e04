#include "export/manifest/source_hashing.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "export/manifest/sha256.h"

namespace tarnwell::manifest {
namespace {

// Hashes `path` from `offset` to its end into `sha`; false when it cannot be read or `stop` is
// set first.
bool HashRest(const std::filesystem::path& path, std::int64_t offset, Sha256& sha,
              const std::atomic<bool>& stop) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    ::posix_fadvise(fd, offset, 0, POSIX_FADV_SEQUENTIAL);
    std::vector<std::uint8_t> buffer(1 << 20);
    bool ok = true;
    for (;;) {
        if (stop.load()) {
            ok = false;
            break;
        }
        const ssize_t n = ::pread(fd, buffer.data(), buffer.size(), static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ok = false;
            break;
        }
        if (n == 0) break;
        sha.Update(buffer.data(), static_cast<std::size_t>(n));
        offset += n;
    }
    ::close(fd);
    return ok;
}

}  // namespace

SourceHashing::SourceHashing(const std::atomic<bool>& stop)
    : m_stop(stop), m_thread([this] { Run(); }) {}

SourceHashing::~SourceHashing() {
    {
        std::lock_guard hold(m_lock);
        m_done = true;
    }
    m_work.notify_all();
    m_thread.join();
}

void SourceHashing::Push(Job job) {
    std::unique_lock hold(m_lock);
    m_room.wait(hold, [&] { return m_queue.size() < kQueueLimit; });
    m_queue.push_back(std::move(job));
    // Woken once a few runs wait, and for a file's end (which Wait waits for).
    const bool wake = m_queue.size() == kWakeAt || !m_queue.back().bytes;
    hold.unlock();
    if (wake) m_work.notify_one();
}

void SourceHashing::Begin(const std::filesystem::path& path) {
    End();
    m_path = path;
    m_next = 0;
    m_skipped = false;
}

void SourceHashing::Observe(std::int64_t offset, const std::uint8_t* data, std::size_t n) {
    if (m_path.empty() || m_skipped) return;
    const std::int64_t end = offset + static_cast<std::int64_t>(n);
    if (end <= m_next) return;  // read again: hashed already
    if (offset > m_next) {
        // A gap: from here on the hashing thread reads the file itself.
        m_skipped = true;
        return;
    }
    const std::size_t skip = static_cast<std::size_t>(m_next - offset);
    Job job;
    job.bytes = m_pool.Copy(data + skip, n - skip);
    m_next = end;
    Push(std::move(job));
}

void SourceHashing::End() {
    if (m_path.empty()) return;
    Job job;
    job.from = m_next;
    job.path = std::move(m_path);
    m_path.clear();
    Push(std::move(job));
}

KnownHashes SourceHashing::Wait() {
    End();
    std::unique_lock hold(m_lock);
    m_room.wait(hold, [&] { return m_queue.empty() && !m_busy; });
    return m_hashes;
}

void SourceHashing::Run() {
    Sha256 sha;
    bool failed = false;  // the file being hashed could not be read
    for (;;) {
        std::unique_lock hold(m_lock);
        m_work.wait(hold, [&] { return m_done || !m_queue.empty(); });
        if (m_queue.empty()) return;
        Job job = std::move(m_queue.front());
        m_queue.pop_front();
        m_busy = true;
        hold.unlock();
        m_room.notify_all();

        const bool end = !job.bytes;
        std::string hash;
        if (!end) {
            if (!m_stop.load()) sha.Update(job.bytes->data(), job.bytes->size());
            job.bytes.reset();  // back to the pool
        } else {
            failed = failed || m_stop.load() || !HashRest(job.path, job.from, sha, m_stop);
            hash = sha.HexDigest();  // and it starts over for the next file
        }

        hold.lock();
        if (end && !failed) m_hashes[job.path] = hash;
        if (end) failed = false;
        m_busy = false;
        hold.unlock();
        m_room.notify_all();
    }
}

}  // namespace tarnwell::manifest
