/*
 * Tests how GUIDs are parsed, stored and printed, and how stream-type GUIDs lead to codec ids and
 * names. A lookup goes in two steps, GUID to id and then id to name, and the video table test
 * checks both in one pass. Unlisted GUIDs give id 0.
 */
#include "ssf/format/guid.h"

#include <gtest/gtest.h>

#include "ssf/format/codec_id.h"
#include "ssf/format/stream_types.h"

namespace tarnwell::ssf {
namespace {

TEST(Guid, StoredLittleEndianAndPrintedUpperCase) {
    const auto g = Guid::FromString("{7e098aae-9e8e-4d3f-b969-08b9caf26da1}");
    ASSERT_TRUE(g.has_value());
    // The first three groups are stored with their bytes reversed, the last two as written:
    // 7e098aae becomes AE 8A 09 7E, while b969 stays B9 69.
    const std::array<std::uint8_t, 16> stored = {0xAE, 0x8A, 0x09, 0x7E, 0x8E, 0x9E, 0x3F, 0x4D,
                                                 0xB9, 0x69, 0x08, 0xB9, 0xCA, 0xF2, 0x6D, 0xA1};
    EXPECT_EQ(g->bytes, stored);
    EXPECT_EQ(g->ToString(), "{7E098AAE-9E8E-4D3F-B969-08B9CAF26DA1}");
    // Among the rejected forms are a last group one digit short, spaces in place of hyphens, and a
    // Z where a hex digit belongs.
    for (const char* bad :
         {"", "{7E098AAE-9E8E-4D3F-B969-08B9CAF26DA}", "7E098AAE 9E8E 4D3F B969 08B9CAF26DA1",
          "{7E098AAE-9E8E-4D3F-B969-08B9CAF26DAZ}"}) {
        EXPECT_FALSE(Guid::FromString(bad).has_value()) << bad;
    }
}

TEST(StreamTypes, VideoGuidsMapToFamiliesAndNames) {
    struct Row {
        const char* guid;
        CodecId codec;
        const char* name;
    };
    const Row rows[] = {
        {"{4C49AAB5-0570-4E46-9593-8702AF5C5A77}", kCodecMpeg4, "MPEG4"},
        {"{82492E82-4C09-4B9B-922F-F05549B924D0}", kCodecH264, "H264"},
        {"{FBA74A1F-B802-466C-A3A2-5F7FCC62C60D}", kCodecH264, "H264"},
        {"{18D3BCD3-3778-4323-A019-85DCA7CF6CEC}", kCodecMpeg2, "MPEG2"},
        {"{5326908A-0487-42DD-922A-30AA38B6C09D}", kCodecMjpeg, "MJPEG"},
        {"{BAC56AEA-413C-499D-A9F7-C30BF64D23BA}", kCodecJpeg, "JPEG"},
        // Played as MPEG-4, but not part of this table.
        {"{885E21A8-FE3D-4873-AFB0-FC23B994F437}", 0, "UNKNOWN"},
    };
    for (const Row& r : rows) {
        const CodecId id = VideoCodecFromGuid(GuidLiteral(r.guid));
        EXPECT_EQ(id, r.codec) << r.guid;
        EXPECT_STREQ(VideoCodecName(id), r.name) << r.guid;
    }
    // Adding or removing a video type means changing this count too.
    EXPECT_EQ(VideoStreamTypes().size(), 12u);
}

TEST(StreamTypes, AudioGuidsAndCodecIdRanges) {
    EXPECT_EQ(AudioCodecFromGuid(GuidLiteral("{D1A5B23D-1779-4EF2-A2FC-5261CEBA8F69}")),
              kCodecG711Ulaw);
    EXPECT_EQ(AudioCodecFromGuid(GuidLiteral("{37FC3C31-08C3-4319-A648-5E054E7408A7}")),
              kCodecG711Alaw);
    EXPECT_EQ(AudioCodecFromGuid(GuidLiteral("{522C5A24-7800-4C1A-A6E8-7CFBB982A208}")),
              kCodecAdpcm16Header);
    EXPECT_EQ(AudioCodecFromGuid(kGuidG723WithHeader), kCodecAdpcm);
    EXPECT_EQ(AudioCodecFromGuid(Guid{}), 0u);

    // Video ids run from 0x10000 to 0x5FFFF inclusive; the checks sit on both sides of each limit.
    EXPECT_FALSE(IsVideoCodec(0xFFFF));
    EXPECT_TRUE(IsVideoCodec(0x10000));
    EXPECT_TRUE(IsVideoCodec(0x5FFFF));
    EXPECT_FALSE(IsVideoCodec(0x60000));
    EXPECT_STREQ(VideoCodecName(0x60000), "UNKNOWN");
    EXPECT_STREQ(VideoCodecName(0x50003), "H264");
}

}  // namespace
}  // namespace tarnwell::ssf
