// The decoder factory and the pictureless members.

#include "media/video/video_decoder.h"

#include <gtest/gtest.h>

#include <memory>
#include <typeinfo>

#include "media/video/h264_video_decoder.h"
#include "media/video/mpeg4_video_decoder.h"
#include "media/video/pictureless_video_decoders.h"

namespace tarnwell::media {
namespace {

// Releases the decoder when the scope ends, also when a failing ASSERT leaves the test early. Keep
// one holder per decoder, since a copy would release the same pointer again.
struct DecoderPtr {
    VideoDecoder* d;
    ~DecoderPtr() { ReleaseVideoDecoder(d); }
};

enum class Kind { kNone, kJpeg, kMpeg2, kMpeg4, kH264 };

// The upper half of the identifier picks the family and the lower half is mostly free: 0x00010007
// is still JPEG and 0x0005FFFF still H.264. Family 4 is the exception, as 0x00040000 and
// 0x00040002 give the MPEG-4 member but 0x00040001 gives none.
TEST(CreateVideoDecoder, PicksTheMemberForTheCodecId) {
    const struct {
        ssf::CodecId id;
        Kind kind;
    } cases[] = {
        {0x00000000, Kind::kNone},  {0x0000FFFF, Kind::kNone},  {0x00010000, Kind::kJpeg},
        {0x00010007, Kind::kJpeg},  {0x00020000, Kind::kNone},  {0x00030000, Kind::kMpeg2},
        {0x00030002, Kind::kMpeg2}, {0x00040000, Kind::kMpeg4}, {0x00040001, Kind::kNone},
        {0x00040002, Kind::kMpeg4}, {0x00050000, Kind::kH264},  {0x0005FFFF, Kind::kH264},
        {0x00060000, Kind::kNone},  {0xFFFFFFFF, Kind::kNone},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.id);
        DecoderPtr p{CreateVideoDecoder(c.id)};
        switch (c.kind) {
            case Kind::kNone:
                EXPECT_EQ(p.d, nullptr);
                break;
            case Kind::kJpeg:
                // dynamic_cast gives null for a null pointer as well as for another class, so this
                // one check covers both a decoder that was not created and a wrong choice.
                EXPECT_NE(dynamic_cast<JpegVideoDecoder*>(p.d), nullptr);
                break;
            case Kind::kMpeg2:
                EXPECT_NE(dynamic_cast<Mpeg2VideoDecoder*>(p.d), nullptr);
                break;
            case Kind::kMpeg4:
                EXPECT_NE(dynamic_cast<Mpeg4VideoDecoder*>(p.d), nullptr);
                break;
            case Kind::kH264:
                EXPECT_NE(dynamic_cast<H264VideoDecoder*>(p.d), nullptr);
                break;
        }
    }
    ReleaseVideoDecoder(nullptr);  // a null decoder is allowed
}

// JPEG and MPEG-2 streams open, report open, accept every frame and never yield a picture.
TEST(PicturelessMembers, OpenButNeverYieldAPicture) {
    for (const ssf::CodecId id : {ssf::kCodecJpeg, ssf::kCodecMpeg2}) {
        DecoderPtr p{CreateVideoDecoder(id)};
        ASSERT_NE(p.d, nullptr);
        // Already 1 before Open and still 1 after Close, so callers cannot use IsOpen to tell
        // whether these members were opened.
        EXPECT_EQ(p.d->IsOpen(), 1);
        const std::uint8_t frame[4] = {1, 2, 3, 4};
        VideoStreamInfo info;
        EXPECT_EQ(p.d->Open(id, frame, sizeof frame, &info), 1);
        EXPECT_EQ(p.d->Control(0, 0), 1);
        VideoDecodeCall f;
        f.data = frame;
        f.length = sizeof frame;
        // 0 means that the frame was taken without a picture; a picture would be 1.
        EXPECT_EQ(p.d->Decode(&f), 0);
        EXPECT_EQ(f.y, nullptr);
        p.d->Close();
        EXPECT_EQ(p.d->IsOpen(), 1);
    }
}

// Control is called here before Open. Its result depends on the member, and the call does not open
// either decoder, as IsOpen still gives 0.
TEST(Mpeg4MemberControl, Returns1AndH264Returns0) {
    DecoderPtr mpeg4{CreateVideoDecoder(ssf::kCodecMpeg4)};
    DecoderPtr h264{CreateVideoDecoder(ssf::kCodecH264)};
    EXPECT_EQ(mpeg4.d->Control(3, 4), 1);
    EXPECT_EQ(h264.d->Control(3, 4), 0);
    EXPECT_EQ(mpeg4.d->IsOpen(), 0);
    EXPECT_EQ(h264.d->IsOpen(), 0);
}

}  // namespace
}  // namespace tarnwell::media
