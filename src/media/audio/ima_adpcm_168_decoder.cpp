/*
 * Converts between 16-bit PCM and ADPCM blocks that each carry their own starting state. Decode
 * rebuilds the predictor and step index from a block's header, so a lost block does not disturb
 * the next one. Encode works the other way: it runs m_encoder on across blocks and calls, and
 * copies it into each header. Both read outputLength as the capacity and replace it with the bytes
 * written.
 */
#include <algorithm>

#include "media/audio/ima_adpcm_decoders.h"
#include "media/audio/pcm_bytes.h"

namespace tarnwell::media {
namespace {

// What the matching encoder writes in front of every block; decoders do not read it.
constexpr std::uint8_t kBlockPrefix[4] = {0x00, 0x01, 0x52, 0x00};

}  // namespace

int ImaAdpcm168Decoder::Open(ssf::CodecId /*codecId*/, const AudioDecoderParams& param) {
    Close();
    m_param = param;
    m_encoder = {};
    m_open = true;
    return 1;
}

void ImaAdpcm168Decoder::Close() {
    m_open = false;
}

int ImaAdpcm168Decoder::Decode(AudioDecodeCall& frame) {
    if (!m_open || frame.input == nullptr || frame.output == nullptr) {
        frame.outputLength = 0;
        return 0;
    }
    // The scarcer side decides: 400 input bytes hold 2 blocks, but 1000 output bytes have room for
    // only one block's 640, so one is decoded.
    const std::uint32_t blocks =
        std::min(frame.inputLength / kBlockBytes, frame.outputLength / (2 * kBlockSamples));
    std::uint8_t* out = frame.output;
    for (std::uint32_t b = 0; b < blocks; ++b) {
        const std::uint8_t* block = frame.input + b * kBlockBytes;
        ima::State s;
        s.predictor = static_cast<std::int16_t>(block[4] | block[5] << 8);
        s.index = ima::ClampIndex(block[6]);
        for (std::uint32_t i = 8; i < kBlockBytes; ++i) {
            PutPcm(out, ima::Expand(s, block[i] >> 4, ima::kShiftAddFull));
            PutPcm(out + 2, ima::Expand(s, block[i] & 0x0F, ima::kShiftAddFull));
            out += 4;
        }
    }
    frame.outputLength = blocks * 2 * kBlockSamples;
    return blocks > 0 ? 1 : 0;
}

int ImaAdpcm168Decoder::Encode(AudioDecodeCall& frame) {
    if (!m_open || frame.input == nullptr || frame.output == nullptr) {
        frame.outputLength = 0;
        return 0;
    }
    const std::uint32_t blocks =
        std::min(frame.inputLength / (2 * kBlockSamples), frame.outputLength / kBlockBytes);
    for (std::uint32_t b = 0; b < blocks; ++b) {
        const std::uint8_t* pcm = frame.input + b * 2 * kBlockSamples;
        std::uint8_t* block = frame.output + b * kBlockBytes;
        std::copy(std::begin(kBlockPrefix), std::end(kBlockPrefix), block);
        // The state must be saved before the loop below moves it on, because a decoder starts this
        // block's first code from it.
        const auto predictor = static_cast<std::uint16_t>(m_encoder.predictor);
        block[4] = static_cast<std::uint8_t>(predictor);
        block[5] = static_cast<std::uint8_t>(predictor >> 8);
        block[6] = static_cast<std::uint8_t>(m_encoder.index);
        block[7] = 0;
        for (std::uint32_t i = 0; i < kBlockBytes - 8; ++i) {
            // High and low are separate statements because each call advances m_encoder; within
            // one expression their order would be unspecified.
            const int high = ima::Quantize(m_encoder, GetPcm(pcm + 4 * i), ima::kShiftAddFull);
            const int low = ima::Quantize(m_encoder, GetPcm(pcm + 4 * i + 2), ima::kShiftAddFull);
            block[8 + i] = static_cast<std::uint8_t>(high << 4 | low);
        }
    }
    frame.outputLength = blocks * kBlockBytes;
    return blocks > 0 ? 1 : 0;
}

}  // namespace tarnwell::media
