// Streams with B-frames through the members of the family: frames held back are not errors,
// pictures leave in display order with the time stamp of the frame that coded them, a drain at
// the end gives the last ones, and Reset drops what is held back.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "media/video/video_decoder.h"
#include "support/video_test_streams.h"

namespace tarnwell::media {
namespace {

using test::CodedFrame;

struct Output {
    std::vector<std::uint32_t> times;
    std::vector<std::string> md5s;
    int errors = 0;
};

void Take(const VideoDecodeCall& f, Output& out) {
    const std::uint8_t* planes[3] = {f.y, f.u, f.v};
    const int pitches[3] = {f.lumaPitch, f.chromaPitch, f.chromaPitch};
    out.md5s.push_back(test::PackedMd5(planes, pitches, f.width, f.height));
    out.times.push_back(f.pictureTime_ms);
}

// Feeds `frames` stamped base + 40 ms x picture number, then drains when asked.
void Feed(VideoDecoder& d, const std::vector<CodedFrame>& frames, std::uint32_t base, bool drain,
          Output& out) {
    for (const CodedFrame& f : frames) {
        VideoDecodeCall call;
        call.data = f.bytes.data();
        call.length = static_cast<int>(f.bytes.size());
        call.time_ms = base + 40 * static_cast<std::uint32_t>(f.index);
        const int r = d.Decode(&call);
        if (r == 1) Take(call, out);
        if (r == 2) ++out.errors;
    }
    for (int i = 0; drain && i < 100; ++i) {
        VideoDecodeCall call;  // empty: asks for a held-back picture
        if (d.Decode(&call) != 1) break;
        Take(call, out);
    }
}

TEST(Reordering, PicturesLeaveInDisplayOrderWithTheirOwnTimes) {
    const struct {
        const char* name;
        const char* encoder;
        ssf::CodecId codec;
        const char* format;
        int bFrames;
    } cases[] = {
        {"H.264, one B-frame", "libx264", ssf::kCodecH264, "h264", 1},
        {"H.264, two B-frames", "libx264", ssf::kCodecH264, "h264", 2},
        {"MPEG-4, two B-frames", "mpeg4", ssf::kCodecMpeg4, "m4v", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::StreamSpec spec;
        spec.encoder = c.encoder;
        spec.width = 176;
        spec.height = 144;
        spec.frames = 14;
        spec.gop = 7;
        spec.bFrames = c.bFrames;
        const auto frames = test::EncodeStream(spec);
        ASSERT_EQ(frames.size(), 14u);
        bool outOfOrder = false;
        for (std::size_t i = 0; i < frames.size(); ++i)
            outOfOrder = outOfOrder || frames[i].index != static_cast<int>(i);
        ASSERT_TRUE(outOfOrder) << "the stream has no B-frames";
        const auto want = test::FfmpegFrameMd5(frames, c.format);

        VideoDecoder* d = CreateVideoDecoder(c.codec);
        ASSERT_NE(d, nullptr);
        VideoStreamInfo info;
        ASSERT_EQ(d->Open(c.codec, frames[0].bytes.data(), static_cast<int>(frames[0].bytes.size()),
                          &info),
                  1);
        Output out;
        Feed(*d, frames, 1000, true, out);
        EXPECT_EQ(out.errors, 0);
        std::vector<std::uint32_t> times;
        for (int i = 0; i < 14; ++i) times.push_back(1000 + 40 * static_cast<std::uint32_t>(i));
        EXPECT_EQ(out.times, times);
        EXPECT_EQ(out.md5s, want);

        // Pictures held back when a seek resets the decoder never come out afterwards.
        Output before;
        Feed(*d, std::vector<CodedFrame>(frames.begin(), frames.begin() + 4), 9000, false, before);
        EXPECT_LT(before.times.size(), 4u) << "something was held back";
        d->Reset();
        Output after;
        Feed(*d, frames, 1000, true, after);
        EXPECT_EQ(after.times, times);
        EXPECT_EQ(after.md5s, want);

        d->Close();
        ReleaseVideoDecoder(d);
    }
}

}  // namespace
}  // namespace tarnwell::media
