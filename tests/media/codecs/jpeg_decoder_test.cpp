// The motion-JPEG frame decoder against libavcodec's decoding of the same frames.

#include "media/codecs/jpeg_decoder.h"

#include <gtest/gtest.h>
#include <turbojpeg.h>

#include <string>
#include <vector>

#include "support/video_test_streams.h"

namespace tarnwell::media {
namespace {

std::vector<test::CodedFrame> Mjpeg(int width, int height, int frames, const std::string& format) {
    test::StreamSpec spec;
    spec.encoder = "mjpeg";
    spec.width = width;
    spec.height = height;
    spec.frames = frames;
    spec.pixelFormat = format;
    spec.quantiser = 3;
    return test::EncodeStream(spec);
}

test::Picture Decode(JpegFrameDecoder& d, const test::CodedFrame& f) {
    JpegPicture p;
    EXPECT_TRUE(d.Decode(f.bytes.data(), f.bytes.size(), p)) << d.ErrorText();
    EXPECT_EQ(p.pitch[1], p.pitch[0] / 2);
    return test::Pack(p.plane, p.pitch, p.width, p.height);
}

// Two correct decoders may round the inverse DCT differently, so pictures must come within
// 50 dB of libavcodec's, with the same count.
TEST(JpegFrameDecoder, PicturesReach50DbAgainstLibavcodec) {
    struct Size {
        int width, height;
    };
    for (const Size s : {Size{352, 288}, Size{1280, 720}, Size{353, 289}}) {
        SCOPED_TRACE(std::to_string(s.width) + "x" + std::to_string(s.height));
        const auto frames = Mjpeg(s.width, s.height, 5, "yuvj420p");
        const auto reference = test::ReferenceDecode(frames, "mjpeg");
        ASSERT_EQ(reference.size(), frames.size());
        JpegFrameDecoder d;
        for (std::size_t i = 0; i < frames.size(); ++i) {
            const test::Picture got = Decode(d, frames[i]);
            ASSERT_EQ(got.width, s.width);
            ASSERT_EQ(got.height, s.height);
            EXPECT_GE(test::Psnr(got, reference[i]), 50.0) << "frame " << i;
        }
    }
}

// 4:2:2 and 4:4:4 frames come out 4:2:0 with each chroma sample the mean of the samples it
// covers; grey frames get neutral chroma. Luma is untouched either way.
TEST(JpegFrameDecoder, OtherChromaLayoutsBecome420) {
    constexpr int kW = 176, kH = 144;
    JpegFrameDecoder d;
    const struct {
        const char* format;
        int chromaWidth;  // of the frame's own chroma planes
    } layouts[] = {{"yuvj422p", kW / 2}, {"yuvj444p", kW}};
    for (const auto& layout : layouts) {
        SCOPED_TRACE(layout.format);
        const auto frames = Mjpeg(kW, kH, 1, layout.format);
        const test::Picture ref = test::ReferenceDecode(frames, "mjpeg").at(0);  // own layout
        const test::Picture got = Decode(d, frames[0]);
        test::Picture want;
        want.width = kW;
        want.height = kH;
        want.bytes.assign(ref.bytes.begin(), ref.bytes.begin() + kW * kH);
        const int cw = layout.chromaWidth;
        const int sx = cw == kW ? 2 : 1;  // native samples across one 4:2:0 sample
        for (int plane = 0; plane < 2; ++plane) {
            const std::uint8_t* c = ref.bytes.data() + kW * kH + plane * cw * kH;
            for (int y = 0; y < kH / 2; ++y) {
                for (int x = 0; x < kW / 2; ++x) {
                    const int x0 = sx * x, x1 = sx * x + sx - 1;
                    const int sum = c[2 * y * cw + x0] + c[2 * y * cw + x1] +
                                    c[(2 * y + 1) * cw + x0] + c[(2 * y + 1) * cw + x1];
                    want.bytes.push_back(static_cast<std::uint8_t>((sum + 2) >> 2));
                }
            }
        }
        EXPECT_GE(test::Psnr(got, want), 50.0);
    }

    // A grey JPEG image, coded here with libjpeg-turbo (the motion-JPEG encoder codes colour only).
    const test::Picture source = test::SyntheticPicture(kW, kH, 0, 5);
    tjhandle tj = tjInitCompress();
    unsigned char* jpeg = nullptr;
    unsigned long size = 0;
    const unsigned char* planes[1] = {source.bytes.data()};
    ASSERT_EQ(
        tjCompressFromYUVPlanes(tj, planes, kW, nullptr, kH, TJSAMP_GRAY, &jpeg, &size, 95, 0), 0);
    const test::CodedFrame grey{std::vector<std::uint8_t>(jpeg, jpeg + size), true};
    tjFree(jpeg);
    tjDestroy(tj);
    const test::Picture ref = test::ReferenceDecode({grey}, "mjpeg").at(0);  // luma only
    const test::Picture got = Decode(d, grey);
    test::Picture luma = got;
    luma.bytes.resize(kW * kH);
    EXPECT_GE(test::Psnr(luma, ref), 50.0);
    for (std::size_t i = kW * kH; i < got.bytes.size(); ++i) ASSERT_EQ(got.bytes[i], 128);
}

TEST(JpegFrameDecoder, RefusesOversizeAndDamagedFrames) {
    JpegFrameDecoder d;
    JpegPicture p;
    const auto big = Mjpeg(4112, 16, 1, "yuvj420p");
    EXPECT_FALSE(d.Decode(big[0].bytes.data(), big[0].bytes.size(), p));
    const auto ok = Mjpeg(4096, 16, 1, "yuvj420p");
    EXPECT_TRUE(d.Decode(ok[0].bytes.data(), ok[0].bytes.size(), p)) << d.ErrorText();
    EXPECT_EQ(p.width, 4096);

    const std::vector<std::uint8_t> garbage = {0xFF, 0xD8, 0xFF, 0x00, 1, 2, 3, 4, 5};
    EXPECT_FALSE(d.Decode(garbage.data(), garbage.size(), p));
    EXPECT_FALSE(d.ErrorText().empty());
    EXPECT_FALSE(d.Decode(nullptr, 0, p));

    // A frame cut short still gives a complete picture (the missing part is filled in).
    const auto frames = Mjpeg(176, 144, 1, "yuvj420p");
    EXPECT_TRUE(d.Decode(frames[0].bytes.data(), frames[0].bytes.size() * 3 / 4, p))
        << d.ErrorText();
    EXPECT_EQ(p.height, 144);
}

}  // namespace
}  // namespace tarnwell::media
