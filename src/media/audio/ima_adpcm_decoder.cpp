/*
 * Codes a continuous ADPCM stream, two samples to a byte, with no header to restart from. Decode
 * and Encode check the call and leave the work to DecodeNibbles and EncodeNibbles, which carry on
 * from m_decoder and m_encoder. Frames must therefore arrive in stream order, and Open resets both
 * states.
 */
#include <algorithm>

#include "media/audio/ima_adpcm_decoders.h"
#include "media/audio/pcm_bytes.h"

namespace tarnwell::media {

int ImaAdpcmDecoder::Open(ssf::CodecId /*codecId*/, const AudioDecoderParams& param) {
    Close();
    m_param = param;
    m_decoder = {};
    m_encoder = {};
    m_open = true;
    return 1;
}

void ImaAdpcmDecoder::Close() {
    m_open = false;
}

// Does no checks of its own: callers must have verified that the decoder is open and the pointers
// are set. It starts from whatever m_decoder holds, which lets ImaAdpcmHeaderDecoder load a
// header's state first.
int ImaAdpcmDecoder::DecodeNibbles(AudioDecodeCall& frame) {
    // Each byte gives 4 output bytes; only as many as the capacity holds are decoded.
    const std::uint32_t n = std::min(frame.inputLength, frame.outputLength / 4);
    std::uint8_t* out = frame.output;
    ima::State s = m_decoder;
    for (std::uint32_t i = 0; i < n; ++i) {
        const int byte = frame.input[i];
        PutPcm(out, ima::Expand(s, byte >> 4, ima::kShiftAddSymmetric));
        PutPcm(out + 2, ima::Expand(s, byte & 0x0F, ima::kShiftAddSymmetric));
        out += 4;
    }
    m_decoder = s;
    frame.outputLength = 4 * n;
    return n > 0 ? 1 : 0;
}

int ImaAdpcmDecoder::Decode(AudioDecodeCall& frame) {
    if (!m_open || frame.input == nullptr || frame.output == nullptr) {
        frame.outputLength = 0;
        return 0;
    }
    return DecodeNibbles(frame);
}

std::uint32_t ImaAdpcmDecoder::EncodeNibbles(const std::uint8_t* pcm, std::uint32_t samples,
                                             std::uint8_t* out, std::uint32_t capacity) {
    // Five samples give 2 bytes; the fifth never reaches the quantizer, so it leaves m_encoder
    // untouched.
    const std::uint32_t bytes = std::min(samples / 2, capacity);
    for (std::uint32_t i = 0; i < bytes; ++i) {
        const int high = ima::Quantize(m_encoder, GetPcm(pcm + 4 * i), ima::kShiftAddSymmetric);
        const int low = ima::Quantize(m_encoder, GetPcm(pcm + 4 * i + 2), ima::kShiftAddSymmetric);
        out[i] = static_cast<std::uint8_t>(high << 4 | low);
    }
    return bytes;
}

int ImaAdpcmDecoder::Encode(AudioDecodeCall& frame) {
    if (!m_open || frame.input == nullptr || frame.output == nullptr) {
        frame.outputLength = 0;
        return 0;
    }
    // The input length is in bytes, hence the halving: 640 bytes are 320 samples and need 160
    // bytes of output.
    frame.outputLength =
        EncodeNibbles(frame.input, frame.inputLength / 2, frame.output, frame.outputLength);
    return frame.outputLength > 0 ? 1 : 0;
}

}  // namespace tarnwell::media
