/*
 * Seeks to the offset, reads nine bytes and parses them as a record's head; a short read clears
 * the result.
 */
#include "ssf/format/record_walk.h"

namespace tarnwell::ssf {

bool ReadRecordHeadAt(PosixFile& file, std::int64_t offset, int version, RecordHead& out) {
    std::uint8_t bytes[kWalkHeadSize];
    file.Seek(offset);
    if (file.Read(bytes, sizeof bytes) != sizeof bytes) {
        out = RecordHead{};
        return false;
    }
    return ParseRecordHead(bytes, sizeof bytes, version, out);
}

}  // namespace tarnwell::ssf
