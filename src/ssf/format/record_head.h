#pragma once
// The header of one frame record, and its parser.

#include <cstddef>
#include <cstdint>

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

enum class RecordStatus {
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
