// The investigation index of one file: which stretches the frame-size rule decodes, and that a
// build can be cancelled.

#include "investigation/file_index.h"

#include <gtest/gtest.h>

#include <atomic>

#include "investigation/motion_query.h"
#include "investigation/scene_files.h"
#include "ssfgen/scene.h"
#include "support/temp_dir.h"

namespace {

using tarnwell::investigation::BuildFileIndex;
using tarnwell::investigation::FileIndex;
using tarnwell::test::TempDir;

// A still H.264 scene skips the stretches without events and still finds every event; MPEG-4
// coding the noise as it comes has no tiny predicted frames, so nothing is skipped.
TEST(FileIndex, StillStretchesAreSkippedOnlyWherePredictedFramesAreTiny) {
    TempDir dir;
    const auto script = tarnwell::ssfgen::MakeSceneScript(15);
    struct Case {
        tarnwell::ssfgen::VideoCodec codec;
        bool skips;
    };
    for (const Case c : {Case{tarnwell::ssfgen::VideoCodec::kH264, true},
                         Case{tarnwell::ssfgen::VideoCodec::kMpeg4, false}}) {
        SCOPED_TRACE(c.skips ? "h264" : "mpeg4");
        const auto file = tarnwell::test::WriteScene(dir / "scene.ssf", 25, c.codec);
        FileIndex index;
        std::string error;
        ASSERT_TRUE(BuildFileIndex(file.path, std::nullopt, {}, index, error)) << error;
        EXPECT_TRUE(index.motionAnalysed);
        EXPECT_EQ(index.videoFrames, 25u * 15u);
        if (c.skips) {
            // The walker's, the half-second and the edge's stretches: at least 7 of 25.
            EXPECT_GE(index.picturesDecoded, 7u * 15u);
            EXPECT_LE(index.picturesDecoded, 10u * 15u);
        } else {
            EXPECT_EQ(index.picturesDecoded, index.videoFrames);
        }
        for (const auto& e : script.events) {
            if (e.firstPicture >= 25 * 15) continue;
            const tarnwell::investigation::Region r{e.region.x, e.region.y, e.region.w, e.region.h};
            EXPECT_EQ(tarnwell::investigation::RegionMotion(index, r, 0).size(), 1u) << e.name;
        }
        EXPECT_EQ(index.pos.size(), 8u);
    }
}

TEST(FileIndex, ACancelledBuildSaysSo) {
    TempDir dir;
    const auto file = tarnwell::test::WriteScene(dir / "scene.ssf", 3);
    std::atomic<bool> cancel{true};
    tarnwell::investigation::BuildOptions options;
    options.cancel = &cancel;
    FileIndex index;
    std::string error;
    EXPECT_FALSE(BuildFileIndex(file.path, std::nullopt, options, index, error));
    EXPECT_EQ(error, "cancelled");
}

}  // namespace
