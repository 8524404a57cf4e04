/*
 * Decodes by table lookup and encodes by companding each sample directly. Open fixes the law and
 * the single direction served until the next Open or Close; a call for the other direction reports
 * zero bytes. Samples do not depend on each other, so no signal history passes between frames.
 */
#include "media/audio/g711_decoder.h"

#include <algorithm>
#include <array>

#include "media/audio/g711.h"
#include "media/audio/pcm_bytes.h"

namespace tarnwell::media {
namespace {

using ExpandTable = std::array<std::int16_t, 256>;

// Both tables are built on the first call and shared by all decoders; C++ makes the initialisation
// of local statics thread-safe.
const ExpandTable& Expansion(G711Decoder::Law law) {
    static const ExpandTable alaw = [] {
        ExpandTable t{};
        for (int c = 0; c < 256; ++c) t[c] = g711::AlawToLinear(static_cast<std::uint8_t>(c));
        return t;
    }();
    static const ExpandTable ulaw = [] {
        ExpandTable t{};
        for (int c = 0; c < 256; ++c) t[c] = g711::UlawToLinear(static_cast<std::uint8_t>(c));
        return t;
    }();
    return law == G711Decoder::Law::kUlaw ? ulaw : alaw;
}

}  // namespace

int G711Decoder::Open(ssf::CodecId codecId, const AudioDecoderParams& param) {
    // Closing first means an unknown direction leaves the object closed. Open still returns 1
    // then, so IsOpen is the call that tells.
    Close();
    m_param = param;
    m_law = ssf::CodecVariant(codecId) == 0 ? Law::kUlaw : Law::kAlaw;
    if (param.direction == kAudioDecode) {
        m_state = State::kDecode;
    } else if (param.direction == kAudioEncode) {
        m_state = State::kEncode;
    }
    return 1;
}

void G711Decoder::Close() {
    m_state = State::kClosed;
}

int G711Decoder::Decode(AudioDecodeCall& frame) {
    if (m_state != State::kDecode || frame.input == nullptr || frame.output == nullptr) {
        frame.outputLength = 0;
        return 0;
    }
    // Each coded byte needs two output bytes. With 5 coded bytes and a capacity of 7, n is 3 and
    // outputLength becomes 6; the other 2 codes are not decoded.
    const std::uint32_t n = std::min(frame.inputLength, frame.outputLength / 2);
    const ExpandTable& table = Expansion(m_law);
    for (std::uint32_t i = 0; i < n; ++i) PutPcm(frame.output + 2 * i, table[frame.input[i]]);
    frame.outputLength = 2 * n;
    return n > 0 ? 1 : 0;
}

int G711Decoder::Encode(AudioDecodeCall& frame) {
    if (m_state != State::kEncode || frame.input == nullptr || frame.output == nullptr) {
        frame.outputLength = 0;
        return 0;
    }
    // An odd last input byte is ignored, as it holds only half a sample.
    const std::uint32_t n = std::min(frame.inputLength / 2, frame.outputLength);
    for (std::uint32_t i = 0; i < n; ++i) {
        const std::int16_t s = GetPcm(frame.input + 2 * i);
        frame.output[i] = m_law == Law::kUlaw ? g711::LinearToUlaw(s) : g711::LinearToAlaw(s);
    }
    frame.outputLength = n;
    return n > 0 ? 1 : 0;
}

}  // namespace tarnwell::media
