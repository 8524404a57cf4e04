/*
 * Lends out byte buffers and takes them back through the shared_ptr's deleter, so a buffer's
 * capacity survives from one use to the next. Only the free list is touched under the mutex;
 * allocating, clearing and copying happen outside it.
 */
#include "export/shared_bytes.h"

namespace tarnwell::exporting {

std::shared_ptr<std::vector<std::uint8_t>> BytesPool::Take() {
    std::unique_ptr<std::vector<std::uint8_t>> buffer;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        if (!m_free.empty()) {
            buffer = std::move(m_free.back());
            m_free.pop_back();
        }
    }
    if (!buffer) buffer = std::make_unique<std::vector<std::uint8_t>>();
    buffer->clear();
    return {buffer.release(), [this](std::vector<std::uint8_t>* b) { Give(b); }};
}

SharedBytes BytesPool::Copy(const std::uint8_t* data, std::size_t size) {
    auto buffer = Take();
    // Copied in, not zeroed first.
    buffer->assign(data, data + size);
    return buffer;
}

void BytesPool::Give(std::vector<std::uint8_t>* buffer) {
    // Declared before `hold`, so a buffer that finds the list full is freed after the mutex is
    // released.
    std::unique_ptr<std::vector<std::uint8_t>> owned(buffer);
    std::lock_guard<std::mutex> hold(m_lock);
    if (m_free.size() < kKeep) m_free.push_back(std::move(owned));
}

}  // namespace tarnwell::exporting
