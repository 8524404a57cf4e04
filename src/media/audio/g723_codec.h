#pragma once
// ADPCM at 24 kbit/s with 3-bit codes: the 24 kbit/s mode of ITU-T G.723 (1988), the same
// algorithm as ITU-T G.726 at 24 kbit/s, on linear 16-bit samples (14 significant bits).
//
// One codec object holds two independent coder states: one that encodes and one that decodes.

#include <cstdint>

namespace tarnwell::media {

// How the quantiser scale factor mixes its fast and slow parts. The standard adds the product,
// truncated toward zero, to the integer part of the slow factor; FFmpeg's G.726 keeps the slow
// factor's fraction in the sum and floors, which moves some scale factors by one. The second form
// exists so that tests can compare with FFmpeg sample for sample.
enum class G723ScaleMix { kStandard, kFfmpegRounding };

class G723Codec {
  public:
    explicit G723Codec(G723ScaleMix mix = G723ScaleMix::kStandard);

    // Both states back to the standard's initial values.
    void Reset();

    // One 3-bit code (the low 3 bits of `code`) through the decoder state.
    std::int16_t Decode(int code) { return m_decoder.Decode(code & 7); }
    // One sample through the encoder state; returns the 3-bit code.
    int Encode(std::int16_t sample) { return m_encoder.Encode(sample); }

    // Up to 8 codes of 3 bits, least significant first in `bits`, through the decoder state.
    void DecodePacked(std::uint32_t bits, int count, std::int16_t* out);
    // Up to 8 samples through the encoder state; their codes packed the same way.
    std::uint32_t EncodePacked(const std::int16_t* samples, int count);

    // The coder state of the standard. Coefficients and signals are kept in the standard's
    // fixed-point units; dq and sr are the 11-bit floating form (sign, 4-bit exponent, 6-bit
    // mantissa, zero as mantissa 32).
    struct State {
        int yl = 34816;  // slow scale factor
        int yu = 544;    // fast scale factor
        int dms = 0;     // short-term average of the transition weight
        int dml = 0;     // long-term average
        int ap = 0;      // speed control
        int a[2] = {0, 0};
        int b[6] = {0, 0, 0, 0, 0, 0};
        int pk[2] = {0, 0};  // signs of the last two partial signals, 1 negative
        int dq[6] = {32, 32, 32, 32, 32, 32};
        int sr[2] = {32, 32};
        int td = 0;  // tone detect
        G723ScaleMix mix = G723ScaleMix::kStandard;

        std::int16_t Decode(int code);
        int Encode(std::int16_t sample);

      private:
        struct Prediction {
            int se;   // signal estimate
            int sez;  // its zero-section part
        };
        Prediction Predict() const;
        int ScaleFactor() const;
        void Update(int code, int y, int dqMagnitude, int sr, int dqsez);
    };

    const State& DecoderState() const { return m_decoder; }

  private:
    State m_encoder;
    State m_decoder;
};

}  // namespace tarnwell::media
