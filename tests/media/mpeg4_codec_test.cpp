// The MPEG-4 library (frame decoder, callback decoder, encoder), its decoder family member and
// the export's encoding context, against libavcodec and the ffmpeg command.

#include "media/mpeg4_codec.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "media/stream_encoder_ex.h"
#include "media/video_decoder_mpeg4.h"
#include "video_test_streams.h"

namespace tarnwell {
namespace {

using test::CodedFrame;

// Decodes encoded MPEG-4 streams through a frame decoder, a callback decoder and a decoder class,
// and compares the pictures, as MD5 sums of their packed planes, with those of the ffmpeg command;
// the encoder is checked by decoding its output elsewhere. The library works with 16-bit handles.
// An initialiser takes the first frame and a VID_PIC_INF whose frameLength is already set, fills
// in the picture size and returns a handle, or 0 as a refusal. The handle then serves decoding
// calls until it is closed.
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

// The library reports a single pitch, that of the luma plane; both chroma planes are read at half
// of it.
std::string Md5Of(std::uint8_t* const planes[3], int pitch, int width, int height) {
    const std::uint8_t* p[3] = {planes[0], planes[1], planes[2]};
    const int pitches[3] = {pitch, pitch / 2, pitch / 2};
    return test::PackedMd5(p, pitches, width, height);
}

TEST(Mpeg4Library, FrameDecoderMatchesFfmpeg) {
    struct Size {
        int width, height;
    };
    // The last size has 120 lines, which is seven and a half macroblock rows, so the coded area is
    // taller than the picture and the surplus must not reach the result.
    for (const Size s : {Size{352, 288}, Size{704, 480}, Size{720, 576}, Size{176, 120}}) {
        SCOPED_TRACE(std::to_string(s.width) + "x" + std::to_string(s.height));
        const auto frames = Mpeg4Stream(s.width, s.height, 12);
        const auto want = test::FfmpegFrameMd5(frames, "m4v");
        // One picture per coded frame is required, so the lists can be compared position by
        // position.
        ASSERT_EQ(want.size(), frames.size());
        VID_PIC_INF info{};
        // An input to the initialiser, unlike the size and pitch fields, which are checked after
        // the call.
        info.frameLength = static_cast<std::uint32_t>(frames[0].bytes.size());
        const std::uint16_t h = _M4VS_IniDec(this, frames[0].bytes.data(), &info);
        ASSERT_NE(h, 0);
        EXPECT_EQ(info.width, s.width);
        EXPECT_EQ(info.height, s.height);
        EXPECT_GE(info.pitch, s.width);
        std::vector<std::string> got;
        // Starts again with frame 0, although the initialiser has seen it: initialising reads the
        // stream's parameters and does not count as decoding the first picture.
        for (const CodedFrame& f : frames) {
            std::uint8_t* planes[3] = {nullptr, nullptr, nullptr};
            ASSERT_NE(_M4VS_Dec(this, h, f.bytes.data(), static_cast<int>(f.bytes.size()), planes),
                      0);
            ASSERT_NE(planes[0], nullptr);
            // Hashed before the next decoding call, so nothing depends on how long the returned
            // planes keep their content. The test frees none of them.
            got.push_back(Md5Of(planes, info.pitch, info.width, info.height));
        }
        EXPECT_EQ(got, want);
        _M4VS_ClzDec(this, h);
        std::uint8_t* planes[3] = {nullptr, nullptr, nullptr};
        EXPECT_EQ(_M4VS_Dec(this, h, frames[0].bytes.data(),
                            static_cast<int>(frames[0].bytes.size()), planes),
                  0)
            << "a closed handle";
    }
}

// Three refusals: bytes that are no valid stream, a valid stream with length 0, and a null
// pointer. The second uses good data so that the length alone is the cause.
TEST(Mpeg4Library, InitialiserRefusesWhatIsNotAStream) {
    VID_PIC_INF info{};
    info.frameLength = static_cast<std::uint32_t>(kDamagedFrame.size());
    EXPECT_EQ(_M4VS_IniDec(this, kDamagedFrame.data(), &info), 0);
    const auto frames = Mpeg4Stream(176, 144, 1);
    info.frameLength = 0;  // no length: nothing is read
    EXPECT_EQ(_M4VS_IniDec(this, frames[0].bytes.data(), &info), 0);
    EXPECT_EQ(_M4VS_IniDec(this, nullptr, &info), 0);
}

// The callback decoder pulls frames in pieces, calls back once per picture with the fetch's
// time, skips frames after a damaged one until a key frame, and ends when the fetch ends.
TEST(Mpeg4Library, CallbackDecoderRunsTheLoop) {
    // With a key frame every 5 frames, frames 0, 5 and 10 are key frames.
    const auto frames = Mpeg4Stream(352, 288, 15, 5);
    const auto want = test::FfmpegFrameMd5(frames, "m4v");

    // Both callbacks get this object as their user pointer. fetch moves next and offset forward,
    // and deliver appends to md5s and times. An offset of 0 means that the first half of frame
    // next is still to be sent.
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
    feed.frames.push_back({kDamagedFrame, false});
    feed.frames.insert(feed.frames.end(), frames.begin() + 7, frames.end());

    auto fetch = [](std::uint8_t* buffer, int size, int* flags, void* user,
                    std::uint32_t* time_ms) -> int {
        auto& f = *static_cast<Feed*>(user);
        // Returning 0 tells the decoder that the input has ended, which lets the run finish.
        if (f.next == f.frames.size()) return 0;
        const CodedFrame& frame = f.frames[f.next];
        // Each frame in two pieces.
        const std::size_t half = frame.bytes.size() / 2;
        // The first call for a frame sends its first half, the second the rest: a frame of 101
        // bytes goes out as 50 and then 51.
        const std::size_t end = f.offset == 0 ? half : frame.bytes.size();
        const int n = static_cast<int>(end - f.offset);
        EXPECT_LE(n, size);
        std::memcpy(buffer, frame.bytes.data() + f.offset, static_cast<std::size_t>(n));
        *time_ms = static_cast<std::uint32_t>(f.next * 100);
        *flags = 0;
        ++f.pieces;
        // Just the piece that completes the frame carries the end flag, joined by the key flag
        // where it applies. The decoder needs the key flag to know where it may resume after
        // damage.
        if (end == frame.bytes.size()) {
            *flags = kM4vsFetchFrameEnd | (frame.key ? kM4vsFetchKeyFrame : 0);
            f.offset = 0;
            ++f.next;
        } else {
            f.offset = end;
        }
        return n;
    };
    // The planes are hashed inside the callback, so the test does not rely on them after it
    // returns.
    auto deliver = [](void* user, const M4vsPicture* p) {
        auto& f = *static_cast<Feed*>(user);
        f.md5s.push_back(
            Md5Of(const_cast<std::uint8_t**>(p->plane), p->pitch, p->width, p->height));
        f.times.push_back(p->time_ms);
    };

    VID_PIC_INF info{};
    info.frameLength = static_cast<std::uint32_t>(frames[0].bytes.size());
    const std::uint16_t h =
        _M4VS_IniDecCB(this, 1, 0, frames[0].bytes.data(), &info, fetch, &feed, deliver, &feed);
    ASSERT_NE(h, 0);
    EXPECT_EQ(info.width, 352);
    // Runs the whole loop before it returns, so feed holds the complete result afterwards.
    EXPECT_EQ(_M4VS_RunDecCB(this, h), 1);
    _M4VS_ClzDecCB(this, h);
    EXPECT_EQ(_M4VS_RunDecCB(this, h), 0) << "a closed handle";

    // Frames 0 to 6 and 10 to 14 remain, 12 pictures in all.
    std::vector<std::string> expected(want.begin(), want.begin() + 7);
    expected.insert(expected.end(), want.begin() + 10, want.end());
    EXPECT_EQ(feed.md5s, expected);
    ASSERT_EQ(feed.times.size(), expected.size());
    EXPECT_EQ(feed.times[0], 0u);
    EXPECT_EQ(feed.times[7], 1100u) << "frame 10 sits at position 11 after the damaged one";
    // All 16 entries are fetched in two pieces, the skipped ones and the damaged one included:
    // skipping drops pictures, not input.
    EXPECT_EQ(feed.pieces, 2 * 16);
}

// Offers a frame decoder's handle to the encoder and to the callback decoder; both must refuse it
// with 0.
TEST(Mpeg4Library, HandlesOfOneKindDoNotServeAnother) {
    const auto frames = Mpeg4Stream(176, 144, 1);
    VID_PIC_INF info{};
    info.frameLength = static_cast<std::uint32_t>(frames[0].bytes.size());
    const std::uint16_t decoder = _M4VS_IniDec(this, frames[0].bytes.data(), &info);
    ASSERT_NE(decoder, 0);
    M4V_VID_ENC_PR2 frame{};
    EXPECT_EQ(_M4VS_En2(this, decoder, &frame), 0);
    EXPECT_EQ(_M4VS_RunDecCB(this, decoder), 0);
    _M4VS_ClzEnc(this, decoder);  // not an encoder: nothing happens
    std::uint8_t* planes[3] = {nullptr, nullptr, nullptr};
    // Decoding still works, which shows that closing the handle as an encoder did not release it.
    EXPECT_NE(_M4VS_Dec(this, decoder, frames[0].bytes.data(),
                        static_cast<int>(frames[0].bytes.size()), planes),
              0);
    _M4VS_ClzDec(this, decoder);
}

// --- encoder ---

struct Encoded {
    std::vector<CodedFrame> frames;
    std::vector<test::Picture> inputs;
};

// Keeps each input picture next to its coded frame, so that the caller can measure the loss after
// decoding.
Encoded EncodeWithContext(int width, int height, int count, int quality) {
    Encoded out;
    Cst_mm_stm_enc_ex encoder;
    EXPECT_EQ(encoder.Init(width, height, quality, 5), 1);
    std::vector<std::uint8_t> coded(width * height * 2);
    for (int i = 0; i < count; ++i) {
        out.inputs.push_back(test::SyntheticPicture(width, height, i, 3));
        // Goes in as the buffer's capacity and comes back as the coded size, so it is set anew for
        // each frame.
        int length = static_cast<int>(coded.size());
        // Starts at a value that is neither answer, so a call that leaves the flag unset fails the
        // check below.
        int key = -1;
        EXPECT_EQ(encoder.Encode(out.inputs.back().bytes.data(), coded.data(), &length, 0, &key),
                  1);
        EXPECT_TRUE(key == 0 || key == 1);
        // Copies the used bytes, since the next frame overwrites the buffer.
        out.frames.push_back(
            {std::vector<std::uint8_t>(coded.begin(), coded.begin() + length), key == 1});
    }
    encoder.Close();
    return out;
}

// The coded frame is an I-VOP exactly when the key flag says so.
bool IsIntraVop(const std::vector<std::uint8_t>& bytes) {
    // Looks for the VOP start code 00 00 01 B6. The top two bits of the byte after it are the
    // coding type, 0 for intra, and the bound of i + 4 makes sure that this byte exists.
    for (std::size_t i = 0; i + 4 < bytes.size(); ++i) {
        if (bytes[i] == 0 && bytes[i + 1] == 0 && bytes[i + 2] == 1 && bytes[i + 3] == 0xB6) {
            return (bytes[i + 4] >> 6) == 0;
        }
    }
    ADD_FAILURE() << "no VOP start code";
    return false;
}

TEST(Mpeg4Encoder, PicturesSurviveQuality1AndKeyFlagsMatchTheCodedFrames) {
    // Long enough to pass the next scheduled key frame and code some frames after it.
    constexpr int kFrames = kM4vsKeyFrameInterval + 5;
    const Encoded e = EncodeWithContext(704, 480, kFrames, 1);
    std::vector<int> quantisers;
    const auto decoded = test::ReferenceDecode(e.frames, "mpeg4", &quantisers);
    ASSERT_EQ(decoded.size(), e.inputs.size());
    for (std::size_t i = 0; i < decoded.size(); ++i) {
        EXPECT_GE(test::Psnr(decoded[i], e.inputs[i]), 30.0) << "picture " << i;
        // libavcodec exports MPEG-4 quantisers doubled, on the H.264 scale.
        EXPECT_EQ(quantisers[i], 2 * 13) << "quality 1 codes with quantiser 13";
        // The flag is held against the coded bytes and, in the next check, against the fixed
        // schedule; a flag that merely follows the schedule would fail here if the encoder chose
        // otherwise.
        EXPECT_EQ(e.frames[i].key, IsIntraVop(e.frames[i].bytes)) << "frame " << i;
        EXPECT_EQ(e.frames[i].key, i % kM4vsKeyFrameInterval == 0) << "frame " << i;
    }
    // The ffmpeg command reads the stream as well, picture for picture.
    EXPECT_EQ(test::FfmpegFrameMd5(e.frames, "m4v").size(), e.frames.size());
}

TEST(Mpeg4Encoder, QualityChoosesTheQuantiser) {
    EXPECT_EQ(Cst_mm_stm_enc_ex::QuantiserForQuality(1), 13);
    EXPECT_EQ(Cst_mm_stm_enc_ex::QuantiserForQuality(2), 10);
    EXPECT_EQ(Cst_mm_stm_enc_ex::QuantiserForQuality(3), 7);
    // Quality 0 gets the same quantiser as quality 3.
    EXPECT_EQ(Cst_mm_stm_enc_ex::QuantiserForQuality(0), 7);
    for (const int quality : {2, 3}) {
        const Encoded e = EncodeWithContext(176, 144, 2, quality);
        std::vector<int> quantisers;
        test::ReferenceDecode(e.frames, "mpeg4", &quantisers);
        ASSERT_EQ(quantisers.size(), 2u);
        // Quality 2 must read back as 20 and quality 3 as 14, because of the doubled scale.
        EXPECT_EQ(quantisers[0], 2 * Cst_mm_stm_enc_ex::QuantiserForQuality(quality));
    }
}

TEST(Mpeg4Encoder, RefusesWhatDoesNotFitOrIsNotInitialised) {
    Cst_mm_stm_enc_ex encoder;
    const auto picture = test::SyntheticPicture(176, 144, 0, 1);
    std::vector<std::uint8_t> coded(64);
    int length = static_cast<int>(coded.size());
    int key = 0;
    EXPECT_EQ(encoder.Encode(picture.bytes.data(), coded.data(), &length, 0, &key), 0)
        << "not initialised";
    // Initialises the object that has just refused to encode, so that refusal must not spoil it.
    ASSERT_EQ(encoder.Init(176, 144, 1, 5), 1);
    // Set again because Encode may change it, and a stale value would no longer state the
    // capacity.
    length = static_cast<int>(coded.size());
    EXPECT_EQ(encoder.Encode(picture.bytes.data(), coded.data(), &length, 0, &key), 0)
        << "64 bytes hold no key frame";
    // A refused frame reports no coded bytes.
    EXPECT_EQ(length, 0);
    EXPECT_EQ(Cst_mm_stm_enc_ex().Init(175, 144, 1, 5), 0) << "odd width";
}

// --- the family member ---

TEST(Mpeg4Member, OpensDecodesAndReportsErrors) {
    const auto frames = Mpeg4Stream(352, 240, 6);
    const auto want = test::FfmpegFrameMd5(frames, "m4v");
    C_st_nw_stm_dec_vid_mpeg4 d;
    St_vid_dec_frame frame;
    frame.data = frames[0].bytes.data();
    frame.length = static_cast<int>(frames[0].bytes.size());
    // The same code, 2, is expected below for a damaged frame, so the result alone does not tell
    // the two cases apart.
    EXPECT_EQ(d.Decode(&frame), 2) << "not open";
    St_vid_dec_info info;
    ASSERT_EQ(d.Open(kCodecMpeg4, frames[0].bytes.data(), static_cast<int>(frames[0].bytes.size()),
                     &info),
              1);
    EXPECT_EQ(d.IsOpen(), 1);
    EXPECT_EQ(info.width, 352);
    EXPECT_EQ(info.height, 240);
    EXPECT_EQ(info.displayWidth, 352);
    EXPECT_EQ(info.chromaPitch, info.lumaPitch >> 1);
    std::vector<std::string> got;
    // Open has already received frame 0, yet the loop decodes it again, as with the library's own
    // decoder. Decode fills the planes, pitches and size into the structure that carries the
    // input.
    for (const CodedFrame& f : frames) {
        St_vid_dec_frame out;
        out.data = f.bytes.data();
        out.length = static_cast<int>(f.bytes.size());
        ASSERT_EQ(d.Decode(&out), 1);
        const std::uint8_t* planes[3] = {out.y, out.u, out.v};
        const int pitches[3] = {out.lumaPitch, out.chromaPitch, out.chromaPitch};
        got.push_back(test::PackedMd5(planes, pitches, out.width, out.height));
    }
    EXPECT_EQ(got, want);
    St_vid_dec_frame damaged;
    damaged.data = kDamagedFrame.data();
    damaged.length = static_cast<int>(kDamagedFrame.size());
    EXPECT_EQ(d.Decode(&damaged), 2);
    // After a failure the luma pointer is null, so a caller cannot take an earlier picture for a
    // new one.
    EXPECT_EQ(damaged.y, nullptr);
    d.Close();
    EXPECT_EQ(d.IsOpen(), 0);

    // A fresh object shows that a failed Open leaves the decoder closed.
    C_st_nw_stm_dec_vid_mpeg4 bad;
    EXPECT_EQ(
        bad.Open(kCodecMpeg4, kDamagedFrame.data(), static_cast<int>(kDamagedFrame.size()), &info),
        0);
    EXPECT_EQ(bad.IsOpen(), 0);
}

}  // namespace
}  // namespace tarnwell
