#pragma once
// Frame records and the thread-safe frame queue that carries them from the demultiplexer to the
// decoders.
//
// Threads: a queue is filled by the thread that runs the file source's tick and emptied by one
// consumer thread (a decoder, or the point-of-sale reader). Push, PopHead, Clear, Count, PeekHead,
// KeepHeadOnly, SetGeneration and DropOlderThan lock for their own duration. Read and PeekPiece
// touch the read cursor and the head record and must be called with Lock() held; the consumer keeps
// the lock until it has also read the cached header (CachedTimeStamp, CachedKeyFrame) so that both
// belong to one record. Ownership: the queue owns every record in it, and a record owns its memory.

#include <cstddef>
#include <cstdint>
#include <mutex>

namespace tarnwell::ssf {

class FrameRecord {
  public:
    // Copying record: allocates and copies `size` bytes when size > 0. On size <= 0 the record
    // stays empty (data null, header fields 0).
    FrameRecord(const std::uint8_t* payload, std::int32_t size, std::uint32_t timeStamp,
                std::int32_t keyFrame);
    // Adopting record: `payload` points somewhere inside `buffer`, which the record takes over.
    // `buffer` must come from new std::uint8_t[].
    FrameRecord(std::uint8_t* payload, std::int32_t size, std::uint32_t timeStamp,
                std::int32_t keyFrame, std::uint8_t* buffer);
    virtual ~FrameRecord();

    FrameRecord(const FrameRecord&) = delete;
    FrameRecord& operator=(const FrameRecord&) = delete;

    std::uint8_t* data = nullptr;
    std::uint8_t* buffer = nullptr;
    std::int32_t size = 0;
    std::int32_t ownsCopy = 0;
    std::uint32_t timeStamp = 0;
    std::int32_t keyFrame = 0;
    // The consumer's generation when the record was queued (FrameQueue::SetGeneration).
    std::uint64_t generation = 0;
};

class FrameQueue {
  public:
    FrameQueue();
    virtual ~FrameQueue();

    FrameQueue(const FrameQueue&) = delete;
    FrameQueue& operator=(const FrameQueue&) = delete;

    void Lock() { m_lock.lock(); }
    void Unlock() { m_lock.unlock(); }

    // A null payload adds nothing; the caller keeps `buffer` then. With a buffer the record
    // adopts it, without one it copies the payload.
    void Push(const std::uint8_t* payload, std::int32_t size, std::uint32_t timeStamp,
              std::int32_t keyFrame, std::uint8_t* buffer);
    void PopHead();
    void Clear();
    int Count();
    // Payload bytes of the records held (what a consumer's flow control bounds).
    std::int64_t Bytes();
    // How far apart in time the oldest and the newest records held are (either order: a
    // backward source queues later times first); 0 with fewer than two.
    std::uint32_t Span_ms();
    void PeekHead(std::uint8_t*& payload, std::int32_t& size);
    // Start of the head record for probing; the cursor does not move.
    std::int32_t PeekPiece(std::int32_t max, std::uint8_t*& pointer);
    // Copies up to `max` bytes of the head record; pops it once it is read completely.
    std::int32_t Read(std::uint8_t* destination, std::int32_t max, std::int32_t& newFrame,
                      std::int32_t& frameEnd, std::uint32_t& timeStamp, std::int32_t& keyFrame);
    // Drops every record except the oldest.
    void KeepHeadOnly();

    // Records pushed from now on carry `generation` (a consumer's count of seeks and turns; it
    // only grows).
    void SetGeneration(std::uint64_t generation);
    // Drops the records at the head queued under a generation before `generation`, a half-read
    // one included (the next Read starts a new frame); how many went.
    int DropOlderThan(std::uint64_t generation);

    // The header of the record last peeked.
    std::uint32_t CachedTimeStamp() const { return m_cachedTimeStamp; }
    std::int32_t CachedKeyFrame() const { return m_cachedKeyFrame; }

  private:
    // List nodes come from blocks of ten, recycled through a free list.
    struct Node {
        Node* next;
        Node* prev;
        FrameRecord* record;
    };
    static constexpr int kNodesPerBlock = 10;
    struct Block {
        Block* next;
        Node nodes[kNodesPerBlock];
    };

    Node* AllocNode();
    void FreeNode(Node* node);
    void Append(FrameRecord* record);
    void RemoveHeadLocked();
    void PeekHeadLocked(std::uint8_t*& payload, std::int32_t& size);

    Node* m_head = nullptr;
    Node* m_tail = nullptr;
    Node* m_free = nullptr;
    Block* m_blocks = nullptr;
    int m_count = 0;
    std::int64_t m_bytes = 0;
    std::uint64_t m_generation = 0;

    std::uint8_t* m_cursor = nullptr;
    std::int32_t m_remaining = 0;
    std::uint32_t m_cachedTimeStamp = 0;
    std::int32_t m_cachedKeyFrame = 0;
    FrameRecord* m_headRecord = nullptr;

    std::recursive_mutex m_lock;
};

}  // namespace tarnwell::ssf
