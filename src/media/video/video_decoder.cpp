#include "media/video/video_decoder.h"

#include "media/video/h264_video_decoder.h"
#include "media/video/mpeg4_video_decoder.h"
#include "media/video/pictureless_video_decoders.h"

namespace tarnwell {

VideoDecoder* CreateVideoDecoder(CodecId codec) {
    if (!IsVideoCodec(codec)) return nullptr;
    switch (CodecFamily(codec)) {
        case kVideoJpeg:
            return new JpegVideoDecoder;
        case kVideoMpeg2:
            return new Mpeg2VideoDecoder;
        case kVideoMpeg4:
            return CodecVariant(codec) == 1 ? nullptr : new Mpeg4VideoDecoder;
        case kVideoH264:
            return new H264VideoDecoder;
        default:
            return nullptr;  // MJPEG has no member
    }
}

void ReleaseVideoDecoder(VideoDecoder* decoder) {
    if (decoder != nullptr) decoder->Release();
}

}  // namespace tarnwell
