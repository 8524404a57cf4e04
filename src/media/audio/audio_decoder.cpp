/*
 * Maps codec ids to new decoder objects and stream GUIDs to codec ids. A G.723 stream with frame
 * headers gets the same codec id as a plain one, so the header size has to be asked for by GUID.
 */
#include "media/audio/audio_decoder.h"

#include "media/audio/g711_decoder.h"
#include "media/audio/g723_decoder.h"
#include "media/audio/ima_adpcm_decoders.h"
#include "ssf/format/stream_types.h"

namespace tarnwell::media {

AudioDecoder* CreateAudioDecoder(ssf::CodecId codecId) {
    switch (ssf::CodecFamily(codecId)) {
        case ssf::kAudioAdpcm:
            switch (ssf::CodecVariant(codecId)) {
                case 1:
                    return new ImaAdpcm104Decoder;
                case 2:
                    return new ImaAdpcm168Decoder;
                case 3:
                    return new ImaAdpcmHeaderDecoder;
                // Variant 0 and any unlisted variant get the plain decoder, not null.
                default:
                    return new ImaAdpcmDecoder;
            }
        case ssf::kAudioG711:
            // The law is not chosen here: Open reads it from the codec id it is given.
            return new G711Decoder;
        case ssf::kAudioG723:
            return new G723Decoder;
        default:
            return nullptr;
    }
}

void ReleaseAudioDecoder(AudioDecoder* decoder) {
    if (decoder != nullptr) decoder->Release();
}

ssf::CodecId AudioCodecForStream(const ssf::Guid& guid) {
    return ssf::AudioCodecFromGuid(guid == ssf::kGuidG723WithHeader ? ssf::kGuidG723 : guid);
}

std::size_t AudioFrameHeaderBytes(const ssf::Guid& guid) {
    return guid == ssf::kGuidG723WithHeader ? 4 : 0;
}

}  // namespace tarnwell::media
