#pragma once
// The header of one frame record, and its parsers: the fixed head that every record starts with
// (length, flags, time), for the readers that walk records, and the whole header.
//
// Plain functions over caller-owned bytes; any thread.

#include <cstddef>
#include <cstdint>

#include "ssf/format/container_layout.h"

namespace tarnwell::ssf {

struct RecordHeader {
    std::uint32_t length = 0;  // whole record, length field included
    std::uint8_t flags = 0;
    bool keyFrame = false;
    bool fragmented = false;
    bool bit5 = false;
    std::uint8_t stream = 0;
    std::uint32_t time_ms = 0;
    std::uint8_t partCount = 0;   // fragmented only: upper four bits of the parts byte
    std::uint8_t partNumber = 0;  // fragmented only: lower four bits
    std::uint32_t total = 0;      // fragmented only: sum of all parts' record lengths
    std::uint8_t extensionFlag = 0;
    std::uint8_t extension0 = 0;
    std::uint8_t extension1 = 0;
    std::uint16_t extensionCellMapFlag = 0;
    std::uint32_t cellMapOffset = 0;  // inside the record; with cellMapSize bytes
    std::uint32_t cellMapSize = 0;
    std::uint32_t extensionTextOffset = 0;  // counted text inside the record, when extended
    std::uint32_t trailerTextOffset = 0;    // counted text inside the record
    std::uint16_t headerSize = 0;           // counted in 16 bits, as recorders do
    std::uint32_t payloadSize = 0;
};

// The fixed head: length field, flags byte and time, 7 bytes before version 30 and 9 from it.
struct RecordHead {
    std::uint32_t length = 0;  // whole record, length field included
    std::uint8_t flags = 0;
    bool keyFrame = false;
    bool fragmented = false;
    std::uint8_t stream = 0;
    std::uint32_t time_ms = 0;
    std::uint8_t partCount = 0;  // fragmented and the parts byte readable, else 0
    std::uint8_t size = 0;       // bytes of the fixed head
};

// A zero, or the index block's tag, where a record's length field should be: the records end
// there.
inline bool EndsRecords(std::uint32_t lengthField) {
    return lengthField == 0 || lengthField == kTagIndexBlock;
}

// Bytes of the fixed head for `version`.
std::size_t RecordHeadSize(int version);

// Parses the fixed head at `record`; `available` bytes can be read from there. False, with `out`
// cleared, when fewer bytes than the fixed head are available. The length is not checked against
// anything: each reader decides what a zero, an index mark or a short length means to it.
bool ParseRecordHead(const std::uint8_t* record, std::size_t available, int version,
                     RecordHead& out);

enum class [[nodiscard]] RecordStatus{
    kOk,
    kTruncated,  // the bytes end inside the header or before the announced length
    kCorrupt,    // the length is shorter than the header it carries
};

// Parses the record at `record`; `available` bytes can be read from there. `cellMapBytes` is the
// packed cell map size that the video information defines (0 without video information).
RecordStatus ParseRecordHeader(const std::uint8_t* record, std::size_t available, int version,
                               std::size_t cellMapBytes, RecordHeader& out);

// Just the length field; 0 when fewer bytes than the field are available.
std::uint32_t RecordLengthField(const std::uint8_t* record, std::size_t available, int version);

}  // namespace tarnwell::ssf
