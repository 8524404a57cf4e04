/*
 * Puts a 16-byte header in front of the plain nibble stream so that a frame can be decoded without
 * the ones before it. Decode sets m_decoder from the header and Encode records the encoder's state
 * in it; the inherited nibble routines do the rest.
 */
#include "media/audio/ima_adpcm_decoders.h"

namespace tarnwell::media {
namespace {

constexpr std::uint8_t kStateMarker[4] = {0xFF, 0xFF, 0xFF, 0xFF};

}  // namespace

int ImaAdpcmHeaderDecoder::Decode(AudioDecodeCall& frame) {
    // A frame of exactly 16 bytes passes this check and still sets the state, but DecodeNibbles
    // then finds no codes and returns 0.
    if (!m_open || frame.input == nullptr || frame.output == nullptr ||
        frame.inputLength < kHeaderBytes) {
        frame.outputLength = 0;
        return 0;
    }
    const std::uint8_t* h = frame.input;
    if (h[0] == kStateMarker[0] && h[1] == kStateMarker[1] && h[2] == kStateMarker[2] &&
        h[3] == kStateMarker[3]) {
        m_decoder.index = ima::ClampIndex(h[10] & 0x7F);
        m_decoder.predictor = static_cast<std::int16_t>(h[12] << 8 | h[13]);
        // The header may carry -32768; the symmetric clamp applies from the first code on.
    } else {
        m_decoder = {};
    }
    frame.input += kHeaderBytes;
    frame.inputLength -= kHeaderBytes;
    return DecodeNibbles(frame);
}

int ImaAdpcmHeaderDecoder::Encode(AudioDecodeCall& frame) {
    // The extra byte guarantees room for at least one pair of codes behind the header.
    if (!m_open || frame.input == nullptr || frame.output == nullptr ||
        frame.outputLength < kHeaderBytes + 1) {
        frame.outputLength = 0;
        return 0;
    }
    std::uint8_t* h = frame.output;
    // Taken before EncodeNibbles advances m_encoder, since the header must describe the state in
    // front of the first code.
    const ima::State start = m_encoder;
    const std::uint32_t bytes = EncodeNibbles(frame.input, frame.inputLength / 2, h + kHeaderBytes,
                                              frame.outputLength - kHeaderBytes);
    if (bytes == 0) {
        frame.outputLength = 0;
        return 0;
    }
    const std::uint32_t length = kHeaderBytes + bytes;
    const auto predictor = static_cast<std::uint16_t>(start.predictor);
    // The frame length, header included, in 16-byte units rounded up: 176 bytes give 11 and 177
    // give 12.
    const std::uint32_t count = (length + 15) / 16;
    const std::uint8_t header[kHeaderBytes] = {
        0xFF,
        0xFF,
        0xFF,
        0xFF,
        0,
        0,
        0,
        0,
        0,
        0,
        static_cast<std::uint8_t>(start.index),
        0,
        static_cast<std::uint8_t>(predictor >> 8),
        static_cast<std::uint8_t>(predictor),
        static_cast<std::uint8_t>(count >> 8),
        static_cast<std::uint8_t>(count),
    };
    for (std::uint32_t i = 0; i < kHeaderBytes; ++i) h[i] = header[i];
    frame.outputLength = length;
    return 1;
}

}  // namespace tarnwell::media
