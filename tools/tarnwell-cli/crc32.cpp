#include "crc32.h"

#include <libdeflate.h>

namespace tarnwell::cli {

std::uint32_t Crc32(const std::uint8_t* data, std::size_t size) {
    // libdeflate's CRC uses carry-less multiplication where the processor has it: a listing
    // checksums every payload of a recording, and a table-driven CRC would take longer than
    // reading the file.
    return libdeflate_crc32(0, data, size);
}

}  // namespace tarnwell::cli
