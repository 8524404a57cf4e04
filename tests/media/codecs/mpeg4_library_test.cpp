// The MPEG-4 library (frame decoder, callback decoder, encoder) and its decoder family member,
// against libavcodec and the ffmpeg command.

#include "media/codecs/mpeg4_library.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "media/video/mpeg4_video_decoder.h"
#include "support/video_test_streams.h"

namespace tarnwell::media {
namespace {

using test::CodedFrame;

// With the default `gop` of 5 and the encoder placing key frames at that spacing, frames 0, 5 and
// 10 are key frames; the callback test builds its expected list on that.
std::vector<CodedFrame> Mpeg4Stream(int width, int height, int frames, int gop = 5) {
    test::StreamSpec spec;
    spec.encoder = "mpeg4";
    spec.width = width;
    spec.height = height;
    spec.frames = frames;
    spec.gop = gop;
    return test::EncodeStream(spec);
}

// A VOL start code followed by nonsense: the decoder rejects it.
const std::vector<std::uint8_t> kDamagedFrame = {0,    0,    1,    0x20, 0xFF, 0xFF,
                                                 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

// The library hands out one pitch, that of luma, so both chroma pitches are derived as half of it:
// a luma pitch of 384 gives 192 for U and V.
std::string Md5Of(std::uint8_t* const planes[3], int pitch, int width, int height) {
    const std::uint8_t* p[3] = {planes[0], planes[1], planes[2]};
    const int pitches[3] = {pitch, pitch / 2, pitch / 2};
    return test::PackedMd5(p, pitches, width, height);
}

// Hashes each decoded picture and compares the list, in order, with ffmpeg's hashes of the same
// stream, so a dropped, repeated or swapped picture fails as surely as a wrong pixel.
TEST(Mpeg4Library, FrameDecoderMatchesFfmpeg) {
    struct Size {
        int width, height;
    };
    // 176x120 is the one size here that does not fill whole 16x16 macroblocks: 120 / 16 = 7.5, so
    // its last macroblock row is half outside the picture.
    for (const Size s : {Size{352, 288}, Size{704, 480}, Size{720, 576}, Size{176, 120}}) {
        SCOPED_TRACE(std::to_string(s.width) + "x" + std::to_string(s.height));
        const auto frames = Mpeg4Stream(s.width, s.height, 12);
        const auto want = test::FfmpegFrameMd5(frames, "m4v");
        ASSERT_EQ(want.size(), frames.size());
        Mpeg4PictureInfo info{};
        // The opener gets a bare pointer, so the byte count has to be in `info` before the call.
        info.frameLength = static_cast<std::uint32_t>(frames[0].bytes.size());
        const std::uint16_t h = mpeg4::OpenDecoder(this, frames[0].bytes.data(), &info);
        ASSERT_NE(h, 0);
        EXPECT_EQ(info.width, s.width);
        EXPECT_EQ(info.height, s.height);
        EXPECT_GE(info.pitch, s.width);
        std::vector<std::string> got;
        // Starts at frame 0 again: opening used its bytes only to set up the decoder and handed
        // back no picture.
        for (const CodedFrame& f : frames) {
            // Cleared for each frame, so the non-null check below proves that this call set the
            // pointer.
            std::uint8_t* planes[3] = {nullptr, nullptr, nullptr};
            ASSERT_NE(
                mpeg4::Decode(this, h, f.bytes.data(), static_cast<int>(f.bytes.size()), planes),
                0);
            ASSERT_NE(planes[0], nullptr);
            // Hashed before the next `Decode`, so the test does not depend on the planes outliving
            // the call that returned them.
            got.push_back(Md5Of(planes, info.pitch, info.width, info.height));
        }
        EXPECT_EQ(got, want);
        mpeg4::CloseDecoder(this, h);
        std::uint8_t* planes[3] = {nullptr, nullptr, nullptr};
        EXPECT_EQ(mpeg4::Decode(this, h, frames[0].bytes.data(),
                                static_cast<int>(frames[0].bytes.size()), planes),
                  0)
            << "a closed handle";
    }
}

TEST(Mpeg4Library, InitialiserRefusesWhatIsNotAStream) {
    Mpeg4PictureInfo info{};
    info.frameLength = static_cast<std::uint32_t>(kDamagedFrame.size());
    EXPECT_EQ(mpeg4::OpenDecoder(this, kDamagedFrame.data(), &info), 0);
    // A valid stream, so the missing length is the reason for the next refusal, not the content.
    const auto frames = Mpeg4Stream(176, 144, 1);
    info.frameLength = 0;  // no length: nothing is read
    EXPECT_EQ(mpeg4::OpenDecoder(this, frames[0].bytes.data(), &info), 0);
    EXPECT_EQ(mpeg4::OpenDecoder(this, nullptr, &info), 0);
}

// The callback decoder pulls frames in pieces, calls back once per picture with the fetch's
// time, skips frames after a damaged one until a key frame, and ends when the fetch ends.
TEST(Mpeg4Library, CallbackDecoderRunsTheLoop) {
    const auto frames = Mpeg4Stream(352, 288, 15, 5);
    const auto want = test::FfmpegFrameMd5(frames, "m4v");

    // Source and sink in one: `next` and `offset` are the read position of the fetch callback,
    // `md5s` and `times` collect what the delivery callback sees. Both reach it through their user
    // pointer, so it has to outlive the run.
    struct Feed {
        std::vector<CodedFrame> frames;
        std::size_t next = 0;
        std::size_t offset = 0;
        int pieces = 0;
        std::vector<std::string> md5s;
        std::vector<std::uint32_t> times;
    } feed;
    // Frames 0..6, a damaged frame, then 7..14: frames 7, 8 and 9 are skipped (10 is a key frame).
    feed.frames.assign(frames.begin(), frames.begin() + 7);
    // Not marked as a key frame, so its flags cannot end the skipping that it starts.
    feed.frames.push_back({kDamagedFrame, false});
    feed.frames.insert(feed.frames.end(), frames.begin() + 7, frames.end());

    auto fetch = [](std::uint8_t* buffer, int size, int* flags, void* user,
                    std::uint32_t* time_ms) -> int {
        auto& f = *static_cast<Feed*>(user);
        // Zero bytes means the end of the stream. A frame therefore needs at least two bytes here,
        // or its first half would be empty and stop the loop early.
        if (f.next == f.frames.size()) return 0;
        const CodedFrame& frame = f.frames[f.next];
        // Each frame in two pieces.
        const std::size_t half = frame.bytes.size() / 2;
        // The second piece takes the rest, so odd sizes lose nothing: 101 bytes go out as 50 and
        // 51.
        const std::size_t end = f.offset == 0 ? half : frame.bytes.size();
        const int n = static_cast<int>(end - f.offset);
        EXPECT_LE(n, size);
        std::memcpy(buffer, frame.bytes.data() + f.offset, static_cast<std::size_t>(n));
        *time_ms = static_cast<std::uint32_t>(f.next * 100);
        *flags = 0;
        ++f.pieces;
        // Only the last piece carries the end and key flags. `next` moves on after the time is
        // set, so both pieces of a frame report the same time.
        if (end == frame.bytes.size()) {
            *flags = kMpeg4FetchFrameEnd | (frame.key ? kMpeg4FetchKeyFrame : 0);
            f.offset = 0;
            ++f.next;
        } else {
            f.offset = end;
        }
        return n;
    };
    auto deliver = [](void* user, const Mpeg4CallbackPicture* p) {
        auto& f = *static_cast<Feed*>(user);
        // The cast only drops the const that comes with the const picture; `Md5Of` just reads the
        // planes.
        f.md5s.push_back(
            Md5Of(const_cast<std::uint8_t**>(p->plane), p->pitch, p->width, p->height));
        f.times.push_back(p->time_ms);
    };

    Mpeg4PictureInfo info{};
    info.frameLength = static_cast<std::uint32_t>(frames[0].bytes.size());
    // `feed` is passed twice, once as the user pointer of each callback.
    const std::uint16_t h = mpeg4::OpenCallbackDecoder(this, 1, 0, frames[0].bytes.data(), &info,
                                                       fetch, &feed, deliver, &feed);
    ASSERT_NE(h, 0);
    EXPECT_EQ(info.width, 352);
    EXPECT_EQ(mpeg4::RunCallbackDecoder(this, h), 1);
    mpeg4::CloseCallbackDecoder(this, h);
    EXPECT_EQ(mpeg4::RunCallbackDecoder(this, h), 0) << "a closed handle";

    // Seven pictures before the damage and five from frame 10 on, 12 in all.
    std::vector<std::string> expected(want.begin(), want.begin() + 7);
    expected.insert(expected.end(), want.begin() + 10, want.end());
    EXPECT_EQ(feed.md5s, expected);
    ASSERT_EQ(feed.times.size(), expected.size());
    EXPECT_EQ(feed.times[0], 0u);
    EXPECT_EQ(feed.times[7], 1100u) << "frame 10 sits at position 11 after the damaged one";
    // 15 good frames and the damaged one, two pieces each: skipped frames are still fetched in
    // full.
    EXPECT_EQ(feed.pieces, 2 * 16);
}

TEST(Mpeg4Library, HandlesOfOneKindDoNotServeAnother) {
    const auto frames = Mpeg4Stream(176, 144, 1);
    Mpeg4PictureInfo info{};
    info.frameLength = static_cast<std::uint32_t>(frames[0].bytes.size());
    const std::uint16_t decoder = mpeg4::OpenDecoder(this, frames[0].bytes.data(), &info);
    ASSERT_NE(decoder, 0);
    Mpeg4EncodeCall frame{};
    EXPECT_EQ(mpeg4::Encode(this, decoder, &frame), 0);
    EXPECT_EQ(mpeg4::RunCallbackDecoder(this, decoder), 0);
    mpeg4::CloseEncoder(this, decoder);  // not an encoder: nothing happens
    std::uint8_t* planes[3] = {nullptr, nullptr, nullptr};
    // Decoding still works, which shows that the calls of the wrong kind neither closed nor
    // disturbed the decoder.
    EXPECT_NE(mpeg4::Decode(this, decoder, frames[0].bytes.data(),
                            static_cast<int>(frames[0].bytes.size()), planes),
              0);
    mpeg4::CloseDecoder(this, decoder);
}

// --- the family member ---

TEST(Mpeg4Member, OpensDecodesAndReportsErrors) {
    const auto frames = Mpeg4Stream(352, 240, 6);
    const auto want = test::FfmpegFrameMd5(frames, "m4v");
    Mpeg4VideoDecoder d;
    VideoDecodeCall frame;
    frame.data = frames[0].bytes.data();
    frame.length = static_cast<int>(frames[0].bytes.size());
    // The same result as for damaged data further down; `IsOpen` tells the two cases apart.
    EXPECT_EQ(d.Decode(&frame), 2) << "not open";
    VideoStreamInfo info;
    ASSERT_EQ(d.Open(ssf::kCodecMpeg4, frames[0].bytes.data(),
                     static_cast<int>(frames[0].bytes.size()), &info),
              1);
    EXPECT_EQ(d.IsOpen(), 1);
    EXPECT_EQ(info.width, 352);
    EXPECT_EQ(info.height, 240);
    EXPECT_EQ(info.displayWidth, 352);
    EXPECT_EQ(info.chromaPitch, info.lumaPitch >> 1);
    std::vector<std::string> got;
    for (const CodedFrame& f : frames) {
        // A fresh call per frame: unlike the library's `Decode`, the member returns planes,
        // pitches and size in the call itself.
        VideoDecodeCall out;
        out.data = f.bytes.data();
        out.length = static_cast<int>(f.bytes.size());
        ASSERT_EQ(d.Decode(&out), 1);
        const std::uint8_t* planes[3] = {out.y, out.u, out.v};
        const int pitches[3] = {out.lumaPitch, out.chromaPitch, out.chromaPitch};
        got.push_back(test::PackedMd5(planes, pitches, out.width, out.height));
    }
    EXPECT_EQ(got, want);
    VideoDecodeCall damaged;
    damaged.data = kDamagedFrame.data();
    damaged.length = static_cast<int>(kDamagedFrame.size());
    EXPECT_EQ(d.Decode(&damaged), 2);
    // A failed decode leaves no plane pointer that a caller could take for a picture.
    EXPECT_EQ(damaged.y, nullptr);
    d.Close();
    EXPECT_EQ(d.IsOpen(), 0);

    // A new object, so the closed state after the failed `Open` owes nothing to an earlier
    // `Close`.
    Mpeg4VideoDecoder bad;
    EXPECT_EQ(bad.Open(ssf::kCodecMpeg4, kDamagedFrame.data(),
                       static_cast<int>(kDamagedFrame.size()), &info),
              0);
    EXPECT_EQ(bad.IsOpen(), 0);
}

}  // namespace
}  // namespace tarnwell::media
