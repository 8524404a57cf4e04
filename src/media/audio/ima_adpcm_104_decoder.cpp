/*
 * Converts whole ADPCM blocks, each starting with a 4-byte header that holds the first sample and
 * the step index. Decoding loads its state from that header, so a block needs nothing from the one
 * before. Encoding keeps its step index in m_encoder across blocks and calls until Open resets it.
 */
#include <algorithm>

#include "media/audio/ima_adpcm_decoders.h"
#include "media/audio/pcm_bytes.h"

namespace tarnwell::media {

int ImaAdpcm104Decoder::Open(ssf::CodecId /*codecId*/, const AudioDecoderParams& param) {
    m_param = param;
    m_encoder = {};
    return 1;
}

int ImaAdpcm104Decoder::Decode(AudioDecodeCall& frame) {
    // A length that is not a whole number of blocks is refused outright, not rounded down.
    if (frame.input == nullptr || frame.output == nullptr || frame.inputLength == 0 ||
        frame.inputLength % kBlockBytes != 0) {
        return 0;
    }
    const std::uint32_t blocks =
        std::min(frame.inputLength / kBlockBytes, frame.outputLength / (2 * kBlockSamples));
    if (blocks == 0) return 0;
    std::uint8_t* out = frame.output;
    for (std::uint32_t b = 0; b < blocks; ++b) {
        const std::uint8_t* block = frame.input + b * kBlockBytes;
        ima::State s;
        s.predictor = static_cast<std::int16_t>(block[0] | block[1] << 8);
        // The byte is read as signed and clamped, so 0xFF becomes 0 and 100 becomes 88. This keeps
        // the index inside the 89-entry step table.
        s.index = ima::ClampIndex(static_cast<std::int8_t>(block[2]));
        PutPcm(out, s.predictor);
        out += 2;
        for (std::uint32_t i = 4; i < kBlockBytes; ++i) {
            // The low nibble is the earlier sample. Encode must use the same rounding: at step 7,
            // code 7 moves the predictor by 15 * 7 >> 3 = 13, while shift-and-add would give 11.
            PutPcm(out, ima::Expand(s, block[i] & 0x0F, ima::kMultiplyFull));
            PutPcm(out + 2, ima::Expand(s, block[i] >> 4, ima::kMultiplyFull));
            out += 4;
        }
    }
    frame.outputLength = blocks * 2 * kBlockSamples;
    return 1;
}

int ImaAdpcm104Decoder::Encode(AudioDecodeCall& frame) {
    if (frame.input == nullptr || frame.output == nullptr) {
        frame.outputLength = 0;
        return 0;
    }
    const std::uint32_t blocks =
        std::min(frame.inputLength / (2 * kBlockSamples), frame.outputLength / kBlockBytes);
    for (std::uint32_t b = 0; b < blocks; ++b) {
        const std::uint8_t* pcm = frame.input + b * 2 * kBlockSamples;
        std::uint8_t* block = frame.output + b * kBlockBytes;
        // The first sample travels exactly; the step index carries on from the block before.
        m_encoder.predictor = GetPcm(pcm);
        block[0] = pcm[0];
        block[1] = pcm[1];
        // Stored before the loop, because each Quantize call moves the index on.
        block[2] = static_cast<std::uint8_t>(m_encoder.index);
        block[3] = 0;
        for (std::uint32_t i = 0; i < kBlockBytes - 4; ++i) {
            // Low before high matters, since each call starts from the state the previous one
            // left.
            const int low = ima::Quantize(m_encoder, GetPcm(pcm + 2 + 4 * i), ima::kMultiplyFull);
            const int high = ima::Quantize(m_encoder, GetPcm(pcm + 4 + 4 * i), ima::kMultiplyFull);
            block[4 + i] = static_cast<std::uint8_t>(high << 4 | low);
        }
    }
    frame.outputLength = blocks * kBlockBytes;
    return blocks > 0 ? 1 : 0;
}

}  // namespace tarnwell::media
