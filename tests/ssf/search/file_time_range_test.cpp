// What the main view reads before opening a backup: its time range and whether it is protected.

#include "ssf/search/file_time_range.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "ssf/crypto/stored_password.h"
#include "ssf/format/bytes.h"
#include "ssf/format/container_layout.h"
#include "ssf/search/file_protection.h"
#include "ssfgen/content.h"
#include "support/temp_dir.h"

namespace tarnwell::ssf {
namespace {

namespace fs = std::filesystem;
using ssfgen::ContentSpec;
using ssfgen::FileHeaderSpec;
using test::TempDir;

// Generates tiny backups with a known start, length and password block, then checks what is read
// back from them: the time range from first to last key frame, and whether the file is protected.
// The generator reports the key frames it wrote, and these serve as the expected values.
// Wall-clock conversion is tested first because the range tests compare times as text. Damaged
// copies of a good file cover the failure results.
ssfgen::VideoEncoderSpec TinyVideo(int gop) {
    return {ssfgen::VideoCodec::kMjpeg, 64, 48, 2, gop, 3};
}

// Splits the arguments between header (start, password) and content (video, length, index). By
// default no password is given and the index is embedded. The result carries the path and the key
// frames written.
ssfgen::GeneratedFile Generate(const fs::path& path, ssfgen::StartTime start,
                               std::uint32_t duration_ms, int gop,
                               std::optional<ssfgen::PasswordInfo> password = std::nullopt,
                               ssfgen::IndexForm index = ssfgen::IndexForm::kEmbedded) {
    FileHeaderSpec header;
    header.start = start;
    header.password = password;
    ContentSpec content;
    content.video = TinyVideo(gop);
    content.duration_ms = duration_ms;
    content.index = index;
    return ssfgen::GenerateFile(path, header, content);
}

TEST(WallClock, SecondsAndTextRoundTrip) {
    EXPECT_EQ(WallClockSeconds(1970, 1, 1, 0, 0, 0), 0);
    // Counts the leap day of 2000: 10957 days up to that year plus 31 and 29 make 11017, times
    // 86400 seconds.
    EXPECT_EQ(WallClockSeconds(2000, 3, 1, 0, 0, 0), 951868800);
    const char* const texts[] = {"1970-01-01 00:00:00", "2024-02-29 23:59:59",
                                 "2026-12-16 10:30:05", "1999-12-31 12:00:00"};
    for (const char* text : texts) {
        int y, mo, d, h, mi, s;
        // All six fields must be read, otherwise the uninitialised integers would be used below.
        ASSERT_EQ(std::sscanf(text, "%d-%d-%d %d:%d:%d", &y, &mo, &d, &h, &mi, &s), 6);
        EXPECT_EQ(WallClockText(WallClockSeconds(y, mo, d, h, mi, s)), text);
    }
    // Adding one second to the last second of a leap day must roll over second, minute, hour, day
    // and month together.
    EXPECT_EQ(WallClockText(WallClockSeconds(2024, 2, 29, 23, 59, 59) + 1), "2024-03-01 00:00:00");
}

TEST(FileTimeRange, SpansFirstToLastKeyFrame) {
    TempDir dir;
    // Two frames a second, each motion-JPEG frame a key frame: 0, 500, ... 4500 ms.
    const auto file = Generate(dir / "10305902.ssf", {2026, 12, 16, 10, 59, 58}, 5000, 2);
    // With at least two key frames, first and last are different frames and the range has a
    // length.
    ASSERT_GE(file.keyFrames.size(), 2u);

    FileTimeRange range;
    ASSERT_EQ(ReadFileTimeRange(file.path, range), TimeRangeResult::kRead);
    EXPECT_EQ(range.first_ms, file.keyFrames.front().time_ms);
    EXPECT_EQ(range.last_ms, file.keyFrames.back().time_ms);
    EXPECT_EQ(range.last_ms, 4500u);
    EXPECT_EQ(WallClockText(range.base_s), "2026-12-16 10:59:58");
    EXPECT_EQ(WallClockText(range.start_s), "2026-12-16 10:59:58");
    // Whole seconds (4); they carry into minutes and hours.
    EXPECT_EQ(WallClockText(range.end_s), "2026-12-16 11:00:02");
}

// Frames run from 0 to 2500 ms, so 2 whole seconds are added to 23:59:59, which changes the day,
// month and year.
TEST(FileTimeRange, EndPastMidnightIsTheNextDay) {
    TempDir dir;
    const auto file = Generate(dir / "23595902.ssf", {2026, 12, 31, 23, 59, 59}, 3000, 2);
    FileTimeRange range;
    ASSERT_EQ(ReadFileTimeRange(file.path, range), TimeRangeResult::kRead);
    EXPECT_EQ(WallClockText(range.end_s), "2027-01-01 00:00:01");
}

TEST(FileTimeRange, FailsSilentlyWithoutKeyFramesOrReadableHeader) {
    TempDir dir;
    FileTimeRange range;
    EXPECT_EQ(ReadFileTimeRange(dir / "missing.ssf", range), TimeRangeResult::kNotOpened);

    // A file without video has no key frames to index.
    FileHeaderSpec header;
    ContentSpec audioOnly;
    audioOnly.audio = ssfgen::AudioCodec::kUlaw;
    const auto noVideo = ssfgen::GenerateFile(dir / "10000000.ssf", header, audioOnly);
    EXPECT_EQ(ReadFileTimeRange(noVideo.path, range), TimeRangeResult::kNoKeyFrames);

    // A header cut off inside its chunks: no record is left to index.
    const auto good = Generate(dir / "10000001.ssf", {2026, 1, 1, 10, 0, 0}, 2000, 2);
    // This successful read leaves a non-zero last_ms in range, which the later check for leftovers
    // depends on.
    ASSERT_EQ(ReadFileTimeRange(good.path, range), TimeRangeResult::kRead);
    ASSERT_GT(range.last_ms, 0u);
    const auto bytes = test::ReadAll(good.path);
    // Keeps only the first 60 bytes. The file still opens, so the result differs from that of a
    // missing file.
    const auto cut =
        dir.Write("10000003.ssf", std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 60));
    EXPECT_EQ(ReadFileTimeRange(cut, range), TimeRangeResult::kNoKeyFrames);
    EXPECT_EQ(range.last_ms, 0u);  // nothing left over from an earlier call

    // Key frames, but the file information's tag is not one the header parser knows.
    auto renamed = bytes;
    // Only the tag is overwritten and the rest of the file stays intact, so the key frames are
    // still found and the failure comes from the file information alone.
    StoreU32(renamed.data() + kFirstChunkOffset, 0xFFFC0000);
    EXPECT_EQ(ReadFileTimeRange(dir.Write("10000004.ssf", renamed), range),
              TimeRangeResult::kNoFileInfo);
}

// Each case with a chunk stores the same password block, so only the three numbers before it
// decide. All three must be set; clearing any one of them gives an unprotected file.
TEST(FileProtection, OnlyAnEncipheredPasswordBlockProtects) {
    struct Case {
        const char* name;
        std::optional<ssfgen::PasswordInfo> chunk;
        bool expected;
    };
    const PasswordBlock block = MakePasswordBlock("1234");
    const Case cases[] = {
        {"set and enciphered", ssfgen::PasswordInfo{1, 1, 1, block}, true},
        {"stored as plain text", ssfgen::PasswordInfo{1, 1, 0, block}, false},
        {"no password set", ssfgen::PasswordInfo{1, 0, 1, block}, false},
        {"fields absent", ssfgen::PasswordInfo{0, 1, 1, block}, false},
        {"no password chunk", std::nullopt, false},
    };
    TempDir dir;
    int n = 0;
    for (const Case& c : cases) {
        // The counter gives every case its own file, 10000000.ssf to 10000004.ssf.
        const auto file = Generate(dir / ("1000000" + std::to_string(n++) + ".ssf"),
                                   {2026, 1, 1, 10, 0, 0}, 1000, 2, c.chunk);
        EXPECT_EQ(IsFileProtected(file.path), c.expected) << c.name;
    }
    // A missing file also gives false, so false does not mean that the file can be opened.
    EXPECT_FALSE(IsFileProtected(dir / "missing.ssf"));
}

}  // namespace
}  // namespace tarnwell::ssf
