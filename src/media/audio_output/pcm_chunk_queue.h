#pragma once
// The queue of decoded PCM chunks waiting for the sound buffer.
//
// Threads: the decoding thread pushes, the pump thread reads the head; every operation takes the
// queue's own lock. The pointer TakeFromHead returns stays valid until the head chunk is popped
// or dropped, which only the pump thread and the output's own serialised operations do.
// Ownership: the queue owns its chunks; a chunk owns its copy of the PCM.

#include <cstdint>
#include <memory>
#include <mutex>

namespace tarnwell::media {

// One queued PCM chunk: a private copy of the bytes and the stream time of their frame.
class PcmChunk {
  public:
    PcmChunk(const std::uint8_t* pcm, std::uint32_t length, std::uint32_t timeStamp);
    PcmChunk(const PcmChunk&) = delete;
    PcmChunk& operator=(const PcmChunk&) = delete;

    const std::uint8_t* Data() const { return m_data.get(); }
    std::uint32_t Length() const { return m_length; }
    std::uint32_t TimeStamp() const { return m_timeStamp; }

  private:
    std::unique_ptr<std::uint8_t[]> m_data;
    std::uint32_t m_length;
    std::uint32_t m_timeStamp;
};

class PcmChunkQueue {
  public:
    PcmChunkQueue() = default;
    ~PcmChunkQueue();
    PcmChunkQueue(const PcmChunkQueue&) = delete;
    PcmChunkQueue& operator=(const PcmChunkQueue&) = delete;

    void Push(std::unique_ptr<PcmChunk> chunk);

    // Takes up to `max` unread bytes of the head chunk only, starting on the head chunk when none
    // is being read. Returns the count (0 when the queue is empty) with a pointer to them, whether
    // the chunk is now read to its end, and its time stamp.
    std::uint32_t TakeFromHead(std::uint32_t max, const std::uint8_t*& bytes, bool& finished,
                               std::uint32_t& timeStamp);
    // Removes and frees the head chunk; the next chunk starts unread.
    void PopHead();
    // Drops the chunk that is being read, if any; the rest of the queue stays.
    void DropChunkBeingRead();
    void Clear();

    int Count() const;
    // Unread bytes of the chunk being read, 0 when none is being read.
    std::uint32_t UnreadInHead() const;

  private:
    struct Node {
        Node* next = nullptr;
        PcmChunk* chunk = nullptr;
    };
    static constexpr int kSpareNodesKept = 32;

    void PopHeadLocked();
    Node* NewNodeLocked();

    mutable std::mutex m_lock;
    Node* m_head = nullptr;
    Node* m_tail = nullptr;
    int m_count = 0;
    Node* m_spare = nullptr;  // released nodes kept for reuse
    int m_spareCount = 0;
    // The read position inside the head chunk.
    const std::uint8_t* m_read = nullptr;
    std::uint32_t m_unread = 0;
    std::uint32_t m_readTimeStamp = 0;
};

}  // namespace tarnwell::media
