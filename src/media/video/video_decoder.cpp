#include "media/video/video_decoder.h"

#include "media/video/h264_video_decoder.h"
#include "media/video/mpeg4_video_decoder.h"
#include "media/video/pictureless_video_decoders.h"

namespace tarnwell {

Ist_nw_stm_dec_vid_base* CreateVidDecoder(CodecId codec) {
    if (!IsVideoCodec(codec)) return nullptr;
    switch (CodecFamily(codec)) {
        case kVideoJpeg:
            return new C_st_nw_stm_dec_vid_jpeg;
        case kVideoMpeg2:
            return new C_st_nw_stm_dec_vid_mpeg2;
        case kVideoMpeg4:
            return CodecVariant(codec) == 1 ? nullptr : new C_st_nw_stm_dec_vid_mpeg4;
        case kVideoH264:
            return new C_st_nw_stm_dec_vid_h264;
        default:
            return nullptr;  // MJPEG has no member
    }
}

void ReleaseVidDecoder(Ist_nw_stm_dec_vid_base* decoder) {
    if (decoder != nullptr) decoder->Release();
}

}  // namespace tarnwell
