#pragma once
// The G.723 member of the audio decoder family: 24 kbit/s ADPCM, 8 codes of 3 bits in every 3
// bytes, packed least significant bit first, no header.

#include <memory>

#include "media/audio/audio_decoder.h"
#include "media/audio/g723_codec.h"

namespace tarnwell {

class C_st_nw_stm_dec_aud_g723 : public Ist_nw_stm_dec_aud_base {
  public:
    // Creates both codec objects whatever the direction.
    int Open(CodecId codecId, const St_aud_dec_param& param) override;
    void Close() override;
    int IsOpen() const override { return m_decoding ? 1 : 0; }
    // floor(8 n / 3) codes from n bytes, one sample each, as many as the capacity holds.
    int Decode(St_aud_dec_frame& frame) override;
    // 3 bytes for every 8 samples; a last partial group takes the bytes its bits need.
    int Encode(St_aud_dec_frame& frame) override;

  private:
    St_aud_dec_param m_param;
    std::unique_ptr<Cst_mm_aud_codec_g723> m_decoding;  // only its decoder state is used
    std::unique_ptr<Cst_mm_aud_codec_g723> m_encoding;  // only its encoder state is used
};

// The number of codes a frame of `bytes` holds.
constexpr std::uint32_t G723CodesIn(std::uint32_t bytes) {
    return static_cast<std::uint32_t>(8ull * bytes / 3);
}

}  // namespace tarnwell
