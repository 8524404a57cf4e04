/*
 * Queues media records in a doubly linked list, added at the tail by Push and consumed at the
 * head, whole through PeekHead and PopHead or piecewise through Read. List nodes come from pooled
 * blocks, while the queue owns the records and deletes them on removal. A piecewise read keeps its
 * place in m_cursor and m_remaining, which point into the head record's memory, so removing that
 * record also resets them. Generation stamps let a caller discard records queued before a change.
 */
#include "ssf/format/frame_queue.h"

#include <cstring>
#include <new>

namespace tarnwell::ssf {

FrameRecord::FrameRecord(const std::uint8_t* payload, std::int32_t sz, std::uint32_t ts,
                         std::int32_t key) {
    // Returning early leaves the record without a payload; Read drops such a record when it
    // reaches the head.
    if (sz <= 0 || payload == nullptr) return;
    auto* copy = new (std::nothrow) std::uint8_t[static_cast<std::size_t>(sz)];
    if (copy == nullptr) return;
    std::memcpy(copy, payload, static_cast<std::size_t>(sz));
    data = copy;
    size = sz;
    ownsCopy = 1;
    timeStamp = ts;
    keyFrame = key;
}

// Adopts buf instead of copying. The payload may lie inside it, for example 16 bytes in, and buf
// must come from new[] because the destructor releases it with delete[].
FrameRecord::FrameRecord(std::uint8_t* payload, std::int32_t sz, std::uint32_t ts, std::int32_t key,
                         std::uint8_t* buf)
    : data(payload), buffer(buf), size(sz), ownsCopy(0), timeStamp(ts), keyFrame(key) {}

FrameRecord::~FrameRecord() {
    // With an adopted buffer, data is not a separate allocation, so only one of the two is freed.
    if (buffer != nullptr) {
        delete[] buffer;
    } else if (data != nullptr) {
        delete[] data;
    }
    buffer = nullptr;
    data = nullptr;
}

FrameQueue::FrameQueue() = default;

FrameQueue::~FrameQueue() {
    // Records go first, since they are reached through nodes that live inside the blocks deleted
    // below.
    Clear();
    while (m_blocks != nullptr) {
        Block* next = m_blocks->next;
        delete m_blocks;
        m_blocks = next;
    }
}

FrameQueue::Node* FrameQueue::AllocNode() {
    // An empty free list grows by one block whose nodes are all threaded onto it; blocks are
    // returned only by the destructor.
    if (m_free == nullptr) {
        auto* block = new Block;
        block->next = m_blocks;
        m_blocks = block;
        for (auto& n : block->nodes) {
            n.next = m_free;
            m_free = &n;
        }
    }
    Node* n = m_free;
    m_free = n->next;
    n->next = n->prev = nullptr;
    n->record = nullptr;
    return n;
}

void FrameQueue::FreeNode(Node* node) {
    node->record = nullptr;
    node->prev = nullptr;
    node->next = m_free;
    m_free = node;
}

void FrameQueue::Append(FrameRecord* record) {
    Node* n = AllocNode();
    n->record = record;
    n->prev = m_tail;
    if (m_tail != nullptr) {
        m_tail->next = n;
    } else {
        m_head = n;
    }
    m_tail = n;
    ++m_count;
    // Negative sizes count as 0. Removal subtracts the same expression, so a record's size must
    // not change while it is queued.
    m_bytes += record->size > 0 ? record->size : 0;
}

void FrameQueue::Push(const std::uint8_t* payload, std::int32_t sz, std::uint32_t ts,
                      std::int32_t key, std::uint8_t* buf) {
    // Nothing is adopted here, so buf still belongs to the caller.
    if (payload == nullptr) return;
    std::lock_guard guard(m_lock);
    FrameRecord* record =
        buf != nullptr ? new FrameRecord(const_cast<std::uint8_t*>(payload), sz, ts, key, buf)
                       : new FrameRecord(payload, sz, ts, key);
    record->generation = m_generation;
    Append(record);
}

void FrameQueue::SetGeneration(std::uint64_t generation) {
    std::lock_guard guard(m_lock);
    m_generation = generation;
}

int FrameQueue::DropOlderThan(std::uint64_t generation) {
    std::lock_guard guard(m_lock);
    int dropped = 0;
    // Stops at the first record that is new enough, so it relies on generations not falling along
    // the queue: with 3, 3, 4 and an argument of 4, two are dropped.
    while (m_head != nullptr && m_head->record->generation < generation) {
        RemoveHeadLocked();
        ++dropped;
    }
    return dropped;
}

void FrameQueue::RemoveHeadLocked() {
    Node* n = m_head;
    if (n == nullptr) return;
    m_head = n->next;
    if (m_head != nullptr) {
        m_head->prev = nullptr;
    } else {
        m_tail = nullptr;
    }
    if (n->record == m_headRecord) {
        // A half-read record removed from under the reader: the next read starts afresh
        // instead of copying from freed memory.
        m_headRecord = nullptr;
        m_cursor = nullptr;
        m_remaining = 0;
    }
    m_bytes -= n->record->size > 0 ? n->record->size : 0;
    delete n->record;
    FreeNode(n);
    --m_count;
}

void FrameQueue::PopHead() {
    std::lock_guard guard(m_lock);
    RemoveHeadLocked();
}

void FrameQueue::Clear() {
    std::lock_guard guard(m_lock);
    while (m_head != nullptr) RemoveHeadLocked();
    m_cursor = nullptr;
    m_remaining = 0;
    m_cachedTimeStamp = 0;
    m_cachedKeyFrame = 0;
    m_headRecord = nullptr;
}

int FrameQueue::Count() {
    std::lock_guard guard(m_lock);
    return m_count;
}

std::int64_t FrameQueue::Bytes() {
    std::lock_guard guard(m_lock);
    return m_bytes;
}

std::uint32_t FrameQueue::Span_ms() {
    std::lock_guard guard(m_lock);
    if (m_head == nullptr || m_tail == nullptr || m_head == m_tail) return 0;
    const std::uint32_t first = m_head->record->timeStamp;
    const std::uint32_t last = m_tail->record->timeStamp;
    // Taking the larger minus the smaller avoids unsigned wrap when timestamps run backwards: 1400
    // then 1000 gives 400.
    return first > last ? first - last : last - first;
}

void FrameQueue::PeekHeadLocked(std::uint8_t*& payload, std::int32_t& sz) {
    if (m_head == nullptr) {
        payload = nullptr;
        sz = 0;
        return;
    }
    FrameRecord* r = m_head->record;
    payload = r->data;
    sz = r->size;
    // The payload handed out still belongs to the record and is valid only until that record is
    // removed.
    m_headRecord = r;
    m_cachedTimeStamp = r->timeStamp;
    m_cachedKeyFrame = r->keyFrame;
}

void FrameQueue::PeekHead(std::uint8_t*& payload, std::int32_t& sz) {
    std::lock_guard guard(m_lock);
    PeekHeadLocked(payload, sz);
}

std::int32_t FrameQueue::PeekPiece(std::int32_t max, std::uint8_t*& pointer) {
    // With no read under way the whole record's size is returned and max is not applied; the
    // position does not advance in either case.
    if (m_remaining == 0) {
        std::uint8_t* payload = nullptr;
        std::int32_t sz = 0;
        PeekHeadLocked(payload, sz);
        m_cursor = payload;
        if (m_head == nullptr) return 0;
        pointer = m_cursor;
        return sz;
    }
    pointer = m_cursor;
    return m_remaining >= max ? max : m_remaining;
}

// Hands out the head record in pieces of at most max bytes. A 2500-byte record with max 1000
// returns 1000, 1000 and 500, with newFrame 1, 0, 0 and frameEnd 0, 0, 1. ts and key are written
// only with the first piece, and an empty queue returns 0 with the outputs untouched.
std::int32_t FrameQueue::Read(std::uint8_t* destination, std::int32_t max, std::int32_t& newFrame,
                              std::int32_t& frameEnd, std::uint32_t& ts, std::int32_t& key) {
    if (m_head == nullptr) return 0;
    if (m_remaining == 0) {
        std::uint8_t* payload = nullptr;
        std::int32_t sz = 0;
        PeekHeadLocked(payload, sz);
        if (payload == nullptr) {
            // An empty record can never be read; drop it so the consumer moves on.
            RemoveHeadLocked();
            frameEnd = 1;
            return 0;
        }
        newFrame = 1;
        ts = m_cachedTimeStamp;
        key = m_cachedKeyFrame;
        m_cursor = payload;
        m_remaining = sz;
    } else {
        newFrame = 0;
    }
    if (m_remaining > max) {
        std::memcpy(destination, m_cursor, static_cast<std::size_t>(max));
        m_cursor += max;
        m_remaining -= max;
        frameEnd = 0;
        return max;
    }
    const std::int32_t n = m_remaining;
    // The copy must precede RemoveHeadLocked, which frees the source; the guard keeps a negative
    // size from becoming a huge size_t.
    if (n > 0) std::memcpy(destination, m_cursor, static_cast<std::size_t>(n));
    m_remaining = 0;
    m_cursor = nullptr;
    RemoveHeadLocked();
    frameEnd = 1;
    return n;
}

void FrameQueue::KeepHeadOnly() {
    std::lock_guard guard(m_lock);
    // Trimming from the tail leaves a half-read head intact, and a count above 1 guarantees that
    // the tail has a predecessor.
    while (m_count > 1) {
        Node* n = m_tail;
        m_tail = n->prev;
        m_tail->next = nullptr;
        if (n->record == m_headRecord) m_headRecord = nullptr;
        m_bytes -= n->record->size > 0 ? n->record->size : 0;
        delete n->record;
        FreeNode(n);
        --m_count;
    }
}

}  // namespace tarnwell::ssf
