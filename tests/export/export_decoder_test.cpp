// The export's decoding context: field pairs, deinterlacing, resynchronisation, outputs and
// close semantics, checked against libavcodec's decoding of the same streams.

#include "media/video/export_decoder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "media/codecs/jpeg_decoder.h"
#include "media/colour/colour_converter.h"
#include "ssf/format/stream_types.h"
#include "support/video_test_streams.h"

namespace tarnwell::avi {
namespace {

using test::CodedFrame;
using test::Picture;

const ssf::Guid kOrdinaryH264 = ssf::GuidLiteral("{7E098AAE-9E8E-4D3F-B969-08B9CAF26DA1}");
const ssf::Guid kOrdinaryMpeg4 = ssf::GuidLiteral("{4C49AAB5-0570-4E46-9593-8702AF5C5A77}");
const ssf::Guid kMjpeg = ssf::GuidLiteral("{5326908A-0487-42DD-922A-30AA38B6C09D}");
const ssf::Guid kJpeg = ssf::GuidLiteral("{BAC56AEA-413C-499D-A9F7-C30BF64D23BA}");
const ssf::Guid kUnknown = ssf::GuidLiteral("{00000000-0000-0000-0000-000000000001}");

// A start code and a NAL header with the forbidden bit: the H.264 library rejects it.
const std::vector<std::uint8_t> kDamaged = {0, 0, 0, 1, 0xFF, 0x12, 0x34, 0x56, 0x78};

std::vector<CodedFrame> H264(int width, int height, int frames, std::uint32_t seed = 1,
                             int gop = 5) {
    test::StreamSpec spec;
    spec.width = width;
    spec.height = height;
    spec.frames = frames;
    spec.seed = seed;
    spec.gop = gop;
    return test::EncodeStream(spec);
}

int Size(const CodedFrame& f) {
    return static_cast<int>(f.bytes.size());
}

// Decodes one frame in the context's I420 mode and returns the picture (empty when none);
// the frame is stamped `time_ms` and the picture's own time goes to *pictureTime_ms.
Picture DecodeI420(media::ExportDecoder& ctx, const CodedFrame& f,
                   const CodedFrame* second = nullptr, std::uint32_t time_ms = 0,
                   std::uint32_t* pictureTime_ms = nullptr) {
    std::uint8_t* out = nullptr;
    int size = -1;
    std::uint8_t* y = nullptr;
    int ySize = -1;
    const int r = ctx.Decode(f.bytes.data(), Size(f), second ? second->bytes.data() : nullptr,
                             second ? Size(*second) : 0, &out, &size, &y, &ySize, f.key ? 1 : 0,
                             time_ms, pictureTime_ms);
    Picture p;
    if (r != 1) return p;
    EXPECT_EQ(size, ctx.Width() * ctx.Height() * 3 / 2);
    p.width = ctx.Width();
    p.height = ctx.Height();
    p.bytes.assign(out, out + size);
    return p;
}

// Line k of the result is line 2 * (k / 2) of the source: the top field doubled.
Picture TopFieldDoubled(const Picture& src) {
    Picture p = src;
    const int w = src.width, h = src.height;
    const std::uint8_t* planes[3] = {src.bytes.data(), src.bytes.data() + w * h,
                                     src.bytes.data() + w * h + w * h / 4};
    std::uint8_t* out[3] = {p.bytes.data(), p.bytes.data() + w * h,
                            p.bytes.data() + w * h + w * h / 4};
    for (int plane = 0; plane < 3; ++plane) {
        const int pw = plane == 0 ? w : w / 2, ph = plane == 0 ? h : h / 2;
        for (int line = 0; line < ph; ++line) {
            const int from = line / 2 * 2;
            std::memcpy(out[plane] + line * pw, planes[plane] + from * pw, pw);
        }
    }
    return p;
}

// Two fields of 720 x 240, each its own coded stream, open as one 720 x 480 picture with two
// decoders; the woven picture is then deinterlaced, so it shows the first field doubled.
TEST(StreamDecoderEx, FieldPairOpensWithTwoDecodersAtDoubleHeight) {
    const auto top = H264(720, 240, 4, 1);
    const auto bottom = H264(720, 240, 4, 2);
    const auto topRef = test::ReferenceDecode(top, "h264");

    media::ExportDecoder ctx(media::ExportDecoder::kOutputI420);
    ASSERT_EQ(ctx.Open(top[0].bytes.data(), Size(top[0]), 720, 480, ssf::kGuidH264FieldPair), 1);
    EXPECT_FALSE(ctx.SingleDecoder());
    EXPECT_EQ(ctx.Width(), 720);
    EXPECT_EQ(ctx.Height(), 480);
    for (std::size_t i = 0; i < top.size(); ++i) {
        const Picture got = DecodeI420(ctx, top[i], &bottom[i]);
        ASSERT_FALSE(got.bytes.empty()) << i;
        EXPECT_TRUE(ctx.Deinterlaced());
        // Weave the reference fields, then double the top one: only the top field survives.
        Picture woven;
        woven.width = 720;
        woven.height = 480;
        woven.bytes.assign(720 * 480 * 3 / 2, 0);
        const Picture& t = topRef[i];
        for (int line = 0; line < 480; ++line) {
            std::memcpy(woven.bytes.data() + line * 720, t.bytes.data() + line / 2 * 720, 720);
        }
        for (int plane = 0; plane < 2; ++plane) {
            const std::uint8_t* src = t.bytes.data() + 720 * 240 + plane * 360 * 120;
            std::uint8_t* dst = woven.bytes.data() + 720 * 480 + plane * 360 * 240;
            for (int line = 0; line < 240; ++line)
                std::memcpy(dst + line * 360, src + line / 2 * 360, 360);
        }
        EXPECT_EQ(test::Md5(got.bytes), test::Md5(woven.bytes)) << i;
    }

    // A damaged second field fails the pair and waits for a key frame.
    CodedFrame damaged{kDamaged, false};
    EXPECT_TRUE(DecodeI420(ctx, top[2], &damaged).bytes.empty());
    EXPECT_TRUE(ctx.WaitingForKeyFrame());

    // Below a hinted height of 480 the same stream type is a single stream.
    media::ExportDecoder single(media::ExportDecoder::kOutputI420);
    ASSERT_EQ(single.Open(top[0].bytes.data(), Size(top[0]), 720, 240, ssf::kGuidH264FieldPair), 1);
    EXPECT_TRUE(single.SingleDecoder());
    EXPECT_EQ(single.Height(), 240);
    const Picture got = DecodeI420(single, top[0]);
    EXPECT_FALSE(single.Deinterlaced());
    EXPECT_EQ(test::Md5(got.bytes), test::Md5(topRef[0].bytes));
}

// 704 x 576 pictures are deinterlaced by doubling their even lines, except for the two stream
// types that are never deinterlaced; 704 x 240 pictures never are.
TEST(StreamDecoderEx, DeinterlacesTallPicturesOfOrdinaryStreamTypes) {
    const auto tall = H264(704, 576, 2);
    const auto tallRef = test::ReferenceDecode(tall, "h264");
    const auto mpeg4 = [] {
        test::StreamSpec spec;
        spec.encoder = "mpeg4";
        spec.width = 704;
        spec.height = 576;
        spec.frames = 2;
        return test::EncodeStream(spec);
    }();
    const auto mpeg4Ref = test::ReferenceDecode(mpeg4, "mpeg4");
    const auto low = H264(704, 240, 2);
    const auto lowRef = test::ReferenceDecode(low, "h264");
    const struct {
        const char* name;
        const std::vector<CodedFrame>* frames;
        const std::vector<Picture>* ref;
        ssf::Guid type;
        bool deinterlaced;
    } cases[] = {
        {"ordinary H.264", &tall, &tallRef, kOrdinaryH264, true},
        {"progressive H.264", &tall, &tallRef, ssf::kGuidH264Progressive, false},
        {"ordinary MPEG-4", &mpeg4, &mpeg4Ref, kOrdinaryMpeg4, true},
        {"progressive MPEG-4", &mpeg4, &mpeg4Ref, ssf::kGuidMpeg4Progressive, false},
        {"240 lines", &low, &lowRef, kOrdinaryH264, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto& frames = *c.frames;
        const Picture& ref = c.ref->at(1);
        media::ExportDecoder ctx(media::ExportDecoder::kOutputI420);
        ASSERT_EQ(ctx.Open(frames[0].bytes.data(), Size(frames[0]), ref.width, ref.height, c.type),
                  1);
        DecodeI420(ctx, frames[0]);
        const Picture got = DecodeI420(ctx, frames[1]);
        EXPECT_EQ(ctx.Deinterlaced(), c.deinterlaced);
        const Picture want = c.deinterlaced ? TopFieldDoubled(ref) : ref;
        EXPECT_EQ(test::Md5(got.bytes), test::Md5(want.bytes));
    }
}

// After a failed decode, frames without the key-frame mark return 0 unseen until a key frame.
// The stream type whose frames may yield no picture keeps decoding instead.
TEST(StreamDecoderEx, WaitsForAKeyFrameAfterAFailure) {
    const auto frames = H264(176, 144, 10, 1, 5);  // key frames at 0 and 5
    const auto ref = test::ReferenceDecode(frames, "h264");
    const CodedFrame damaged{kDamaged, false};
    {
        media::ExportDecoder ctx(media::ExportDecoder::kOutputI420);
        ASSERT_EQ(ctx.Open(frames[0].bytes.data(), Size(frames[0]), 176, 144, kOrdinaryH264), 1);
        for (int i = 0; i < 3; ++i) ASSERT_FALSE(DecodeI420(ctx, frames[i]).bytes.empty());
        EXPECT_TRUE(DecodeI420(ctx, damaged).bytes.empty());
        EXPECT_TRUE(ctx.WaitingForKeyFrame());
        for (int i = 3; i < 5; ++i) EXPECT_TRUE(DecodeI420(ctx, frames[i]).bytes.empty()) << i;
        const Picture atKey = DecodeI420(ctx, frames[5]);
        EXPECT_FALSE(ctx.WaitingForKeyFrame());
        EXPECT_EQ(test::Md5(atKey.bytes), test::Md5(ref[5].bytes));
    }
    {
        media::ExportDecoder ctx(media::ExportDecoder::kOutputI420);
        ASSERT_EQ(ctx.Open(frames[0].bytes.data(), Size(frames[0]), 176, 144,
                           ssf::kGuidH264NoWaitOnEmpty),
                  1);
        for (int i = 0; i < 3; ++i) ASSERT_FALSE(DecodeI420(ctx, frames[i]).bytes.empty());
        EXPECT_TRUE(DecodeI420(ctx, damaged).bytes.empty());
        EXPECT_FALSE(ctx.WaitingForKeyFrame());
        const Picture next = DecodeI420(ctx, frames[3]);
        EXPECT_EQ(test::Md5(next.bytes), test::Md5(ref[3].bytes));
    }
}

// With B-frames the decoder holds pictures back: those frames give no picture but are no
// failure (no wait for a key frame), and every picture comes out, the last ones from Drain, in
// display order with the time of the frame that coded it.
TEST(StreamDecoderEx, BFramesGiveEveryPictureInDisplayOrderWithItsTime) {
    test::StreamSpec spec;
    spec.width = 176;
    spec.height = 144;
    spec.frames = 12;
    spec.gop = 6;
    spec.bFrames = 2;
    const auto frames = test::EncodeStream(spec);
    const auto ref = test::ReferenceDecode(frames, "h264");
    ASSERT_EQ(ref.size(), 12u);
    media::ExportDecoder ctx(media::ExportDecoder::kOutputI420);
    ASSERT_EQ(ctx.Open(frames[0].bytes.data(), Size(frames[0]), 176, 144, kOrdinaryH264), 1);
    std::vector<std::string> md5s;
    std::vector<std::uint32_t> times;
    int empty = 0;
    for (const CodedFrame& f : frames) {
        std::uint32_t time_ms = 0;
        const Picture p =
            DecodeI420(ctx, f, nullptr, 100 * static_cast<std::uint32_t>(f.index), &time_ms);
        EXPECT_FALSE(ctx.WaitingForKeyFrame());
        if (p.bytes.empty()) {
            ++empty;
            continue;
        }
        md5s.push_back(test::Md5(p.bytes));
        times.push_back(time_ms);
    }
    EXPECT_GT(empty, 0) << "nothing was held back";
    std::uint8_t* out = nullptr;
    int size = 0;
    std::uint32_t time_ms = 0;
    while (ctx.Drain(&out, &size, nullptr, nullptr, &time_ms) == 1) {
        ASSERT_EQ(size, 176 * 144 * 3 / 2);
        md5s.emplace_back(test::Md5(std::vector<std::uint8_t>(out, out + size)));
        times.push_back(time_ms);
    }
    std::vector<std::string> wantMd5s;
    std::vector<std::uint32_t> wantTimes;
    for (std::size_t i = 0; i < ref.size(); ++i) {
        wantMd5s.push_back(test::Md5(ref[i].bytes));
        wantTimes.push_back(100 * static_cast<std::uint32_t>(i));
    }
    EXPECT_EQ(md5s, wantMd5s);
    EXPECT_EQ(times, wantTimes);
}

// Motion JPEG goes through the JPEG frame decoder the player uses: the same pictures, deinterlaced
// like any other stream type at 480 lines and up; a frame that is not a JPEG image fails and waits
// for the next key frame.
TEST(StreamDecoderEx, MotionJpegDecodesWithThePlayersJpegDecoder) {
    for (const int height : {144, 480}) {
        SCOPED_TRACE(height);
        test::StreamSpec spec;
        spec.encoder = "mjpeg";
        spec.pixelFormat = "yuvj420p";
        spec.width = 176;
        spec.height = height;
        spec.frames = 3;
        const auto frames = test::EncodeStream(spec);
        media::ExportDecoder ctx(media::ExportDecoder::kOutputI420);
        ASSERT_EQ(ctx.Open(frames[0].bytes.data(), Size(frames[0]), 176, height, kMjpeg), 1);
        EXPECT_EQ(ctx.Width(), 176);
        EXPECT_EQ(ctx.Height(), height);
        media::JpegFrameDecoder player;
        for (const CodedFrame& f : frames) {
            std::uint32_t time_ms = 0;
            const Picture got = DecodeI420(ctx, f, nullptr, 40, &time_ms);
            ASSERT_FALSE(got.bytes.empty());
            EXPECT_EQ(time_ms, 40u);
            media::JpegPicture p;
            ASSERT_TRUE(player.Decode(f.bytes.data(), f.bytes.size(), p));
            Picture want = test::Pack(p.plane, p.pitch, p.width, p.height);
            if (height >= 480) want = TopFieldDoubled(want);
            EXPECT_EQ(ctx.Deinterlaced(), height >= 480);
            EXPECT_EQ(test::Md5(got.bytes), test::Md5(want.bytes));
        }
        EXPECT_TRUE(DecodeI420(ctx, CodedFrame{kDamaged, false}).bytes.empty());
        EXPECT_TRUE(ctx.WaitingForKeyFrame());
        EXPECT_FALSE(DecodeI420(ctx, frames[1]).bytes.empty());
    }
}

// RGB24 mode: the converter's picture of the decoded planes, width x height x 3 bytes, and the
// luma plane beside it; without an out-picture only the size is set, to 0.
TEST(StreamDecoderEx, Rgb24OutputAndAbsentPicture) {
    const auto frames = H264(352, 288, 1);
    const Picture ref = test::ReferenceDecode(frames, "h264").at(0);
    media::ExportDecoder ctx;
    ASSERT_EQ(ctx.Open(frames[0].bytes.data(), Size(frames[0]), 352, 288, kOrdinaryH264), 1);
    std::uint8_t* out = nullptr;
    std::uint8_t* y = nullptr;
    int size = 0, ySize = 0;
    ASSERT_EQ(
        ctx.Decode(frames[0].bytes.data(), Size(frames[0]), nullptr, 0, &out, &size, &y, &ySize, 1),
        1);
    ASSERT_EQ(size, 352 * 288 * 3);
    ASSERT_EQ(ySize, 352 * 288);
    EXPECT_EQ(0, std::memcmp(y, ref.bytes.data(), 352 * 288));

    media::ColourConverter cvt;
    ASSERT_EQ(cvt.Allocate(352, 288, 0), 1);
    const std::uint8_t* planes[3] = {ref.bytes.data(), ref.bytes.data() + 352 * 288,
                                     ref.bytes.data() + 352 * 288 + 176 * 144};
    const std::uint8_t* want = cvt.I420ToRgb24(352, 288, planes, 352, 176);
    EXPECT_EQ(0, std::memcmp(out, want, static_cast<std::size_t>(size)));

    size = 99;
    EXPECT_EQ(ctx.Decode(frames[0].bytes.data(), Size(frames[0]), nullptr, 0, nullptr, &size,
                         nullptr, nullptr, 1),
              1);
    EXPECT_EQ(size, 0);
}

// After close, Decode still feeds the decoder and returns 1, leaving the outputs untouched.
TEST(StreamDecoderEx, ClosedContextReportsSuccessWithoutOutput) {
    const auto frames = H264(176, 144, 3);
    media::ExportDecoder ctx;
    ASSERT_EQ(ctx.Open(frames[0].bytes.data(), Size(frames[0]), 176, 144, kOrdinaryH264), 1);
    ctx.Close();
    ctx.Close();  // a second close does nothing
    std::uint8_t sentinel = 0;
    std::uint8_t* out = &sentinel;
    std::uint8_t* y = &sentinel;
    int size = 77, ySize = 88;
    for (const CodedFrame& f : frames) {
        EXPECT_EQ(ctx.Decode(f.bytes.data(), Size(f), nullptr, 0, &out, &size, &y, &ySize, f.key),
                  1);
    }
    EXPECT_EQ(out, &sentinel);
    EXPECT_EQ(y, &sentinel);
    EXPECT_EQ(size, 77);
    EXPECT_EQ(ySize, 88);
    // A damaged frame still reaches the decoder: it fails even though the context is closed.
    EXPECT_EQ(ctx.Decode(kDamaged.data(), static_cast<int>(kDamaged.size()), nullptr, 0, &out,
                         &size, &y, &ySize, 0),
              0);
}

TEST(StreamDecoderEx, OpenFailsWithoutAUsableDecoder) {
    const auto frames = H264(176, 144, 1);
    // An unknown stream type has no decoder; a motion JPEG stream whose first frame is no JPEG
    // image gives no picture size.
    for (const ssf::Guid& type : {kMjpeg, kUnknown}) {
        media::ExportDecoder ctx;
        EXPECT_EQ(ctx.Open(frames[0].bytes.data(), Size(frames[0]), 176, 144, type), 0);
        std::uint8_t* out = nullptr;
        int size = 0;
        EXPECT_EQ(ctx.Decode(frames[0].bytes.data(), Size(frames[0]), nullptr, 0, &out, &size,
                             nullptr, nullptr, 1),
                  0);
    }
    media::ExportDecoder h264;
    EXPECT_EQ(
        h264.Open(kDamaged.data(), static_cast<int>(kDamaged.size()), 176, 144, kOrdinaryH264), 0);
    // A JPEG stream opens on the pictureless member and never yields a picture.
    media::ExportDecoder jpeg;
    EXPECT_EQ(jpeg.Open(frames[0].bytes.data(), Size(frames[0]), 176, 144, kJpeg), 1);
    std::uint8_t* out = nullptr;
    int size = 0;
    EXPECT_EQ(jpeg.Decode(frames[0].bytes.data(), Size(frames[0]), nullptr, 0, &out, &size, nullptr,
                          nullptr, 1),
              0);
    EXPECT_EQ(out, nullptr);
}

// A picture whose size differs from the one the stream opened with is not handed out: the work
// planes were sized for the first.
TEST(StreamDecoderEx, SkipsPicturesOfAnotherSize) {
    const auto small = H264(176, 144, 1);
    const auto large = H264(352, 288, 1);
    media::ExportDecoder ctx(media::ExportDecoder::kOutputI420);
    ASSERT_EQ(ctx.Open(small[0].bytes.data(), Size(small[0]), 176, 144, kOrdinaryH264), 1);
    EXPECT_FALSE(DecodeI420(ctx, small[0]).bytes.empty());
    EXPECT_TRUE(DecodeI420(ctx, large[0]).bytes.empty());
    EXPECT_FALSE(DecodeI420(ctx, small[0]).bytes.empty());
}

}  // namespace
}  // namespace tarnwell::avi
