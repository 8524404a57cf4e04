// The investigation index of one file: which stretches the frame-size rule decodes, and that a
// build can be cancelled.

#include "investigation/file_index.h"

#include <gtest/gtest.h>

#include <atomic>

#include "investigation/motion_query.h"
#include "investigation/scene_files.h"
#include "ssfgen/scene.h"
#include "ssfgen/ssf_writer.h"
#include "ssfgen/video_encoder.h"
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

// A scene busy from start to end: the file's own quiet level is busy too, yet every stretch is
// decoded and the motion runs through the whole recording.
TEST(FileIndex, ABusyFileIsDecodedThroughout) {
    TempDir dir;
    const auto script = tarnwell::ssfgen::MakeSceneScript(15);
    const tarnwell::ssfgen::SceneEvent& walker = script.events.front();
    // Two seconds of the walker, over and over.
    tarnwell::ssfgen::VideoEncoderSpec v;
    v.fps = 15;
    v.gop = 15;
    v.content = tarnwell::ssfgen::PictureContent::kScene;
    tarnwell::ssfgen::VideoEncoder encoder(v);
    std::vector<tarnwell::ssfgen::EncodedFrame> clip;
    for (int i = walker.firstPicture; i < walker.firstPicture + 30; ++i)
        clip.push_back(encoder.Encode(i));
    tarnwell::ssfgen::FileHeaderSpec spec;
    spec.video = tarnwell::ssfgen::VideoInfo{
        tarnwell::ssfgen::VideoGuidFor(tarnwell::ssfgen::VideoCodec::kH264), 0, 0, 352, 288, false};
    spec.duration_ms = 12000;
    tarnwell::ssfgen::SsfWriter w(spec);
    for (int i = 0; i < 12 * 15; ++i) {
        const auto& f = clip[static_cast<std::size_t>(i % 30)];
        w.AddUnit(0, static_cast<std::uint32_t>(i * 1000 / 15), f.keyFrame, f.data);
    }
    const auto path = dir / "busy.ssf";
    tarnwell::ssfgen::WriteFileBytes(path, w.Finish());

    FileIndex index;
    std::string error;
    ASSERT_TRUE(BuildFileIndex(path, std::nullopt, {}, index, error)) << error;
    EXPECT_EQ(index.picturesDecoded, index.videoFrames);
    const tarnwell::investigation::Region r{walker.region.x, walker.region.y, walker.region.w,
                                            walker.region.h};
    const auto found = tarnwell::investigation::RegionMotion(index, r, 0);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_LE(found[0].start_ms, 67u);
    EXPECT_GE(found[0].end_ms, 12000u - 67u);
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
