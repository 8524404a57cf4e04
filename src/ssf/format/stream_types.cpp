/*
 * Maps stream GUIDs to codec ids through two fixed tables, one for video and one for audio. The
 * named GUIDs are defined first because the tables copy some of them. Each table is built on the
 * first call that needs it and then stays unchanged, and both codec lookups go through the same
 * linear search.
 */
#include "ssf/format/stream_types.h"

#include <array>

namespace tarnwell::ssf {

const Guid kGuidH264FieldPair = GuidLiteral("{82492E82-4C09-4B9B-922F-F05549B924D0}");
const Guid kGuidH264NoWaitOnEmpty = GuidLiteral("{480F576B-5C05-4AC0-AC2F-17BFA8028F8B}");
const Guid kGuidH264Progressive = GuidLiteral("{FBA74A1F-B802-466C-A3A2-5F7FCC62C60D}");
const Guid kGuidMpeg4Progressive = GuidLiteral("{A83E0017-00E8-4CE6-BA3D-540E1C6EEF89}");
const Guid kGuidMpeg4Playback = GuidLiteral("{885E21A8-FE3D-4873-AFB0-FC23B994F437}");
const Guid kGuidG723WithHeader = GuidLiteral("{4096D92A-F1B0-4E1D-AFC5-A49A19837336}");
const Guid kGuidG723 = GuidLiteral("{263C4B1B-E7EC-4844-8536-31B8C6693B95}");

namespace {

// The array size must match the number of entries: a larger one would leave default entries at the
// end, which the search would also compare. The named GUIDs must be initialised before the first
// call, because their values are copied here.
const std::array<StreamTypeEntry, 12>& VideoTable() {
    static const std::array<StreamTypeEntry, 12> table = {{
        {GuidLiteral("{4C49AAB5-0570-4E46-9593-8702AF5C5A77}"), kCodecMpeg4},
        {GuidLiteral("{C2D4878E-CCC6-461C-9D08-C5C5CD2A7FB2}"), kCodecMpeg4},
        {kGuidH264FieldPair, kCodecH264},
        {GuidLiteral("{7E098AAE-9E8E-4D3F-B969-08B9CAF26DA1}"), kCodecH264},
        {GuidLiteral("{AF1BC037-A46C-4EC1-9C00-1EE314CF9662}"), kCodecH264},
        {GuidLiteral("{7C4B0A6E-AE9F-4836-AE46-26AD2AB40CA5}"), kCodecH264},
        {kGuidH264NoWaitOnEmpty, kCodecH264},
        {kGuidH264Progressive, kCodecH264},
        {GuidLiteral("{18D3BCD3-3778-4323-A019-85DCA7CF6CEC}"), kCodecMpeg2},
        {kGuidMpeg4Progressive, kCodecMpeg4},
        {GuidLiteral("{5326908A-0487-42DD-922A-30AA38B6C09D}"), kCodecMjpeg},
        {GuidLiteral("{BAC56AEA-413C-499D-A9F7-C30BF64D23BA}"), kCodecJpeg},
    }};
    return table;
}

// Several GUIDs can share a codec, as two do for kCodecG711Alaw, so a codec id does not lead back
// to one GUID.
const std::array<StreamTypeEntry, 10>& AudioTable() {
    static const std::array<StreamTypeEntry, 10> table = {{
        {kGuidG723, kCodecG723},
        {kGuidG723WithHeader, kCodecAdpcm},  // callers swap this GUID for kGuidG723 first
        {GuidLiteral("{D56E1BB9-EC3A-4938-A296-C8A10D76C61C}"), kCodecG723},
        {GuidLiteral("{522C5A24-7800-4C1A-A6E8-7CFBB982A208}"), kCodecAdpcm16Header},
        {GuidLiteral("{FEA68410-B353-4041-814F-3A4E926A7097}"), kCodecAdpcm},
        {GuidLiteral("{404C579C-0C2B-40CA-9F63-EFAD6C0ECD93}"), kCodecAdpcm104},
        {GuidLiteral("{0AA7E7B5-B65C-482B-9B58-9DCFCE322246}"), kCodecAdpcm168},
        {GuidLiteral("{FA483C1C-E3E3-4292-9176-3611652B1F25}"), kCodecG711Alaw},
        {GuidLiteral("{D1A5B23D-1779-4EF2-A2FC-5261CEBA8F69}"), kCodecG711Ulaw},
        {GuidLiteral("{37FC3C31-08C3-4319-A648-5E054E7408A7}"), kCodecG711Alaw},
    }};
    return table;
}

// An entry whose codec id was 0 could not be told from an unknown GUID.
CodecId Lookup(std::span<const StreamTypeEntry> table, const Guid& guid) {
    for (const auto& e : table) {
        if (e.guid == guid) return e.codec;
    }
    return 0;
}

}  // namespace

// The span points into static storage, so callers may keep it.
std::span<const StreamTypeEntry> VideoStreamTypes() {
    return VideoTable();
}
std::span<const StreamTypeEntry> AudioStreamTypes() {
    return AudioTable();
}
// Gives 0 for kGuidMpeg4Playback, so a caller that accepts that stream has to test for it
// separately.
CodecId VideoCodecFromGuid(const Guid& guid) {
    return Lookup(VideoTable(), guid);
}
CodecId AudioCodecFromGuid(const Guid& guid) {
    return Lookup(AudioTable(), guid);
}

}  // namespace tarnwell::ssf
