#pragma once
// IMA ADPCM arithmetic shared by the ADPCM members: the standard step-size and index tables,
// the sample step in its two roundings, and the matching quantiser for the encoders.

#include <cstdint>

namespace tarnwell::media::ima {

extern const std::int32_t kStepTable[89];
extern const std::int8_t kIndexAdjust[16];

constexpr int kMaxIndex = 88;

inline int ClampIndex(int index) {
    return index < 0 ? 0 : (index > kMaxIndex ? kMaxIndex : index);
}

struct State {
    int predictor = 0;
    int index = 0;
};

// How a member rounds the difference and where it clamps the predictor.
struct Arithmetic {
    bool multiply;  // ((c & 7) * 2 + 1) * step >> 3 instead of the shift-and-add sum
    int low;        // predictor clamp
    int high;
};

constexpr Arithmetic kShiftAddSymmetric{false, -32767, 32767};  // plain and 16-byte header
constexpr Arithmetic kShiftAddFull{false, -32768, 32767};       // 168-byte blocks
constexpr Arithmetic kMultiplyFull{true, -32768, 32767};        // 104-byte blocks

inline int Difference(int code, int step, bool multiply) {
    if (multiply) return (((code & 7) * 2 + 1) * step) >> 3;
    int diff = step >> 3;
    if (code & 4) diff += step;
    if (code & 2) diff += step >> 1;
    if (code & 1) diff += step >> 2;
    return diff;
}

// One 4-bit code through the decoder; returns the new predictor.
inline int Expand(State& s, int code, const Arithmetic& a) {
    const int diff = Difference(code, kStepTable[s.index], a.multiply);
    int p = (code & 8) ? s.predictor - diff : s.predictor + diff;
    if (p < a.low) p = a.low;
    if (p > a.high) p = a.high;
    s.predictor = p;
    s.index = ClampIndex(s.index + kIndexAdjust[code]);
    return p;
}

// The code for `sample` from state `s`, which then advances exactly as the decoder's will.
inline int Quantize(State& s, int sample, const Arithmetic& a) {
    int d = sample - s.predictor;
    int code = 0;
    if (d < 0) {
        code = 8;
        d = -d;
    }
    int step = kStepTable[s.index];
    if (d >= step) {
        code |= 4;
        d -= step;
    }
    step >>= 1;
    if (d >= step) {
        code |= 2;
        d -= step;
    }
    step >>= 1;
    if (d >= step) code |= 1;
    Expand(s, code, a);
    return code;
}

}  // namespace tarnwell::media::ima
