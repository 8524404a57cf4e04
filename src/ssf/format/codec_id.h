#pragma once
// Codec identifiers: codec family in the high 16 bits, variant in the low 16 bits.

#include <cstdint>

namespace tarnwell::ssf {

using CodecId = std::uint32_t;

constexpr std::uint16_t CodecFamily(CodecId id) {
    return static_cast<std::uint16_t>(id >> 16);
}
constexpr std::uint16_t CodecVariant(CodecId id) {
    return static_cast<std::uint16_t>(id & 0xFFFF);
}
constexpr CodecId MakeCodecId(std::uint16_t family, std::uint16_t variant) {
    return (static_cast<CodecId>(family) << 16) | variant;
}

// Video families.
enum VideoCodecFamily : std::uint16_t {
    kVideoUnknown = 0,
    kVideoJpeg = 1,
    kVideoMjpeg = 2,
    kVideoMpeg2 = 3,
    kVideoMpeg4 = 4,
    kVideoH264 = 5,
};

// Audio families. Family 1 variants 1..3 are the special ADPCM framings; G.711 variant 0 is
// u-law, every other variant A-law.
enum AudioCodecFamily : std::uint16_t {
    kAudioAdpcm = 1,
    kAudioG711 = 3,
    kAudioG723 = 4,
};

constexpr CodecId kCodecH264 = MakeCodecId(kVideoH264, 0);
constexpr CodecId kCodecMpeg4 = MakeCodecId(kVideoMpeg4, 0);
constexpr CodecId kCodecMpeg2 = MakeCodecId(kVideoMpeg2, 0);
constexpr CodecId kCodecMjpeg = MakeCodecId(kVideoMjpeg, 0);
constexpr CodecId kCodecJpeg = MakeCodecId(kVideoJpeg, 0);

constexpr CodecId kCodecAdpcm = MakeCodecId(kAudioAdpcm, 0);
constexpr CodecId kCodecAdpcm104 = MakeCodecId(kAudioAdpcm, 1);
constexpr CodecId kCodecAdpcm168 = MakeCodecId(kAudioAdpcm, 2);
constexpr CodecId kCodecAdpcm16Header = MakeCodecId(kAudioAdpcm, 3);
constexpr CodecId kCodecG711Ulaw = MakeCodecId(kAudioG711, 0);
constexpr CodecId kCodecG711Alaw = MakeCodecId(kAudioG711, 1);
constexpr CodecId kCodecG723 = MakeCodecId(kAudioG723, 0);

// The six-entry name table, indexed by video family.
extern const char* const kVideoCodecNames[6];

// True for ids 0x10000..0x5FFFF, the only values that name a video codec.
constexpr bool IsVideoCodec(CodecId id) {
    return id >= 0x10000 && id <= 0x5FFFF;
}

// "UNKNOWN" for anything outside the table.
const char* VideoCodecName(CodecId id);

}  // namespace tarnwell::ssf
