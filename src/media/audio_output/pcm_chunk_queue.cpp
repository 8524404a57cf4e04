#include "media/audio_output/pcm_chunk_queue.h"

#include <algorithm>
#include <cstring>

namespace tarnwell {

Cmf_mm_dxsnd_buf::Cmf_mm_dxsnd_buf(const std::uint8_t* pcm, std::uint32_t length,
                                   std::uint32_t timeStamp)
    : m_pData(std::make_unique<std::uint8_t[]>(length)),
      m_nLength(length),
      m_nTimeStamp(timeStamp) {
    if (length > 0) std::memcpy(m_pData.get(), pcm, length);
}

Cmf_mm_dxsnd_buf_lst::~Cmf_mm_dxsnd_buf_lst() {
    Clear();
    while (m_pSpare != nullptr) {
        Node* next = m_pSpare->next;
        delete m_pSpare;
        m_pSpare = next;
    }
}

Cmf_mm_dxsnd_buf_lst::Node* Cmf_mm_dxsnd_buf_lst::NewNodeLocked() {
    if (m_pSpare == nullptr) return new Node;
    Node* node = m_pSpare;
    m_pSpare = node->next;
    --m_nSpare;
    node->next = nullptr;
    return node;
}

void Cmf_mm_dxsnd_buf_lst::Push(std::unique_ptr<Cmf_mm_dxsnd_buf> chunk) {
    if (!chunk) return;
    std::lock_guard lock(m_lock);
    Node* node = NewNodeLocked();
    node->chunk = chunk.release();
    if (m_pTail != nullptr) {
        m_pTail->next = node;
    } else {
        m_pHead = node;
    }
    m_pTail = node;
    ++m_nCount;
}

std::uint32_t Cmf_mm_dxsnd_buf_lst::TakeFromHead(std::uint32_t max, const std::uint8_t*& bytes,
                                                 bool& finished, std::uint32_t& timeStamp) {
    std::lock_guard lock(m_lock);
    finished = false;
    if (m_pHead == nullptr) return 0;
    if (m_nUnread == 0) {
        // Start on the head chunk (an empty chunk finishes at once).
        const Cmf_mm_dxsnd_buf* chunk = m_pHead->chunk;
        m_pRead = chunk->Data();
        m_nUnread = chunk->Length();
        m_nReadTimeStamp = chunk->TimeStamp();
    }
    const std::uint32_t n = std::min(max, m_nUnread);
    bytes = m_pRead;
    m_pRead += n;
    m_nUnread -= n;
    finished = m_nUnread == 0;
    timeStamp = m_nReadTimeStamp;
    return n;
}

void Cmf_mm_dxsnd_buf_lst::PopHeadLocked() {
    Node* node = m_pHead;
    if (node == nullptr) return;
    m_pHead = node->next;
    if (m_pHead == nullptr) m_pTail = nullptr;
    --m_nCount;
    delete node->chunk;
    if (m_nSpare < kSpareNodesKept) {
        node->chunk = nullptr;
        node->next = m_pSpare;
        m_pSpare = node;
        ++m_nSpare;
    } else {
        delete node;
    }
    m_pRead = nullptr;
    m_nUnread = 0;
}

void Cmf_mm_dxsnd_buf_lst::PopHead() {
    std::lock_guard lock(m_lock);
    PopHeadLocked();
}

void Cmf_mm_dxsnd_buf_lst::DropChunkBeingRead() {
    std::lock_guard lock(m_lock);
    if (m_nUnread != 0) PopHeadLocked();
}

void Cmf_mm_dxsnd_buf_lst::Clear() {
    std::lock_guard lock(m_lock);
    while (m_pHead != nullptr) PopHeadLocked();
}

int Cmf_mm_dxsnd_buf_lst::Count() const {
    std::lock_guard lock(m_lock);
    return m_nCount;
}

std::uint32_t Cmf_mm_dxsnd_buf_lst::UnreadInHead() const {
    std::lock_guard lock(m_lock);
    return m_nUnread;
}

}  // namespace tarnwell
