#include "media/codecs/mpeg4_handles.h"

#include <mutex>
#include <vector>

namespace tarnwell::media::mpeg4 {
namespace {

struct Table {
    std::mutex lock;
    std::vector<std::shared_ptr<Session>> slots = std::vector<std::shared_ptr<Session>>(65536);
    std::uint16_t next = 1;
};

Table& TheTable() {
    static Table table;
    return table;
}

}  // namespace

std::uint16_t Register(std::shared_ptr<Session> session) {
    if (!session) return 0;
    Table& t = TheTable();
    std::lock_guard<std::mutex> guard(t.lock);
    // Hand out handles round-robin so that a stale handle rarely names a new session.
    for (int tries = 0; tries < 65535; ++tries) {
        const std::uint16_t h = t.next;
        t.next = static_cast<std::uint16_t>(t.next == 65535 ? 1 : t.next + 1);
        if (!t.slots[h]) {
            t.slots[h] = std::move(session);
            return h;
        }
    }
    return 0;
}

std::shared_ptr<Session> Find(std::uint16_t handle) {
    if (handle == 0) return nullptr;
    Table& t = TheTable();
    std::lock_guard<std::mutex> guard(t.lock);
    return t.slots[handle];
}

void Unregister(std::uint16_t handle) {
    if (handle == 0) return;
    std::shared_ptr<Session> dropped;
    Table& t = TheTable();
    {
        std::lock_guard<std::mutex> guard(t.lock);
        dropped = std::move(t.slots[handle]);
    }
    // The session is destroyed here, outside the lock, unless a caller still holds it.
}

}  // namespace tarnwell::media::mpeg4
