#pragma once
// The G.711 members of the audio decoder family: one byte a sample, A-law or u-law.

#include "media/audio/audio_decoder.h"

namespace tarnwell {

class C_st_nw_stm_dec_aud_g711 : public Ist_nw_stm_dec_aud_base {
  public:
    enum class Law { kUlaw, kAlaw };

    // Codec variant 0 is u-law, every other variant A-law. Direction 0 prepares decoding,
    // direction 1 encoding; any other direction prepares neither and IsOpen answers 0.
    int Open(CodecId codecId, const St_aud_dec_param& param) override;
    void Close() override;
    int IsOpen() const override { return m_state != State::kClosed ? 1 : 0; }
    // One sample a byte, as many bytes as the capacity holds.
    int Decode(St_aud_dec_frame& frame) override;
    int Encode(St_aud_dec_frame& frame) override;

    Law CurrentLaw() const { return m_law; }

  private:
    enum class State { kClosed, kDecode, kEncode };

    St_aud_dec_param m_param;
    State m_state = State::kClosed;
    Law m_law = Law::kAlaw;
};

}  // namespace tarnwell
