#include "media/audio/audio_decoder.h"

#include "media/audio/ima_adpcm_decoders.h"
#include "media/audio/g711_decoder.h"
#include "media/audio/g723_decoder.h"
#include "ssf/format/stream_types.h"

namespace tarnwell {

Ist_nw_stm_dec_aud_base* CreateAudDecoder(CodecId codecId) {
    switch (CodecFamily(codecId)) {
        case kAudioAdpcm:
            switch (CodecVariant(codecId)) {
                case 1:
                    return new C_st_nw_stm_dec_aud_adpcm_tw;
                case 2:
                    return new C_st_nw_stm_dec_aud_adpcm_hi;
                case 3:
                    return new C_st_nw_stm_dec_aud_adpcm_ivn;
                default:
                    return new C_st_nw_stm_dec_aud_adpcm;
            }
        case kAudioG711:
            return new C_st_nw_stm_dec_aud_g711;
        case kAudioG723:
            return new C_st_nw_stm_dec_aud_g723;
        default:
            return nullptr;
    }
}

void ReleaseAudDecoder(Ist_nw_stm_dec_aud_base* decoder) {
    if (decoder != nullptr) decoder->Release();
}

CodecId AudioCodecForStream(const Guid& guid) {
    return AudioCodecFromGuid(guid == kGuidG723WithHeader ? kGuidG723 : guid);
}

std::size_t AudioFrameHeaderBytes(const Guid& guid) {
    return guid == kGuidG723WithHeader ? 4 : 0;
}

}  // namespace tarnwell
