#include "ssf/search/file_protection.h"

#include <cstdint>
#include <vector>

#include "ssf/crypto/stored_password.h"
#include "ssf/format/container_layout.h"
#include "ssf/format/header_chunks.h"
#include "ssf/source/frame_source.h"

namespace tarnwell::ssf {

bool IsFileProtected(const std::filesystem::path& path) {
    FileFrameSource source;
    if (!source.Open(path)) return false;
    std::int32_t length = 0;
    const std::uint8_t* container = source.GetHeader(length);
    if (container == nullptr || length < 8) return false;
    // The source hands on the header from the container head; the parser wants it from offset 0,
    // and the preamble plays no part in the chunks.
    std::vector<std::uint8_t> header(kPreambleSize, 0);
    header.insert(header.end(), container, container + length);
    const SsfHeader parsed = ParseHeader(header.data(), header.size());
    return parsed.password && IsProtected(*parsed.password);
}

}  // namespace tarnwell::ssf
