#include "export/avi/avi_writer.h"

#include <gtest/gtest.h>

#include <cstring>

#include "export/avi/watermark.h"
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

// One chunk of a file as a player reads it: fourcc, index flags and the bytes it holds.
struct ReadChunk {
    std::string fourcc;
    std::uint32_t flags;
    std::vector<std::uint8_t> data;  // up to the even length
    bool operator==(const ReadChunk&) const = default;
};

// The chunks of a finished file, after checking that its sizes, counts and index agree.
std::vector<ReadChunk> CheckedChunks(const std::filesystem::path& path) {
    const auto b = test::ReadAll(path);
    std::vector<ReadChunk> out;
    EXPECT_GT(b.size(), std::size_t{kAviHeaderBytes}) << path;
    if (b.size() <= kAviHeaderBytes) return out;
    EXPECT_EQ(ssf::LoadU32(b.data() + 4), b.size() - 8) << path;
    const auto chunks = MoviChunks(b);
    const auto index = Index(b);
    EXPECT_EQ(index.size(), chunks.size()) << path;
    std::uint32_t video = 0, audio = 0;
    for (std::size_t i = 0; i < chunks.size() && i < index.size(); ++i) {
        const Chunk& c = chunks[i];
        EXPECT_EQ(index[i].fourcc, c.fourcc);
        EXPECT_EQ(index[i].offset, c.at - 10382);
        const auto from = b.begin() + static_cast<std::ptrdiff_t>(c.at + 8);
        out.push_back({c.fourcc, index[i].flags, {from, from + ((c.length + 1) & ~1u)}});
        (c.fourcc == "00dc" ? video : audio) += 1;
    }
    EXPECT_EQ(ssf::LoadU32(b.data() + 48), video) << path;         // total frames
    EXPECT_EQ(ssf::LoadU32(b.data() + 140), video) << path;        // video length
    EXPECT_EQ(ssf::LoadU32(b.data() + 4360 + 32), audio) << path;  // audio length
    return out;
}

// 120 frames of 301 to 1000 bytes, a key frame every tenth, and an audio block with each, in
// real time; a two-second gap in the middle is filled with empty frames and empty audio blocks.
void WriteScript(AviWriter& w, const std::filesystem::path& target) {
    std::vector<std::uint8_t> frame;
    auto make = [&](int i) {
        frame.assign(static_cast<std::size_t>(301 + (i * 37) % 700), static_cast<std::uint8_t>(i));
        frame[0] = 0x80;  // never trimmed to nothing
    };
    make(0);
    EXPECT_TRUE(w.Start(target, frame.data(), frame.size(), true));
    const std::vector<std::uint8_t> pcm(320, 5);
    for (int i = 1; i < 120; ++i) {
        const auto t = static_cast<std::uint32_t>(1000 + i * 33 + (i >= 60 ? 2000 : 0));
        make(i);
        w.WriteVideo(frame.data(), frame.size(), i % 10 == 0, t, true);
        w.WriteAudio(pcm.data(), pcm.size(), t, 8000, true);
    }
}

// Past its limit the file goes on in <name>_2.avi, ...: every part a complete file, each after
// the first starting with a key frame when a part can hold the frames from one key frame to the
// next, and the parts together holding exactly the chunks of the file written without a limit,
// with the grid and the audio fill going on across them.
TEST(AviWriter, SplitsIntoCompletePartsBeforeTheLimit) {
    TempDir dir;
    std::vector<ReadChunk> whole;
    std::uint64_t wholeBytes = 0;
    {
        AviWriter w;
        w.SetPictureSize(64, 48);
        WriteScript(w, dir / "whole.avi");
        ASSERT_TRUE(w.Finish(dir / "whole.avi"));
        EXPECT_EQ(w.Parts(), std::vector<std::filesystem::path>{dir / "whole.avi"});
        whole = CheckedChunks(dir / "whole.avi");
        wholeBytes = std::filesystem::file_size(dir / "whole.avi");
    }
    ASSERT_GT(whole.size(), 300u);

    struct Case {
        std::uint64_t limit;
        std::size_t parts;  // 0: more than two
        bool keyFirst;      // every part after the first starts with a key frame
    };
    const Case cases[] = {
        {wholeBytes, 1, true},
        {wholeBytes - 1, 2, true},
        {40000, 0, true},
        // Less than the frames from one key frame to the next: parts still complete, split
        // where the limit falls.
        {kAviHeaderBytes + 6000, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.limit);
        TempDir partDir;
        AviWriter w;
        w.SetPictureSize(64, 48);
        w.SetPartLimit(c.limit);
        WriteScript(w, partDir / "split.avi");
        ASSERT_TRUE(w.Finish(partDir / "split.avi")) << w.ErrorText();
        const auto& parts = w.Parts();
        if (c.parts != 0) {
            EXPECT_EQ(parts.size(), c.parts);
        } else {
            EXPECT_GT(parts.size(), 2u);
        }
        EXPECT_EQ(w.PartNumber(), parts.size());
        std::vector<ReadChunk> joined;
        for (std::size_t i = 0; i < parts.size(); ++i) {
            const std::string name =
                i == 0 ? "split.avi"
                       : std::string("split_").append(std::to_string(i + 1)).append(".avi");
            EXPECT_EQ(parts[i], partDir / name);
            const auto chunks = CheckedChunks(parts[i]);
            ASSERT_FALSE(chunks.empty());
            if (chunks.size() > 1) {
                EXPECT_LE(std::filesystem::file_size(parts[i]), c.limit) << name;
            }
            if (i > 0 && c.keyFirst) {
                EXPECT_EQ(chunks[0].fourcc, "00dc") << name;
                EXPECT_EQ(chunks[0].flags, 0x10u) << name;
            }
            // Sound starts with the part's second frame in the first part (the first frame's time
            // is not given), with its first frame in the others.
            if (i == 0 || c.keyFirst) {
                const auto b = test::ReadAll(parts[i]);
                EXPECT_EQ(ssf::LoadU32(b.data() + 4360 + 16), i == 0 ? 2u : 1u) << name;
            }
            joined.insert(joined.end(), chunks.begin(), chunks.end());
        }
        EXPECT_TRUE(joined == whole);
        std::size_t files = 0;
        for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(partDir.Path()))
            ++files;
        EXPECT_EQ(files, parts.size()) << "temporary files left behind";
    }
}

// A part that cannot be completed ends the export; the parts completed before it stay, and its
// data stays where the error says.
TEST(AviWriter, AFailedPartKeepsThePartsBeforeIt) {
    TempDir dir;
    std::filesystem::create_directories(dir / "split_2.avi" / "inside");
    AviWriter w;
    w.SetPictureSize(64, 48);
    w.SetPartLimit(40000);
    WriteScript(w, dir / "split.avi");
    EXPECT_TRUE(w.Failed());
    EXPECT_FALSE(w.Finish(dir / "split.avi"));
    EXPECT_EQ(w.Parts(), std::vector<std::filesystem::path>{dir / "split.avi"});
    EXPECT_FALSE(CheckedChunks(dir / "split.avi").empty());
    std::vector<std::string> left;
    for (const auto& e : std::filesystem::directory_iterator(dir.Path())) {
        const std::string name = e.path().filename().string();
        if (name == "split.avi" || name == "split_2.avi") continue;
        left.push_back(name);
        EXPECT_NE(w.ErrorText().find(name), std::string::npos) << w.ErrorText();
    }
    ASSERT_EQ(left.size(), 1u) << "only the data of the part that failed";
    EXPECT_EQ(left[0].rfind("split_2_TMP_STREAM_", 0), 0u) << left[0];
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
