// The walk over the record heads gives the same sizes from the mapped file as by reads, on a
// whole file and on files cut short.

#include "investigation/activity.h"

#include <gtest/gtest.h>

#include "investigation/recording_access.h"
#include "investigation/scene_files.h"
#include "support/temp_dir.h"

namespace {

using tarnwell::investigation::HeadWalk;
using tarnwell::investigation::ReadRecordSizes;
using tarnwell::investigation::RecordSizes;
using tarnwell::test::TempDir;

TEST(RecordSizes, MappedAndReadWalksAgreeOnWholeAndCutFiles) {
    TempDir dir;
    const auto file = tarnwell::test::WriteScene(dir / "whole.ssf", 10);
    tarnwell::ssf::RecordingReader reader;
    std::string error;
    ASSERT_TRUE(tarnwell::investigation::OpenRecording(file.path, std::nullopt, reader, error));
    // The stream number is read once from the whole recording and reused for the cut copies, which
    // share its beginning.
    const std::uint8_t video = reader.VideoStream();
    const auto size = static_cast<std::int64_t>(std::filesystem::file_size(file.path));
    struct Case {
        const char* name;
        std::int64_t cut;  // bytes taken off the end
        bool damaged;
    };
    // A cut shortens only the end: with a size of 1001 bytes, size / 2 takes off 500 and leaves
    // 501.
    const Case cases[] = {{"whole", 0, false},
                          {"cut inside the last record", 100, true},
                          {"cut in half", size / 2, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::filesystem::path path = dir / "cut.ssf";
        // Each case reuses the same name, so the copy must overwrite the file the case before left
        // cut; without that option copy_file fails on the existing file.
        std::filesystem::copy_file(file.path, path,
                                   std::filesystem::copy_options::overwrite_existing);
        std::filesystem::resize_file(path, static_cast<std::uintmax_t>(size - c.cut));
        RecordSizes mapped, read;
        // Both walks must return true even on a cut file: the damage shows in readError, and the
        // records before the cut are still delivered.
        ASSERT_TRUE(ReadRecordSizes(path, video, mapped, error, HeadWalk::kMapped)) << error;
        ASSERT_TRUE(ReadRecordSizes(path, video, read, error, HeadWalk::kReads)) << error;
        EXPECT_EQ(mapped.readError, c.damaged);
        EXPECT_EQ(read.readError, c.damaged);
        // This has to be an ASSERT, because the loop below indexes both vectors up to the length
        // of one.
        ASSERT_EQ(mapped.video.size(), read.video.size());
        for (std::size_t i = 0; i < read.video.size(); ++i) {
            EXPECT_EQ(mapped.video[i].time_ms, read.video[i].time_ms) << i;
            EXPECT_EQ(mapped.video[i].size, read.video[i].size) << i;
            EXPECT_EQ(mapped.video[i].keyFrame, read.video[i].keyFrame) << i;
        }
        EXPECT_EQ(mapped.perSecond, read.perSecond);
        if (c.cut == 0) {
            EXPECT_EQ(read.video.size(), file.videoFrames);
        } else {
            // A cut must lose at least one frame but not all, so two empty results cannot pass as
            // agreement.
            EXPECT_LT(read.video.size(), file.videoFrames);
            EXPECT_GT(read.video.size(), 0u);
        }
    }
}

}  // namespace
