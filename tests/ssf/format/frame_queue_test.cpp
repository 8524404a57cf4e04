/*
 * Exercises the frame queue through its public calls: payloads go in with Push and come out whole
 * through PeekHead and PopHead, or in pieces through Read. Much of the checking concerns the
 * position the queue keeps inside a half-read record, which must be forgotten when that record is
 * cleared, popped or dropped for its generation. Read and PeekPiece are called between Lock and
 * Unlock, which the ReadOnce helper does for most tests. The last test runs a producer and a
 * consumer thread against one queue.
 */
#include "ssf/format/frame_queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <numeric>
#include <thread>
#include <vector>

namespace tarnwell::ssf {
namespace {

// Fills with consecutive values, so a lost, repeated or misplaced byte shows up. Values wrap at
// 256: in Bytes(300) index 200 holds 200 and index 256 holds 0 again.
std::vector<std::uint8_t> Bytes(int n, int first = 0) {
    std::vector<std::uint8_t> v(static_cast<std::size_t>(n));
    std::iota(v.begin(), v.end(), static_cast<std::uint8_t>(first));
    return v;
}

struct ReadOut {
    std::int32_t n;
    std::int32_t newFrame;
    std::int32_t frameEnd;
    std::uint32_t time;
};

// Takes the lock itself, so callers go without it. Exactly the n bytes read are appended to sink,
// which lets several calls gather a record split over reads.
ReadOut ReadOnce(FrameQueue& q, std::int32_t max, std::vector<std::uint8_t>& sink) {
    std::vector<std::uint8_t> buf(static_cast<std::size_t>(max) + 8, 0xEE);
    // The flags start at -1, so a 0 or 1 found afterwards was written by Read.
    ReadOut r{0, -1, -1, 0};
    std::int32_t key = -1;
    q.Lock();
    r.n = q.Read(buf.data(), max, r.newFrame, r.frameEnd, r.time, key);
    q.Unlock();
    sink.insert(sink.end(), buf.begin(), buf.begin() + r.n);
    return r;
}

TEST(FrameRecord, CopyingRecordOwnsACopyAndEmptyOnesStayEmpty) {
    auto src = Bytes(5);
    FrameRecord r(src.data(), 5, 77, 1);
    ASSERT_NE(r.data, nullptr);
    EXPECT_NE(r.data, src.data());
    EXPECT_EQ(r.ownsCopy, 1);
    EXPECT_EQ(r.buffer, nullptr);
    EXPECT_EQ(std::vector<std::uint8_t>(r.data, r.data + 5), src);

    // With no bytes to hold, the time 77 and the key flag 1 passed in are expected to be discarded
    // too.
    for (std::int32_t size : {0, -3}) {
        FrameRecord empty(src.data(), size, 77, 1);
        EXPECT_EQ(empty.data, nullptr);
        EXPECT_EQ(empty.ownsCopy, 0);
        EXPECT_EQ(empty.timeStamp, 0u);
        EXPECT_EQ(empty.keyFrame, 0);
    }
}

TEST(FrameQueue, ReadsInPieces) {
    // Each row: record sizes pushed, then the max of each read, then what each read returns.
    struct Step {
        std::int32_t max;
        std::int32_t n;
        std::int32_t newFrame;
        std::int32_t frameEnd;
        std::uint32_t time;
    };
    struct Case {
        const char* name;
        std::vector<int> sizes;
        std::vector<Step> steps;
    };
    // In the first row, ten bytes read by four come as 4, 4 and 2: only the first piece carries
    // newFrame and only the last carries frameEnd. A read stops at the end of a record even when
    // max has room for the next.
    const std::vector<Case> cases = {
        {"ten bytes by four", {10}, {{4, 4, 1, 0, 100}, {4, 4, 0, 0, 100}, {4, 2, 0, 1, 100}}},
        {"max larger than the record leaves the next at the head",
         {3, 6},
         {{100, 3, 1, 1, 100}, {100, 6, 1, 1, 101}}},
        {"exact fit ends the frame",
         {4, 2},
         {{4, 4, 1, 1, 100}, {1, 1, 1, 0, 101}, {1, 1, 0, 1, 101}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FrameQueue q;
        std::vector<std::uint8_t> expected;
        for (std::size_t i = 0; i < c.sizes.size(); ++i) {
            // Records start at 0 and 50, so bytes of one cannot pass for bytes of the other.
            auto b = Bytes(c.sizes[i], static_cast<int>(i * 50));
            expected.insert(expected.end(), b.begin(), b.end());
            q.Push(b.data(), c.sizes[i], static_cast<std::uint32_t>(100 + i), i == 0, nullptr);
        }
        std::vector<std::uint8_t> got;
        for (const Step& s : c.steps) {
            const ReadOut r = ReadOnce(q, s.max, got);
            EXPECT_EQ(r.n, s.n);
            EXPECT_EQ(r.frameEnd, s.frameEnd);
            // The time is compared only on the piece that opens a record; the times in the
            // continuation rows are not looked at.
            if (s.newFrame == 1) {
                EXPECT_EQ(r.newFrame, 1);
                EXPECT_EQ(r.time, s.time);
            } else {
                EXPECT_EQ(r.newFrame, 0);
            }
        }
        EXPECT_EQ(got, expected);
        EXPECT_EQ(q.Count(), 0);
    }
}

TEST(FrameQueue, ReadOnEmptyQueueTouchesNothing) {
    FrameQueue q;
    std::uint8_t buf[4];
    // Seven is neither flag value, so finding it again proves that Read wrote nothing. ReadOnce is
    // not used because it hides these starting values.
    std::int32_t newFrame = 7, frameEnd = 7, key = 7;
    std::uint32_t ts = 7;
    q.Lock();
    EXPECT_EQ(q.Read(buf, 4, newFrame, frameEnd, ts, key), 0);
    q.Unlock();
    EXPECT_EQ(newFrame, 7);
    EXPECT_EQ(frameEnd, 7);
    EXPECT_EQ(ts, 7u);
    EXPECT_EQ(key, 7);
}

TEST(FrameQueue, ClearDuringPartialReadStartsAfreshOnTheNextRecord) {
    FrameQueue q;
    auto a = Bytes(10);
    q.Push(a.data(), 10, 5, 1, nullptr);
    std::vector<std::uint8_t> got;
    EXPECT_EQ(ReadOnce(q, 4, got).n, 4);
    // Six bytes of the first record are still unread here. A read position of 4 kept past this
    // point would lie beyond the 3 bytes of the next record.
    q.Clear();
    EXPECT_EQ(q.Count(), 0);
    auto b = Bytes(3, 200);
    q.Push(b.data(), 3, 9, 0, nullptr);
    got.clear();
    const ReadOut r = ReadOnce(q, 16, got);
    EXPECT_EQ(r.newFrame, 1);
    EXPECT_EQ(r.frameEnd, 1);
    EXPECT_EQ(r.time, 9u);
    EXPECT_EQ(got, b);
}

TEST(FrameQueue, PopHeadDuringPartialReadDoesNotReadFreedMemory) {
    FrameQueue q;
    auto a = Bytes(10);
    auto b = Bytes(6, 100);
    q.Push(a.data(), 10, 1, 1, nullptr);
    q.Push(b.data(), 6, 2, 0, nullptr);
    std::vector<std::uint8_t> got;
    ReadOnce(q, 4, got);
    q.PopHead();  // another thread drops the half-read record
    got.clear();
    const ReadOut r = ReadOnce(q, 16, got);
    // The read must begin at the first byte of b, value 100, and not four bytes into it.
    EXPECT_EQ(r.newFrame, 1);
    EXPECT_EQ(r.time, 2u);
    EXPECT_EQ(got, b);
}

TEST(FrameQueue, RecordsOfAnEarlierGenerationAreDroppedHalfReadOrNot) {
    // Generation 1 queues three frames and the reader is half-way through the first; the
    // consumer moves on (generation 2) while the producer has already queued one frame of it.
    struct Case {
        const char* name;
        bool halfRead;
    };
    for (const Case c : {Case{"whole", false}, Case{"half-read head", true}}) {
        SCOPED_TRACE(c.name);
        FrameQueue q;
        auto old = Bytes(10);
        auto fresh = Bytes(6, 100);
        q.SetGeneration(1);
        for (std::uint32_t t = 1; t <= 3; ++t) q.Push(old.data(), 10, t, 1, nullptr);
        std::vector<std::uint8_t> got;
        if (c.halfRead) {
            EXPECT_EQ(ReadOnce(q, 4, got).n, 4);
        }
        // The generation is set before the push, so the fresh frame belongs to 2 and survives
        // DropOlderThan(2).
        q.SetGeneration(2);
        q.Push(fresh.data(), 6, 50, 1, nullptr);
        EXPECT_EQ(q.DropOlderThan(2), 3);
        EXPECT_EQ(q.Count(), 1);
        // The total must come down to the fresh frame's 6 bytes in both cases, whether or not 4
        // bytes of the first old frame were already handed out.
        EXPECT_EQ(q.Bytes(), 6);
        got.clear();
        const ReadOut r = ReadOnce(q, 16, got);
        EXPECT_EQ(r.newFrame, 1) << "the reader starts the new frame, not the dropped rest";
        EXPECT_EQ(r.frameEnd, 1);
        EXPECT_EQ(r.time, 50u);
        EXPECT_EQ(got, fresh);
        EXPECT_EQ(q.DropOlderThan(2), 0) << "nothing of the current generation goes";
    }
}

TEST(FrameQueue, PushAdoptsOrCopiesAndIgnoresNullPayload) {
    FrameQueue q;
    q.Push(nullptr, 10, 0, 0, nullptr);
    EXPECT_EQ(q.Count(), 0);

    // Adopted: the payload lies inside the buffer, which the queue frees (ASan checks).
    auto* block = new std::uint8_t[16];
    for (int i = 0; i < 16; ++i) block[i] = static_cast<std::uint8_t>(i);
    // The last argument decides ownership: a buffer is adopted, null means the payload is copied.
    // The payload starts 4 bytes into the block, so the address to free differs from the address
    // to read.
    q.Push(block + 4, 8, 40, 1, block);
    std::uint8_t* p = nullptr;
    std::int32_t size = 0;
    q.PeekHead(p, size);
    EXPECT_EQ(p, block + 4);
    EXPECT_EQ(size, 8);
    EXPECT_EQ(q.CachedTimeStamp(), 40u);
    EXPECT_EQ(q.CachedKeyFrame(), 1);

    auto c = Bytes(3);
    q.Push(c.data(), 3, 41, 0, nullptr);
    // Removes the adopted record, so p must not be used again until PeekHead has set it anew.
    q.PopHead();
    q.PeekHead(p, size);
    EXPECT_NE(p, c.data());
    EXPECT_EQ(size, 3);
}

TEST(FrameQueue, EmptyRecordIsDroppedInsteadOfBlockingTheReader) {
    FrameQueue q;
    std::uint8_t dummy = 0;
    q.Push(&dummy, 0, 1, 0, nullptr);  // a copying record of no bytes has no data
    auto b = Bytes(2);
    q.Push(b.data(), 2, 2, 0, nullptr);
    std::vector<std::uint8_t> got;
    const ReadOut first = ReadOnce(q, 8, got);
    // Zero bytes with frameEnd set tells an empty record from an empty queue, where frameEnd stays
    // untouched.
    EXPECT_EQ(first.n, 0);
    EXPECT_EQ(first.frameEnd, 1);
    const ReadOut second = ReadOnce(q, 8, got);
    EXPECT_EQ(second.n, 2);
    EXPECT_EQ(second.time, 2u);
}

TEST(FrameQueue, PeekPieceReportsWholeRecordThenRemainder) {
    FrameQueue q;
    auto a = Bytes(300);
    q.Push(a.data(), 300, 1, 1, nullptr);
    std::uint8_t* p = nullptr;
    q.Lock();
    EXPECT_EQ(q.PeekPiece(128, p), 300);  // a fresh record: its whole size
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p[0], 0);
    std::vector<std::uint8_t> buf(200);
    std::int32_t nf = 0, fe = 0, key = 0;
    std::uint32_t ts = 0;
    EXPECT_EQ(q.Read(buf.data(), 200, nf, fe, ts, key), 200);
    // 300 bytes less the 200 read leaves 100, which is below the limit of 128; the limit of 50
    // further down cuts it.
    EXPECT_EQ(q.PeekPiece(128, p), 100);  // mid-record: what remains, at most max
    EXPECT_EQ(p[0], 200);
    EXPECT_EQ(q.PeekPiece(50, p), 50);
    q.Unlock();

    FrameQueue empty;
    p = nullptr;
    empty.Lock();
    EXPECT_EQ(empty.PeekPiece(128, p), 0);
    empty.Unlock();
}

TEST(FrameQueue, KeepHeadOnlyKeepsTheOldest) {
    FrameQueue q;
    q.KeepHeadOnly();
    EXPECT_EQ(q.Count(), 0);
    auto a = Bytes(4);
    for (std::uint32_t t = 0; t < 25; ++t)
        q.Push(a.data(), 4, t, 0, nullptr);  // several node blocks
    EXPECT_EQ(q.Count(), 25);
    q.KeepHeadOnly();
    EXPECT_EQ(q.Count(), 1);
    std::uint8_t* p = nullptr;
    std::int32_t size = 0;
    q.PeekHead(p, size);
    EXPECT_EQ(q.CachedTimeStamp(), 0u);
    q.KeepHeadOnly();
    EXPECT_EQ(q.Count(), 1);
    // Nodes are reused after removal.
    for (std::uint32_t t = 0; t < 30; ++t) q.Push(a.data(), 4, t, 0, nullptr);
    // The one kept record plus the 30 new ones.
    EXPECT_EQ(q.Count(), 31);
}

TEST(FrameQueue, ProducerAndConsumerThreadsSeeEveryByteInOrder) {
    FrameQueue q;
    constexpr int kFrames = 2000;
    std::thread producer([&] {
        for (int i = 0; i < kFrames; ++i) {
            // Frame i has 1 to 37 bytes, all equal to i modulo 256, so the longest takes five
            // reads of 8.
            std::vector<std::uint8_t> f(static_cast<std::size_t>(1 + i % 37),
                                        static_cast<std::uint8_t>(i));
            q.Lock();
            q.Push(f.data(), static_cast<std::int32_t>(f.size()), static_cast<std::uint32_t>(i),
                   i % 10 == 0, nullptr);
            q.Unlock();
        }
    });
    int frames = 0;
    std::uint32_t lastTime = 0;
    std::uint8_t buf[8];
    while (frames < kFrames) {
        // Set to 0 on every turn, because the test for an empty queue below relies on Read leaving
        // them alone.
        std::int32_t nf = 0, fe = 0, key = 0;
        std::uint32_t ts = 0;
        q.Lock();
        const std::int32_t n = q.Read(buf, 8, nf, fe, ts, key);
        q.Unlock();
        if (n == 0 && fe == 0) {
            std::this_thread::yield();
            continue;
        }
        // The time is taken from the opening piece and kept for the later pieces of the same
        // frame.
        if (nf == 1) lastTime = ts;
        for (int i = 0; i < n; ++i) ASSERT_EQ(buf[i], static_cast<std::uint8_t>(lastTime));
        if (fe == 1) {
            // Times count up from 0 with the frames, so a lost, repeated or swapped frame breaks
            // the equality.
            ASSERT_EQ(lastTime, static_cast<std::uint32_t>(frames));
            ++frames;
        }
    }
    producer.join();
    EXPECT_EQ(q.Count(), 0);
}

}  // namespace
}  // namespace tarnwell::ssf
