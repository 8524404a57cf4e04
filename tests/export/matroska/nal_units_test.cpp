// The framing of copied frames for Matroska: NAL units behind their lengths, the parameter sets
// in the configuration record, MPEG-4 stream headers.

#include "export/matroska/nal_units.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace tarnwell::matroska {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Puts the parts end to end in the order given, so that the cases can spell a stream or a record
// piece by piece; an empty part adds nothing.
Bytes Join(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// The four-byte length expected before a unit, highest byte first. Only the low 16 bits of n are
// kept, so n must stay below 65536: Length(6) gives 0, 0, 0, 6.
Bytes Length(std::size_t n) {
    return {0, 0, static_cast<std::uint8_t>(n >> 8), static_cast<std::uint8_t>(n)};
}

TEST(NalUnits, AnnexBFramesBecomeLengthPrefixedUnitsWithTheirBytesUntouched) {
    struct Case {
        const char* what;
        Bytes annexB;
        Bytes framed;  // empty: no NAL unit
    };
    const Case cases[] = {
        {"four- and three-byte start codes, trailing zeros dropped",
         {0, 0, 0, 1, 0x67, 0xAA, 0xBB, 0, 0, 1, 0x68, 0xCC, 0, 0, 0, 1, 0x65, 0xDD, 0xEE, 0, 0},
         Join({Length(3),
               {0x67, 0xAA, 0xBB},
               Length(2),
               {0x68, 0xCC},
               Length(3),
               {0x65, 0xDD, 0xEE}})},
        {"bytes before the first start code belong to no unit",
         {0x12, 0x34, 0, 0, 1, 0x41, 0x9A},
         Join({Length(2), {0x41, 0x9A}})},
        {"an empty unit between two start codes is left out",
         {0, 0, 1, 0, 0, 1, 0x41},
         Join({Length(1), {0x41}})},
        {"emulation prevention stays inside the unit",
         {0, 0, 1, 0x41, 0, 0, 3, 1, 0x77},
         Join({Length(6), {0x41, 0, 0, 3, 1, 0x77}})},
        {"no start code at all", {1, 2, 3, 0, 0}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes out = {9, 9, 9};  // replaced, not appended to
        // The result says whether a unit was found. With no start code the call must return false
        // and still empty the buffer, so the three nines must be gone in that case too.
        EXPECT_EQ(AnnexBToLengthPrefixed(c.annexB.data(), c.annexB.size(), out), !c.framed.empty());
        EXPECT_EQ(out, c.framed);
    }
}

// The record is built from one whole Annex B frame. Its second to fourth bytes repeat the three
// bytes after the sequence set's first one (0x64, 0x00, 0x1F for the High set), and each set
// stands behind its two-byte size: 26 or 11 for the sequence sets, 4 for the picture set.
TEST(NalUnits, ConfigurationRecordCarriesTheParameterSetsAndTheHighProfileFields) {
    // A High profile sequence parameter set (profile 100, level 3.1, 4:2:0, 8 bits).
    const Bytes highSps = {0x67, 0x64, 0x00, 0x1F, 0xAC, 0xD9, 0x40, 0x50, 0x05,
                           0xBB, 0x01, 0x10, 0x00, 0x00, 0x03, 0x00, 0x10, 0x00,
                           0x00, 0x03, 0x03, 0xC0, 0xF1, 0x83, 0x19, 0x60};
    // A Constrained Baseline one (profile 66) has no such fields.
    const Bytes baseSps = {0x67, 0x42, 0xC0, 0x1E, 0xDA, 0x02, 0x80, 0xBF, 0xE5, 0xC0, 0x44};
    const Bytes pps = {0x68, 0xEB, 0xE3, 0xCB};
    const Bytes idr = {0x65, 0x88, 0x84, 0x00};
    const Bytes sc = {0, 0, 0, 1};
    struct Case {
        const char* what;
        Bytes frame;
        Bytes record;
    };
    // Only the High case ends in four further bytes. The sets are copied without their start
    // codes, and the picture data in idr leaves no trace in the record. When either kind of set is
    // missing the expected record is empty, not a partial one.
    const Case cases[] = {
        {"High profile", Join({sc, highSps, sc, pps, sc, idr}),
         Join({{1, 0x64, 0x00, 0x1F, 0xFF, 0xE1, 0, 26},
               highSps,
               {1, 0, 4},
               pps,
               {0xFD, 0xF8, 0xF8, 0x00}})},
        {"Baseline, the set repeated in the frame is listed once",
         Join({sc, baseSps, sc, pps, sc, baseSps, sc, idr}),
         Join({{1, 0x42, 0xC0, 0x1E, 0xFF, 0xE1, 0, 11}, baseSps, {1, 0, 4}, pps})},
        {"no picture parameter set", Join({sc, baseSps, sc, idr}), {}},
        {"a frame without parameter sets", Join({sc, idr}), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(AvcConfigurationRecord(c.frame.data(), c.frame.size()), c.record);
    }
}

// The cut falls at the start code ending in 0xB6. The four start codes before it (0xB0, 0xB5,
// 0x00, 0x20) must not end the headers, so all 20 bytes come back; a frame that opens with the
// picture has no headers and gives an empty result.
TEST(NalUnits, Mpeg4HeadersAreWhatComesBeforeTheFirstPicture) {
    const Bytes headers = {0, 0, 1, 0xB0, 0x01, 0, 0, 1,    0xB5, 0x09,
                           0, 0, 1, 0x00, 0,    0, 1, 0x20, 0x08, 0xC8};
    const Bytes vop = {0, 0, 1, 0xB6, 0x10, 0x20};
    const Bytes key = Join({headers, vop});
    EXPECT_EQ(Mpeg4StreamHeaders(key.data(), key.size()), headers);
    EXPECT_EQ(Mpeg4StreamHeaders(vop.data(), vop.size()), Bytes{});
}

}  // namespace
}  // namespace tarnwell::matroska
