#pragma once
// The G.711 members of the audio decoder family: one byte a sample, A-law or u-law.

#include "media/audio/audio_decoder.h"

namespace tarnwell::media {

class G711Decoder : public AudioDecoder {
  public:
    enum class Law { kUlaw, kAlaw };

    // Codec variant 0 is u-law, every other variant A-law. Direction 0 prepares decoding,
    // direction 1 encoding; any other direction prepares neither and IsOpen answers 0.
    int Open(ssf::CodecId codecId, const AudioDecoderParams& param) override;
    void Close() override;
    int IsOpen() const override { return m_state != State::kClosed ? 1 : 0; }
    // One sample a byte, as many bytes as the capacity holds.
    int Decode(AudioDecodeCall& frame) override;
    int Encode(AudioDecodeCall& frame) override;

    Law CurrentLaw() const { return m_law; }

  private:
    enum class State { kClosed, kDecode, kEncode };

    AudioDecoderParams m_param;
    State m_state = State::kClosed;
    Law m_law = Law::kAlaw;
};

}  // namespace tarnwell::media
