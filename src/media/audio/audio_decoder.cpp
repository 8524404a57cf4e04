#include "media/audio/audio_decoder.h"

#include "media/audio/g711_decoder.h"
#include "media/audio/g723_decoder.h"
#include "media/audio/ima_adpcm_decoders.h"
#include "ssf/format/stream_types.h"

namespace tarnwell {

AudioDecoder* CreateAudioDecoder(CodecId codecId) {
    switch (CodecFamily(codecId)) {
        case kAudioAdpcm:
            switch (CodecVariant(codecId)) {
                case 1:
                    return new ImaAdpcm104Decoder;
                case 2:
                    return new ImaAdpcm168Decoder;
                case 3:
                    return new ImaAdpcmHeaderDecoder;
                default:
                    return new ImaAdpcmDecoder;
            }
        case kAudioG711:
            return new G711Decoder;
        case kAudioG723:
            return new G723Decoder;
        default:
            return nullptr;
    }
}

void ReleaseAudioDecoder(AudioDecoder* decoder) {
    if (decoder != nullptr) decoder->Release();
}

CodecId AudioCodecForStream(const Guid& guid) {
    return AudioCodecFromGuid(guid == kGuidG723WithHeader ? kGuidG723 : guid);
}

std::size_t AudioFrameHeaderBytes(const Guid& guid) {
    return guid == kGuidG723WithHeader ? 4 : 0;
}

}  // namespace tarnwell
