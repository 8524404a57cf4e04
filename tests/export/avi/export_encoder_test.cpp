// The export's encoding context around the MPEG-4 library's encoder, against libavcodec and the
// ffmpeg command.

#include "export/avi/export_encoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "media/codecs/mpeg4_library.h"
#include "support/video_test_streams.h"

namespace tarnwell::avi {
namespace {

using test::CodedFrame;

struct Encoded {
    std::vector<CodedFrame> frames;
    std::vector<test::Picture> inputs;
};

Encoded EncodeWithContext(int width, int height, int count, int quality) {
    Encoded out;
    ExportEncoder encoder;
    EXPECT_EQ(encoder.Init(width, height, quality, 5), 1);
    std::vector<std::uint8_t> coded(width * height * 2);
    for (int i = 0; i < count; ++i) {
        out.inputs.push_back(test::SyntheticPicture(width, height, i, 3));
        int length = static_cast<int>(coded.size());
        int key = -1;
        EXPECT_EQ(encoder.Encode(out.inputs.back().bytes.data(), coded.data(), &length, 0, &key),
                  1);
        EXPECT_TRUE(key == 0 || key == 1);
        out.frames.push_back(
            {std::vector<std::uint8_t>(coded.begin(), coded.begin() + length), key == 1});
    }
    encoder.Close();
    return out;
}

// The coded frame is an I-VOP exactly when the key flag says so.
bool IsIntraVop(const std::vector<std::uint8_t>& bytes) {
    for (std::size_t i = 0; i + 4 < bytes.size(); ++i) {
        if (bytes[i] == 0 && bytes[i + 1] == 0 && bytes[i + 2] == 1 && bytes[i + 3] == 0xB6) {
            return (bytes[i + 4] >> 6) == 0;
        }
    }
    ADD_FAILURE() << "no VOP start code";
    return false;
}

TEST(Mpeg4Encoder, PicturesSurviveQuality1AndKeyFlagsMatchTheCodedFrames) {
    constexpr int kFrames = media::kMpeg4KeyFrameInterval + 5;
    const Encoded e = EncodeWithContext(704, 480, kFrames, 1);
    std::vector<int> quantisers;
    const auto decoded = test::ReferenceDecode(e.frames, "mpeg4", &quantisers);
    ASSERT_EQ(decoded.size(), e.inputs.size());
    for (std::size_t i = 0; i < decoded.size(); ++i) {
        EXPECT_GE(test::Psnr(decoded[i], e.inputs[i]), 30.0) << "picture " << i;
        // libavcodec exports MPEG-4 quantisers doubled, on the H.264 scale.
        EXPECT_EQ(quantisers[i], 2 * 13) << "quality 1 codes with quantiser 13";
        EXPECT_EQ(e.frames[i].key, IsIntraVop(e.frames[i].bytes)) << "frame " << i;
        EXPECT_EQ(e.frames[i].key, i % media::kMpeg4KeyFrameInterval == 0) << "frame " << i;
    }
    // The ffmpeg command reads the stream as well, picture for picture.
    EXPECT_EQ(test::FfmpegFrameMd5(e.frames, "m4v").size(), e.frames.size());
}

// The encoder takes what it needs from a picture during the call: one buffer filled anew for
// every picture and scribbled over after each call codes what separate, untouched pictures code.
TEST(Mpeg4Encoder, ReadsThePictureOnlyDuringTheCall) {
    constexpr int kWidth = 704, kHeight = 480, kFrames = 12;
    const Encoded separate = EncodeWithContext(kWidth, kHeight, kFrames, 1);
    ExportEncoder encoder;
    ASSERT_EQ(encoder.Init(kWidth, kHeight, 1, 5), 1);
    std::vector<std::uint8_t> coded(kWidth * kHeight * 2);
    std::vector<std::uint8_t> buffer;
    for (int i = 0; i < kFrames; ++i) {
        buffer = test::SyntheticPicture(kWidth, kHeight, i, 3).bytes;
        int length = static_cast<int>(coded.size());
        int key = -1;
        ASSERT_EQ(encoder.Encode(buffer.data(), coded.data(), &length, 0, &key), 1);
        EXPECT_EQ(std::vector<std::uint8_t>(coded.begin(), coded.begin() + length),
                  separate.frames[static_cast<std::size_t>(i)].bytes)
            << "frame " << i;
        std::fill(buffer.begin(), buffer.end(), static_cast<std::uint8_t>(37 * i));
    }
}

// The export codes the runs between key frames on several encoders at once: an encoder told
// where its pictures stand codes each run exactly as one encoder coding the whole stream does,
// whatever it coded before, so the file is the same however the runs are shared out.
TEST(Mpeg4Encoder, RunsCodedApartMatchTheWholeStream) {
    constexpr int kWidth = 176, kHeight = 144;
    constexpr int kRun = media::kMpeg4KeyFrameInterval;
    const Encoded whole = EncodeWithContext(kWidth, kHeight, 3 * kRun, 1);
    // Runs 0 and 2 on one encoder, run 1 on another.
    ExportEncoder lanes[2];
    for (ExportEncoder& lane : lanes) ASSERT_EQ(lane.Init(kWidth, kHeight, 1, 5), 1);
    std::vector<std::uint8_t> coded(kWidth * kHeight * 2);
    for (const int run : {1, 0, 2}) {
        ExportEncoder& lane = lanes[run % 2 == 0 ? 0 : 1];
        ASSERT_EQ(lane.SetNextPicture(run * kRun), 1);
        for (int i = run * kRun; i < (run + 1) * kRun; ++i) {
            int length = static_cast<int>(coded.size());
            int key = -1;
            ASSERT_EQ(lane.Encode(whole.inputs[static_cast<std::size_t>(i)].bytes.data(),
                                  coded.data(), &length, 0, &key),
                      1);
            const CodedFrame& want = whole.frames[static_cast<std::size_t>(i)];
            EXPECT_EQ(std::vector<std::uint8_t>(coded.begin(), coded.begin() + length), want.bytes)
                << "picture " << i;
            EXPECT_EQ(key == 1, want.key) << "picture " << i;
        }
    }
    EXPECT_EQ(ExportEncoder().SetNextPicture(0), 0) << "not initialised";
}

TEST(Mpeg4Encoder, QualityChoosesTheQuantiser) {
    EXPECT_EQ(ExportEncoder::QuantiserForQuality(1), 13);
    EXPECT_EQ(ExportEncoder::QuantiserForQuality(2), 10);
    EXPECT_EQ(ExportEncoder::QuantiserForQuality(3), 7);
    EXPECT_EQ(ExportEncoder::QuantiserForQuality(0), 7);
    for (const int quality : {2, 3}) {
        const Encoded e = EncodeWithContext(176, 144, 2, quality);
        std::vector<int> quantisers;
        test::ReferenceDecode(e.frames, "mpeg4", &quantisers);
        ASSERT_EQ(quantisers.size(), 2u);
        EXPECT_EQ(quantisers[0], 2 * ExportEncoder::QuantiserForQuality(quality));
    }
}

TEST(Mpeg4Encoder, RefusesWhatDoesNotFitOrIsNotInitialised) {
    ExportEncoder encoder;
    const auto picture = test::SyntheticPicture(176, 144, 0, 1);
    std::vector<std::uint8_t> coded(64);
    int length = static_cast<int>(coded.size());
    int key = 0;
    EXPECT_EQ(encoder.Encode(picture.bytes.data(), coded.data(), &length, 0, &key), 0)
        << "not initialised";
    ASSERT_EQ(encoder.Init(176, 144, 1, 5), 1);
    length = static_cast<int>(coded.size());
    EXPECT_EQ(encoder.Encode(picture.bytes.data(), coded.data(), &length, 0, &key), 0)
        << "64 bytes hold no key frame";
    EXPECT_EQ(length, 0);
    EXPECT_EQ(ExportEncoder().Init(175, 144, 1, 5), 0) << "odd width";
}

}  // namespace
}  // namespace tarnwell::avi
