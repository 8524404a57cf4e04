#pragma once
// Fixed numbers of the backup container.

#include <cstdint>

namespace tarnwell::ssf {

constexpr std::uint32_t kTagFileInfo = 0xFFF10000;
constexpr std::uint32_t kTagVideoInfo = 0xFFF20000;
constexpr std::uint32_t kTagAudioInfo = 0xFFF30000;
constexpr std::uint32_t kTagIndexPointer = 0xFFF40000;
constexpr std::uint32_t kTagFFF5 = 0xFFF50000;
constexpr std::uint32_t kTagDataLength = 0xFFF60000;
constexpr std::uint32_t kTagFrameRecord = 0xFFF70000;  // kind reported for a frame record
constexpr std::uint32_t kTagPassword = 0xFFF80000;
constexpr std::uint32_t kTagFFF9 = 0xFFF90000;
constexpr std::uint32_t kTagIndexBlock = 0xFFFA0000;
constexpr std::uint32_t kTagUnknown = 0xFFF00000;  // kind reported for an unknown tag
constexpr std::uint32_t kTagContainer = 0xFFFF0000;

constexpr std::size_t kPreambleSize = 32;
constexpr std::size_t kContainerHeadOffset = 32;
constexpr std::size_t kFirstChunkOffset = 40;
constexpr std::size_t kDataLengthChunkSize = 8;

// Versions below this use 2-byte record lengths, from it on 4-byte lengths.
constexpr int kFirstWideLengthVersion = 30;
// What a parser assumes until a file information chunk says otherwise.
constexpr int kDefaultVersion = 15;

// Durations at or above one hour are reported as 59:59.
constexpr std::uint32_t kDurationLimit_ms = 3600000;
constexpr std::uint32_t kDurationClamped_ms = 3599000;

constexpr std::uint8_t kRecordKeyFrame = 0x80;
constexpr std::uint8_t kRecordFragment = 0x40;
constexpr std::uint8_t kRecordBit5 = 0x20;
constexpr std::uint8_t kRecordStreamMask = 0x0F;

constexpr std::uint8_t kPosStream = 2;

inline int LengthFieldSize(int version) {
    return version < kFirstWideLengthVersion ? 2 : 4;
}

}  // namespace tarnwell::ssf
