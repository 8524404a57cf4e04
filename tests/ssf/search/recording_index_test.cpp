// The per-folder recording index: minute maps per channel, at most 16 channels.

#include "ssf/search/recording_index.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ssf/format/bytes.h"
#include "ssfgen/backup_set.h"
#include "support/temp_dir.h"

namespace tarnwell::ssf {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

// Channel c records minutes c*10 .. c*10+c (kind c % 6 + 1).
std::vector<std::vector<std::uint8_t>> MinuteMaps(std::size_t channels) {
    // The maps start as whole days of zeros, so a comparison also catches a minute that should
    // have stayed empty.
    std::vector<std::vector<std::uint8_t>> maps(channels,
                                                std::vector<std::uint8_t>(kMinutesPerDay, 0));
    for (std::size_t c = 0; c < channels; ++c) {
        // The upper end is inclusive, so channel 0 still gets minute 0 with kind 1. Channel 7 gets
        // minutes 70..77 with kind 7 % 6 + 1 = 2. Start and length both depend on the channel, so
        // a map read from the wrong offset does not match.
        for (std::size_t m = c * 10; m <= c * 10 + c; ++m)
            maps[c][m] = static_cast<std::uint8_t>(c % 6 + 1);
    }
    return maps;
}

// Compares the first maps in full, up to the given count; maps may hold more than the table can,
// as in the test with 20 channels.
void ExpectMaps(const RecordingIndex& table, const std::vector<std::vector<std::uint8_t>>& maps,
                std::size_t channels) {
    for (std::size_t c = 0; c < channels; ++c) {
        const std::vector<std::uint8_t> got(table.channels[c].minutes.begin(),
                                            table.channels[c].minutes.end());
        EXPECT_EQ(got, maps[c]) << "channel " << c;
    }
}

TEST(RecordingIndex, FolderNumbersAndPaths) {
    // The number is the run of digits that begins the last folder name: a trailing slash is
    // ignored, letters after the digits end it, no leading digit gives 0, and a value too large
    // for int stops at 2147483647.
    const std::pair<const char*, int> cases[] = {
        {"/b/ArchiveData/20261216", 20261216},
        {"/b/ArchiveData/20261216/", 20261216},
        {"/b/123abc", 123},
        {"/b/Cam1", 0},
        {"/b/99999999999999", 2147483647},
    };
    for (const auto& [folder, number] : cases) EXPECT_EQ(FolderNumber(folder), number) << folder;
    EXPECT_EQ(RecordingIndexPath("/b/20261216", 20261216), fs::path("/b/20261216/20261216.rdx"));
}

TEST(RecordingIndex, ReadsEveryChannelOfAGeneratedIndex) {
    TempDir dir;
    const fs::path folder = dir / "20261216";
    fs::create_directories(folder);
    const auto maps = MinuteMaps(3);
    ssfgen::WriteRecordingIndex(folder, maps);

    RecordingIndex table;
    ASSERT_TRUE(ReadRecordingIndex(folder, FolderNumber(folder), table));
    EXPECT_EQ(table.number, 20261216);
    EXPECT_EQ(table.channelCount, 3);
    EXPECT_EQ(table.channelDataLength, 3 * kRdxChannelSize);
    ExpectMaps(table, maps, 3);
    // Channel numbers in the names count from 1, so index 1 carries CH02. The string ends at the
    // block's first zero byte.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(table.channels[1].block.data())), "CH02");
    // Records beyond the file's channels stay empty.
    for (std::uint8_t minute : table.channels[3].minutes) ASSERT_EQ(minute, 0);
}

TEST(RecordingIndex, MoreThanSixteenChannelsKeepsTheFirstSixteenMaps) {
    TempDir dir;
    const fs::path folder = dir / "20261216";
    fs::create_directories(folder);
    const auto maps = MinuteMaps(20);
    ssfgen::WriteRecordingIndex(folder, maps);

    RecordingIndex table;
    ASSERT_TRUE(ReadRecordingIndex(folder, 20261216, table));
    // The count is cut to the table's 16, though the file describes 20.
    EXPECT_EQ(table.channelCount, 16);
    // The maps start after all 20 channel blocks of the file.
    ExpectMaps(table, maps, 16);
}

TEST(RecordingIndex, ShortFileKeepsWhatIsThere) {
    TempDir dir;
    const fs::path folder = dir / "20261216";
    fs::create_directories(folder);
    const auto maps = MinuteMaps(2);
    ssfgen::WriteRecordingIndex(folder, maps);
    const fs::path path = folder / "20261216.rdx";
    // Cut inside channel 1's minute map, just after its recorded minutes 10..11.
    fs::resize_file(path, kRdxHeaderSize + 2 * kRdxChannelBlockSize + kMinutesPerDay + 12);

    RecordingIndex table;
    ASSERT_TRUE(ReadRecordingIndex(folder, 20261216, table));
    EXPECT_EQ(table.channelCount, 2);
    ExpectMaps(table, maps, 2);  // the lost tail of channel 1 held no recording anyway
    // One byte less leaves channel 1 with minutes 0..10. The table still holds minute 11 from the
    // read before, so the 0 below shows that a read clears what the file no longer supplies.
    fs::resize_file(path, kRdxHeaderSize + 2 * kRdxChannelBlockSize + kMinutesPerDay + 11);
    ASSERT_TRUE(ReadRecordingIndex(folder, 20261216, table));
    EXPECT_EQ(table.channels[1].minutes[10], maps[1][10]);
    EXPECT_EQ(table.channels[1].minutes[11], 0);
}

TEST(RecordingIndex, MissingEmptyOrHeaderlessFilesFailAndEmptyTheTable) {
    TempDir dir;
    const fs::path folder = dir / "20261216";
    fs::create_directories(folder);
    ssfgen::WriteRecordingIndex(folder, MinuteMaps(1));
    RecordingIndex table;
    // A good read fills the table first; otherwise the zeros expected after the failures would
    // prove nothing.
    ASSERT_TRUE(ReadRecordingIndex(folder, 20261216, table));

    EXPECT_FALSE(ReadRecordingIndex(folder, 20261217, table));  // no such file
    EXPECT_EQ(table.channelCount, 0);
    EXPECT_EQ(table.channels[0].minutes[0], 0);

    for (std::uintmax_t size : {0u, 5u}) {
        // Fills the table again for this size; it needs the whole file that the end of the
        // previous round wrote back.
        ASSERT_TRUE(ReadRecordingIndex(folder, 20261216, table));
        fs::resize_file(folder / "20261216.rdx", size);
        EXPECT_FALSE(ReadRecordingIndex(folder, 20261216, table)) << size;
        EXPECT_EQ(table.channelCount, 0);
        ssfgen::WriteRecordingIndex(folder, MinuteMaps(1));
    }
}

}  // namespace
}  // namespace tarnwell::ssf
