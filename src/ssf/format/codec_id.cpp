/*
 * Looks up a video codec's name by family, where the range check keeps the index within 1 to 5.
 */
#include "ssf/format/codec_id.h"

namespace tarnwell::ssf {

const char* const kVideoCodecNames[6] = {"UNKNOWN", "JPEG", "MJPEG", "MPEG2", "MPEG4", "H264"};

const char* VideoCodecName(CodecId id) {
    if (!IsVideoCodec(id)) return kVideoCodecNames[0];
    return kVideoCodecNames[CodecFamily(id)];
}

}  // namespace tarnwell::ssf
