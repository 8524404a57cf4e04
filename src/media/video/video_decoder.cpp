/*
 * Maps a codec id to a new, still unopened decoder by its family, after refusing ids that are not
 * video. Callers hand the object back through its own Release, so they need not know which class
 * was created.
 */
#include "media/video/video_decoder.h"

#include "media/video/h264_video_decoder.h"
#include "media/video/mpeg4_video_decoder.h"
#include "media/video/pictureless_video_decoders.h"

namespace tarnwell::media {

VideoDecoder* CreateVideoDecoder(ssf::CodecId codec) {
    if (!ssf::IsVideoCodec(codec)) return nullptr;
    switch (ssf::CodecFamily(codec)) {
        case ssf::kVideoJpeg:
            return new JpegVideoDecoder;
        case ssf::kVideoMpeg2:
            return new Mpeg2VideoDecoder;
        case ssf::kVideoMpeg4:
            // Variant 1 is refused here; the other MPEG-4 variants share one decoder class.
            return ssf::CodecVariant(codec) == 1 ? nullptr : new Mpeg4VideoDecoder;
        case ssf::kVideoH264:
            return new H264VideoDecoder;
        default:
            return nullptr;  // MJPEG has no member
    }
}

void ReleaseVideoDecoder(VideoDecoder* decoder) {
    if (decoder != nullptr) decoder->Release();
}

}  // namespace tarnwell::media
