#include "password_flags.h"

#include <cstdint>
#include <vector>

#include "ssf/format/container_layout.h"
#include "ssf/search/file_protection.h"
#include "ssf/source/demuxer.h"
#include "ssf/source/frame_source.h"

namespace tarnwell::cli {

bool ReadPasswordFlags(const std::string& path, PasswordFlags& out) {
    ssf::FileFrameSource source;
    if (!source.Open(path)) return false;
    std::int32_t length = 0;
    const std::uint8_t* head = source.GetHeader(length);
    if (head == nullptr || length <= 0) return false;
    // The header as the first delivery reaches the demultiplexer: it skips 32 bytes first.
    std::vector<std::uint8_t> delivery(ssf::kPreambleSize, 0);
    delivery.insert(delivery.end(), head, head + length);
    ssf::Demuxer demux;
    ssf::FrameQueue video;
    ssf::FrameQueue pos;
    demux.Init(&video, &pos, nullptr, nullptr, nullptr, nullptr);
    int queued = 0;
    // Only the flags are wanted; a header the demultiplexer stops in sets those it reached.
    static_cast<void>(demux.Parse(delivery.data(), delivery.size(), nullptr, queued));
    out.required = demux.PasswordRequired() != 0;
    out.isProtected = ssf::IsFileProtected(path);
    return true;
}

}  // namespace tarnwell::cli
