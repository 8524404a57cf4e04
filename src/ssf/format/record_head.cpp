/*
 * Decodes what precedes the payload of a record, at two depths. ParseRecordHead takes just the
 * length, flags and time, while ParseRecordHeader also walks the optional and variable parts to
 * find where the payload starts. The format version decides the width of the length field and so
 * shifts every offset behind it. Both reset their output first, so fields that were not reached
 * keep their defaults.
 */
#include "ssf/format/record_head.h"

#include "ssf/format/bytes.h"
#include "ssf/format/container_layout.h"

namespace tarnwell::ssf {
namespace {

// The flags byte and the time behind the length field; the caller has checked they are there.
void DecodeFlagsAndTime(const std::uint8_t* at, RecordHead& out) {
    out.flags = at[0];
    out.keyFrame = (out.flags & kRecordKeyFrame) != 0;
    out.fragmented = (out.flags & kRecordFragment) != 0;
    out.stream = out.flags & kRecordStreamMask;
    out.time_ms = LoadU32(at + 1);
}

}  // namespace

std::size_t RecordHeadSize(int version) {
    // The 5 bytes are the flags and a four-byte time; with a two-byte length field the head takes
    // 7.
    return static_cast<std::size_t>(LengthFieldSize(version)) + 5;
}

bool ParseRecordHead(const std::uint8_t* record, std::size_t available, int version,
                     RecordHead& out) {
    out = RecordHead{};
    const std::size_t size = RecordHeadSize(version);
    if (available < size) return false;
    out.length = RecordLengthField(record, available, version);
    DecodeFlagsAndTime(record + LengthFieldSize(version), out);
    out.size = static_cast<std::uint8_t>(size);
    // The part byte lies behind the head and is not counted in its size. When it is not available,
    // partCount stays 0 and the call still succeeds.
    if (out.fragmented && available > size) out.partCount = record[size] >> 4;
    return true;
}

std::uint32_t RecordLengthField(const std::uint8_t* record, std::size_t available, int version) {
    const int field = LengthFieldSize(version);
    if (available < static_cast<std::size_t>(field)) return 0;
    return field == 2 ? LoadU16(record) : LoadU32(record);
}

RecordStatus ParseRecordHeader(const std::uint8_t* record, std::size_t available, int version,
                               std::size_t cellMapBytes, RecordHeader& out) {
    out = RecordHeader{};
    const std::size_t field = static_cast<std::size_t>(LengthFieldSize(version));
    // Everything the header can hold lies inside the announced length and the readable bytes.
    auto fits = [&](std::size_t pos, std::size_t n) {
        return pos + n <= available && pos + n <= out.length;
    };
    if (available < field) return RecordStatus::kTruncated;
    out.length = RecordLengthField(record, available, version);

    std::size_t pos = field;
    if (!fits(pos, 5))
        return available < out.length ? RecordStatus::kTruncated : RecordStatus::kCorrupt;
    RecordHead head;
    DecodeFlagsAndTime(record + pos, head);
    out.flags = head.flags;
    out.keyFrame = head.keyFrame;
    out.fragmented = head.fragmented;
    out.bit5 = (out.flags & kRecordBit5) != 0;
    out.stream = head.stream;
    out.time_ms = head.time_ms;
    pos += 5;

    auto shortfall = [&]() {
        // More bytes can help only while the record is not fully readable. A part that overruns a
        // fully available record contradicts the announced length.
        return available < out.length ? RecordStatus::kTruncated : RecordStatus::kCorrupt;
    };
    if (out.fragmented) {
        if (!fits(pos, 5)) return shortfall();
        // A byte of 0x31 gives partCount 3 and partNumber 1.
        out.partCount = record[pos] >> 4;
        out.partNumber = record[pos] & 0x0F;
        out.total = LoadU32(record + pos + 1);
        pos += 5;
    }
    if (!fits(pos, 1)) return shortfall();
    out.extensionFlag = record[pos++];
    if (out.extensionFlag != 0) {
        if (!fits(pos, 4)) return shortfall();
        out.extension0 = record[pos];
        out.extension1 = record[pos + 1];
        out.extensionCellMapFlag = LoadU16(record + pos + 2);
        pos += 4;
        if (out.extensionCellMapFlag != 0) {
            // The record does not store the map's size; the caller must pass the one that fits the
            // picture, or all later offsets shift.
            if (!fits(pos, cellMapBytes)) return shortfall();
            out.cellMapOffset = static_cast<std::uint32_t>(pos);
            out.cellMapSize = static_cast<std::uint32_t>(cellMapBytes);
            pos += cellMapBytes;
        }
        if (!fits(pos, 1)) return shortfall();
        // The offset points at the count byte, not at the first character.
        out.extensionTextOffset = static_cast<std::uint32_t>(pos);
        const std::size_t n = record[pos];
        if (!fits(pos + 1, n)) return shortfall();
        pos += 1 + n;
    }
    if (!fits(pos, 1)) return shortfall();
    out.trailerTextOffset = static_cast<std::uint32_t>(pos);
    const std::size_t n = record[pos];
    if (!fits(pos + 1, n)) return shortfall();
    pos += 1 + n;

    out.headerSize = static_cast<std::uint16_t>(pos);
    // A plain record with a two-byte length field and an empty trailer text has 2 + 5 + 1 + 1 = 9
    // header bytes, so a length of 100 leaves 91 for the payload.
    out.payloadSize = out.length - out.headerSize;
    // In this case the header fields are already complete; only payload bytes are still missing.
    if (available < out.length) return RecordStatus::kTruncated;
    return RecordStatus::kOk;
}

}  // namespace tarnwell::ssf
