#pragma once
// The stream-type tables that turn a stream information chunk's GUID into a codec id.
// Both are searched in order; the first equal GUID wins; an unknown GUID gives 0.

#include <span>

#include "ssf/format/codec_id.h"
#include "ssf/format/guid.h"

namespace tarnwell::ssf {

struct StreamTypeEntry {
    Guid guid;
    CodecId codec;
};

std::span<const StreamTypeEntry> VideoStreamTypes();
std::span<const StreamTypeEntry> AudioStreamTypes();

CodecId VideoCodecFromGuid(const Guid& guid);
CodecId AudioCodecFromGuid(const Guid& guid);

// Video GUIDs that other parts of the system single out.
extern const Guid kGuidH264FieldPair;  // each field a separate coded stream at 480 lines and up
extern const Guid
    kGuidH264NoWaitOnEmpty;               // a frame without picture does not force a key-frame wait
extern const Guid kGuidH264Progressive;   // never deinterlaced
extern const Guid kGuidMpeg4Progressive;  // never deinterlaced
extern const Guid kGuidMpeg4Playback;     // not in the table; playback treats it as MPEG-4

// The G.723 stream whose frames carry a 4-byte header; its users look it up as kGuidG723.
extern const Guid kGuidG723WithHeader;
extern const Guid kGuidG723;

}  // namespace tarnwell::ssf
