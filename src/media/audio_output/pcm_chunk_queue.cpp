/*
 * Keeps PCM chunks in a linked first-in, first-out list: Push appends at the tail, TakeFromHead
 * hands out the head chunk piece by piece, and PopHead frees it. One mutex guards the list, the
 * read position and a stock of spare nodes; the methods ending in Locked expect the caller to hold
 * it. Once TakeFromHead reports a chunk finished, PopHead must follow, because another take would
 * start the same chunk again.
 */
#include "media/audio_output/pcm_chunk_queue.h"

#include <algorithm>
#include <cstring>

namespace tarnwell::media {

PcmChunk::PcmChunk(const std::uint8_t* pcm, std::uint32_t length, std::uint32_t timeStamp)
    : m_data(std::make_unique<std::uint8_t[]>(length)), m_length(length), m_timeStamp(timeStamp) {
    // An empty chunk may come with a null pointer, which memcpy must not be given even for zero
    // bytes.
    if (length > 0) std::memcpy(m_data.get(), pcm, length);
}

PcmChunkQueue::~PcmChunkQueue() {
    Clear();
    while (m_spare != nullptr) {
        Node* next = m_spare->next;
        delete m_spare;
        m_spare = next;
    }
}

PcmChunkQueue::Node* PcmChunkQueue::NewNodeLocked() {
    if (m_spare == nullptr) return new Node;
    Node* node = m_spare;
    m_spare = node->next;
    --m_spareCount;
    node->next = nullptr;
    return node;
}

void PcmChunkQueue::Push(std::unique_ptr<PcmChunk> chunk) {
    if (!chunk) return;
    std::lock_guard lock(m_lock);
    // Get the node before releasing the chunk: if the allocation throws, the unique_ptr still owns
    // the chunk.
    Node* node = NewNodeLocked();
    node->chunk = chunk.release();
    if (m_tail != nullptr) {
        m_tail->next = node;
    } else {
        m_head = node;
    }
    m_tail = node;
    ++m_count;
}

std::uint32_t PcmChunkQueue::TakeFromHead(std::uint32_t max, const std::uint8_t*& bytes,
                                          bool& finished, std::uint32_t& timeStamp) {
    std::lock_guard lock(m_lock);
    finished = false;
    if (m_head == nullptr) return 0;
    if (m_unread == 0) {
        // Start on the head chunk (an empty chunk finishes at once).
        const PcmChunk* chunk = m_head->chunk;
        m_read = chunk->Data();
        m_unread = chunk->Length();
        m_readTimeStamp = chunk->TimeStamp();
    }
    // With 1000 bytes unread and a max of 600, two calls return 600 and then 400, the second with
    // finished set.
    const std::uint32_t n = std::min(max, m_unread);
    bytes = m_read;
    m_read += n;
    m_unread -= n;
    finished = m_unread == 0;
    timeStamp = m_readTimeStamp;
    return n;
}

void PcmChunkQueue::PopHeadLocked() {
    Node* node = m_head;
    if (node == nullptr) return;
    m_head = node->next;
    // An emptied list must lose its tail too, or the next Push would link onto a node no longer in
    // it.
    if (m_head == nullptr) m_tail = nullptr;
    --m_count;
    delete node->chunk;
    if (m_spareCount < kSpareNodesKept) {
        node->chunk = nullptr;
        node->next = m_spare;
        m_spare = node;
        ++m_spareCount;
    } else {
        delete node;
    }
    // The read position pointed into the chunk just deleted; zero unread makes the next take begin
    // the new head.
    m_read = nullptr;
    m_unread = 0;
}

void PcmChunkQueue::PopHead() {
    std::lock_guard lock(m_lock);
    PopHeadLocked();
}

void PcmChunkQueue::DropChunkBeingRead() {
    std::lock_guard lock(m_lock);
    if (m_unread != 0) PopHeadLocked();
}

void PcmChunkQueue::Clear() {
    std::lock_guard lock(m_lock);
    while (m_head != nullptr) PopHeadLocked();
}

int PcmChunkQueue::Count() const {
    std::lock_guard lock(m_lock);
    return m_count;
}

std::uint32_t PcmChunkQueue::UnreadInHead() const {
    std::lock_guard lock(m_lock);
    return m_unread;
}

}  // namespace tarnwell::media
