#include "export/avi_writer.h"

#include <gtest/gtest.h>

#include <cstring>

#include "export/watermark.h"
#include "ssf/format/bytes.h"
#include "support/temp_dir.h"

namespace tarnwell::avi {
namespace {

using test::TempDir;

std::string Tag(const std::vector<std::uint8_t>& b, std::size_t at) {
    return std::string(b.begin() + static_cast<std::ptrdiff_t>(at),
                       b.begin() + static_cast<std::ptrdiff_t>(at + 4));
}

struct Chunk {
    std::string fourcc;
    std::uint32_t length;
    std::size_t at;  // file offset of the fourcc
};

// The chunks of the movi list, walked by their lengths.
std::vector<Chunk> MoviChunks(const std::vector<std::uint8_t>& b) {
    std::vector<Chunk> out;
    const std::size_t end = 10382 + ssf::LoadU32(b.data() + 10378);
    for (std::size_t pos = kAviHeaderBytes; pos + 8 <= end;) {
        const std::uint32_t n = ssf::LoadU32(b.data() + pos + 4);
        out.push_back({Tag(b, pos), n, pos});
        pos += 8 + ((n + 1) & ~1u);
    }
    return out;
}

struct IndexEntry {
    std::string fourcc;
    std::uint32_t flags, offset, size;
};

std::vector<IndexEntry> Index(const std::vector<std::uint8_t>& b) {
    const std::size_t idx = 10382 + ssf::LoadU32(b.data() + 10378);
    EXPECT_EQ(Tag(b, idx), "idx1");
    const std::uint32_t n = ssf::LoadU32(b.data() + idx + 4) / 16;
    std::vector<IndexEntry> out;
    for (std::uint32_t i = 0; i < n; ++i) {
        const std::uint8_t* e = b.data() + idx + 8 + 16 * i;
        out.push_back({std::string(e, e + 4), ssf::LoadU32(e + 4), ssf::LoadU32(e + 8),
                       ssf::LoadU32(e + 12)});
    }
    return out;
}

TEST(AviWriter, LayoutOfAFileWithoutAudio) {
    TempDir dir;
    AviWriter w;
    w.SetPictureSize(352, 288);
    const std::vector<std::uint8_t> first = {1, 2, 3, 4, 5};  // odd
    ASSERT_TRUE(w.Start(dir / "a.avi", first.data(), first.size(), true));
    const std::vector<std::uint8_t> second = {9, 9, 9, 0, 0, 0, 7};  // odd, ends non-zero
    const std::vector<std::uint8_t> third = {6, 0, 0, 0};            // ends in three zeros
    w.WriteVideo(second.data(), second.size(), false, 1000, false);
    w.WriteVideo(third.data(), third.size(), false, 1033, false);
    ASSERT_TRUE(w.Finish(dir / "a.avi"));
    EXPECT_FALSE(std::filesystem::exists(w.DataPath()));
    EXPECT_FALSE(std::filesystem::exists(w.IndexPath()));
    const auto b = test::ReadAll(dir / "a.avi");

    const std::pair<std::size_t, const char*> tags[] = {
        {0, "RIFF"},        {8, "AVI "},    {12, "LIST"},   {20, "hdrl"},    {24, "avih"},
        {88, "LIST"},       {96, "strl"},   {100, "strh"},  {108, "vids"},   {112, "divx"},
        {164, "strf"},      {188, "DX50"},  {212, "JUNK"},  {4340, "LIST"},  {4348, "strl"},
        {4356 - 4, "strh"}, {4360, "auds"}, {4416, "strf"}, {4442, "JUNK"},  {8570, "LIST"},
        {8578, "odml"},     {8582, "dmlh"}, {8838, "JUNK"}, {10374, "LIST"}, {10382, "movi"}};
    for (auto [at, tag] : tags) EXPECT_EQ(Tag(b, at), tag) << at;
    for (long at : kWatermarkOffsets) {
        EXPECT_EQ(std::memcmp(b.data() + at, kWatermarkText, 80), 0) << at;
        EXPECT_EQ(b[static_cast<std::size_t>(at) + 80], 0);
    }
    // Two streams even without audio: 8000 Hz, no chunks.
    EXPECT_EQ(ssf::LoadU32(b.data() + 56), 2u);
    EXPECT_EQ(ssf::LoadU32(b.data() + 4424 + 4), 8000u);
    EXPECT_EQ(ssf::LoadU32(b.data() + 4360 + 32), 0u);
    EXPECT_EQ(ssf::LoadU32(b.data() + 64), 352u);
    EXPECT_EQ(ssf::LoadU32(b.data() + 68), 288u);

    const auto chunks = MoviChunks(b);
    ASSERT_EQ(chunks.size(), 3u);  // 33 ms apart: one slot, nothing to fill
    EXPECT_EQ(chunks[0].at, kAviHeaderBytes);
    EXPECT_EQ(chunks[0].length, 6u);  // the first frame's length is rounded up to even
    EXPECT_EQ(b[kAviHeaderBytes + 8 + 5], 0);
    EXPECT_EQ(chunks[1].length, 7u);  // later frames keep their exact length, then a pad byte
    EXPECT_EQ(chunks[2].at, chunks[1].at + 8 + 8);

    const auto index = Index(b);
    ASSERT_EQ(index.size(), chunks.size());
    EXPECT_EQ(index[0].flags, 0x10u);
    EXPECT_EQ(index[0].offset, 4u);
    EXPECT_EQ(index[0].size, 5u);
    EXPECT_EQ(index[1].size, 7u);
    EXPECT_EQ(index[2].size, 1u);  // 6 00 00 00: three trailing zeros trimmed
    for (std::size_t i = 0; i < index.size(); ++i) {
        EXPECT_EQ(index[i].offset, chunks[i].at - 10382) << i;
    }
    const std::uint32_t n = ssf::LoadU32(b.data() + 10378) - 4;
    EXPECT_EQ(ssf::LoadU32(b.data() + 4), n + 16 * index.size() + 10386);
    EXPECT_EQ(ssf::LoadU32(b.data() + 48), index.size());  // total frames: every video chunk
}

TEST(AviWriter, GapsBecomeEmptyFramesOnTheThirtyPerSecondGrid) {
    struct Case {
        std::uint32_t gap_ms;
        bool realTime;
        std::uint32_t empties;
    };
    const Case cases[] = {{2000, true, 59}, {2000, false, 29}, {33, false, 0}, {50, true, 1},
                          {66, true, 1},    {83, true, 1},     {84, true, 2}};
    for (const Case& c : cases) {
        TempDir dir;
        AviWriter w;
        w.SetPictureSize(64, 48);
        const std::vector<std::uint8_t> f = {1, 2};
        ASSERT_TRUE(w.Start(dir / "g.avi", f.data(), f.size(), true));
        w.WriteVideo(f.data(), f.size(), false, 500, c.realTime);  // first time known: no fill
        w.WriteVideo(f.data(), f.size(), false, 500 + c.gap_ms, c.realTime);
        EXPECT_EQ(w.VideoChunks(), 3u + c.empties) << c.gap_ms << (c.realTime ? " real time" : "");
        // A frame earlier than the one before adds nothing.
        w.WriteVideo(f.data(), f.size(), false, 100, c.realTime);
        EXPECT_EQ(w.VideoChunks(), 4u + c.empties);
        ASSERT_TRUE(w.Finish(dir / "g.avi"));
        const auto b = test::ReadAll(dir / "g.avi");
        const auto chunks = MoviChunks(b);
        ASSERT_EQ(chunks.size(), 4u + c.empties);
        // The empty frames follow the frame that ends the gap.
        for (std::uint32_t i = 0; i < c.empties; ++i) EXPECT_EQ(chunks[3 + i].length, 0u);
    }
}

TEST(AviWriter, AudioChunksRateAndInitialFrames) {
    TempDir dir;
    AviWriter w;
    w.SetPictureSize(64, 48);
    const std::vector<std::uint8_t> f = {1, 2};
    const std::vector<std::uint8_t> pcm(640, 3);
    ASSERT_TRUE(w.Start(dir / "s.avi", f.data(), f.size(), true));
    // Before any video time is known a block stands alone.
    w.WriteAudio(pcm.data(), pcm.size(), 1000, 16000, true);
    w.WriteVideo(f.data(), f.size(), false, 1010, true);
    w.WriteAudio(pcm.data(), pcm.size(), 1040, 16000, true);  // sets the 40 ms interval
    w.WriteAudio(pcm.data(), pcm.size(), 1120, 16000, true);  // two intervals: one empty block
    EXPECT_EQ(w.AudioChunks(), 4u);
    for (std::uint32_t t = 1043; t < 1200; t += 33)
        w.WriteVideo(f.data(), f.size(), false, t, true);
    EXPECT_EQ(w.AudioInitialFrames(), 2u);  // the frame at 1010, written with one frame before it
    ASSERT_TRUE(w.Finish(dir / "s.avi"));
    const auto b = test::ReadAll(dir / "s.avi");
    EXPECT_EQ(ssf::LoadU32(b.data() + 4424 + 4), 16000u);
    EXPECT_EQ(ssf::LoadU32(b.data() + 4360 + 16), 2u);      // initial frames
    EXPECT_EQ(ssf::LoadU32(b.data() + 4360 + 24), 32000u);  // rate = sample rate x 2
    EXPECT_EQ(ssf::LoadU32(b.data() + 4360 + 32), 4u);      // length
}

// Time 0 is a time like any other: a recording whose first frame and first sound are at 0
// places its audio exactly as one whose times all lie five seconds later.
TEST(AviWriter, AudioPlacementDoesNotDependOnWhereTheClockStarts) {
    struct Placement {
        std::vector<std::pair<std::string, std::uint32_t>> chunks;  // fourcc, length
        std::uint32_t initialFrames = 0;
        bool operator==(const Placement&) const = default;
    };
    auto place = [](std::uint32_t base) {
        TempDir dir;
        AviWriter w;
        w.SetPictureSize(64, 48);
        const std::vector<std::uint8_t> f = {1, 2};
        const std::vector<std::uint8_t> pcm(640, 3);
        EXPECT_TRUE(w.Start(dir / "t.avi", f.data(), f.size(), true));
        w.WriteVideo(f.data(), f.size(), false, base, true);
        w.WriteAudio(pcm.data(), pcm.size(), base, 8000, true);
        w.WriteAudio(pcm.data(), pcm.size(), base + 40, 8000, true);   // the 40 ms interval
        w.WriteAudio(pcm.data(), pcm.size(), base + 120, 8000, true);  // one block missing
        w.WriteVideo(f.data(), f.size(), false, base + 33, true);
        Placement p;
        p.initialFrames = w.AudioInitialFrames();
        EXPECT_TRUE(w.Finish(dir / "t.avi"));
        for (const Chunk& c : MoviChunks(test::ReadAll(dir / "t.avi")))
            p.chunks.emplace_back(c.fourcc, c.length);
        return p;
    };
    const Placement later = place(5000);
    // The frame at the first sound's time is the second chunk: one frame before it.
    EXPECT_EQ(later.initialFrames, 2u);
    const std::vector<std::pair<std::string, std::uint32_t>> expected = {
        {"00dc", 2},   {"00dc", 2}, {"01wb", 640}, {"01wb", 640},
        {"01wb", 640}, {"01wb", 0}, {"00dc", 2}};
    EXPECT_EQ(later.chunks, expected);
    EXPECT_TRUE(place(0) == later);
}

TEST(AviWriter, FailuresLeaveNoTemporaryFiles) {
    TempDir dir;
    const std::vector<std::uint8_t> f = {1, 2};
    {
        AviWriter w;
        EXPECT_FALSE(w.Start(dir / "missing-folder" / "x.avi", f.data(), f.size(), true));
        EXPECT_FALSE(w.ErrorText().empty());
    }
    // A target that cannot be replaced: the finished file stays under its temporary name, and
    // the error says where.
    std::filesystem::create_directories(dir / "busy.avi" / "inside");
    AviWriter w;
    ASSERT_TRUE(w.Start(dir / "busy.avi", f.data(), f.size(), true));
    EXPECT_FALSE(w.Finish(dir / "busy.avi"));
    EXPECT_TRUE(std::filesystem::exists(w.DataPath()));
    EXPECT_NE(w.ErrorText().find(w.DataPath().string()), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(w.IndexPath()));
    // Temporary names: the target's base, a marker and the time.
    const std::string name = w.DataPath().filename().string();
    EXPECT_EQ(name.rfind("busy_TMP_STREAM_", 0), 0u) << name;
}

}  // namespace
}  // namespace tarnwell::avi
