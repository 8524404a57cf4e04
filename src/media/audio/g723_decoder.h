#pragma once
// The G.723 member of the audio decoder family: 24 kbit/s ADPCM, 8 codes of 3 bits in every 3
// bytes, packed least significant bit first, no header.

#include <memory>

#include "media/audio/audio_decoder.h"
#include "media/audio/g723_codec.h"

namespace tarnwell::media {

class G723Decoder : public AudioDecoder {
  public:
    // Creates both codec objects whatever the direction.
    int Open(ssf::CodecId codecId, const AudioDecoderParams& param) override;
    void Close() override;
    int IsOpen() const override { return m_decoding ? 1 : 0; }
    // floor(8 n / 3) codes from n bytes, one sample each, as many as the capacity holds.
    int Decode(AudioDecodeCall& frame) override;
    // 3 bytes for every 8 samples; a last partial group takes the bytes its bits need.
    int Encode(AudioDecodeCall& frame) override;

  private:
    AudioDecoderParams m_param;
    std::unique_ptr<G723Codec> m_decoding;  // only its decoder state is used
    std::unique_ptr<G723Codec> m_encoding;  // only its encoder state is used
};

// The number of codes a frame of `bytes` holds.
constexpr std::uint32_t G723CodesIn(std::uint32_t bytes) {
    return static_cast<std::uint32_t>(8ull * bytes / 3);
}

}  // namespace tarnwell::media
