/*
 * Repacks frames between 3-bit codes and PCM bytes, and leaves the signal arithmetic to G723Codec.
 * Decoding and encoding run on separate codec objects, so neither disturbs the other's predictor.
 * That state carries over from call to call, and Open replaces it with a fresh one.
 */
#include "media/audio/g723_decoder.h"

#include <algorithm>

#include "media/audio/pcm_bytes.h"

namespace tarnwell::media {

int G723Decoder::Open(ssf::CodecId /*codecId*/, const AudioDecoderParams& param) {
    Close();
    m_param = param;
    m_decoding = std::make_unique<G723Codec>();
    m_encoding = std::make_unique<G723Codec>();
    return 1;
}

void G723Decoder::Close() {
    m_decoding.reset();
    m_encoding.reset();
}

int G723Decoder::Decode(AudioDecodeCall& frame) {
    if (!m_decoding || frame.input == nullptr || frame.output == nullptr) {
        frame.outputLength = 0;
        return 0;
    }
    // Ten input bytes hold 26 codes, with 2 bits left over; a capacity of 40 bytes cuts that to
    // 20. Codes cut off this way never reach the predictor, so give 2 bytes of capacity per code
    // to keep it in step with the stream.
    const std::uint32_t codes = std::min(G723CodesIn(frame.inputLength), frame.outputLength / 2);
    const std::uint8_t* in = frame.input;
    std::uint8_t* out = frame.output;
    G723Codec& codec = *m_decoding;

    // Whole groups: 24 bits give 8 codes.
    std::int16_t pcm[8];
    const std::uint32_t groups = codes / 8;
    for (std::uint32_t g = 0; g < groups; ++g) {
        codec.DecodePacked(in[0] | in[1] << 8 | static_cast<std::uint32_t>(in[2]) << 16, 8, pcm);
        for (int k = 0; k < 8; ++k) PutPcm(out + 2 * k, pcm[k]);
        in += 3;
        out += 16;
    }
    // The rest: read only the bytes that hold the remaining codes.
    const std::uint32_t rest = codes - groups * 8;
    if (rest > 0) {
        // At most 7 codes remain, so 21 bits in 3 bytes. For 4 codes, 12 bits round up to 2 bytes,
        // and the third byte of the group is not touched.
        const std::uint32_t bytes = (rest * 3 + 7) / 8;
        std::uint32_t bits = 0;
        for (std::uint32_t i = 0; i < bytes; ++i)
            bits |= static_cast<std::uint32_t>(in[i]) << 8 * i;
        codec.DecodePacked(bits, static_cast<int>(rest), pcm);
        for (std::uint32_t k = 0; k < rest; ++k) PutPcm(out + 2 * k, pcm[k]);
    }
    frame.outputLength = codes * 2;
    return codes > 0 ? 1 : 0;
}

int G723Decoder::Encode(AudioDecodeCall& frame) {
    if (!m_encoding || frame.input == nullptr || frame.output == nullptr) {
        frame.outputLength = 0;
        return 0;
    }
    // Samples whose codes fit in the capacity.
    const std::uint32_t samples = std::min(frame.inputLength / 2, G723CodesIn(frame.outputLength));
    G723Codec& codec = *m_encoding;
    std::uint32_t written = 0;
    std::int16_t pcm[8];
    for (std::uint32_t first = 0; first < samples; first += 8) {
        const std::uint32_t count = std::min<std::uint32_t>(8, samples - first);
        for (std::uint32_t k = 0; k < count; ++k) pcm[k] = GetPcm(frame.input + 2 * (first + k));
        const std::uint32_t bits = codec.EncodePacked(pcm, static_cast<int>(count));
        // A short group is padded with zero bits that Decode cannot tell from codes: 3 samples
        // fill 9 bits of 2 bytes, which read back as 5 codes. Passing multiples of 8 samples
        // avoids this.
        const std::uint32_t bytes = (count * 3 + 7) / 8;
        for (std::uint32_t i = 0; i < bytes; ++i) {
            frame.output[written++] = static_cast<std::uint8_t>(bits >> 8 * i);
        }
    }
    frame.outputLength = written;
    return written > 0 ? 1 : 0;
}

}  // namespace tarnwell::media
